/*
 * Shows GBK text from a CCrystalTextBuffer on a grid of fixed-width cells and lets the user edit
 * it. Keys, mouse, input method and menu commands end either in move_caret or in an edit of the
 * buffer. The buffer reports its changes back to on_buffer_change, which repairs scroll position,
 * width cache, caret and anchor before the editing method sets the final caret. Three units meet
 * here: a position's byte offset in its line, a column with tabs expanded, and pixels. Painting
 * reads this state; state changes ask for it through update().
 */
#include "app/script_view.h"

#include "app/view_messages.h"
#include "platform/gbk.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

const QColor background_colour(255, 255, 255);
const QColor selection_colour(173, 214, 255);
const QColor bar_colour(0, 0, 255);

QColor colour_of(abc_colour colour)
{
    switch (colour) {
    case abc_colour::keyword:
        return QColor(128, 0, 128);
    case abc_colour::number:
        return QColor(192, 0, 0);
    case abc_colour::string:
        return QColor(0, 128, 0);
    case abc_colour::comment:
        return QColor(128, 128, 128);
    case abc_colour::normal:
        break;
    }
    return QColor(0, 0, 0);
}

// Tests one byte without its context. The second byte of a GBK character can have the value of a
// letter, for example 0x41, so callers that walk over text must check for double-byte characters
// themselves.
bool is_word_byte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Folds A to Z and leaves other bytes as they are, independent of the locale.
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether needle matches line at pos, comparing character by character so
// that the bytes of a double-byte character always compare exactly.
bool matches_at(std::string_view line, std::size_t pos, std::string_view needle, bool match_case)
{
    // After this check the reads of line at pos + k stay inside the line, because k stays below
    // needle.size().
    if (pos + needle.size() > line.size())
        return false;
    for (std::size_t k = 0; k < needle.size();) {
        const char a = line[pos + k];
        const char b = needle[k];
        if (is_double_byte_lead(static_cast<unsigned char>(b))) {
            // The second byte is compared exactly even when case is ignored: 0x41 and 0x61 after
            // the same lead byte are different characters, not two cases of one letter. A lead
            // byte that ends the needle is compared alone.
            if (a != b || (k + 1 < needle.size() && line[pos + k + 1] != needle[k + 1]))
                return false;
            k += 2;
        } else {
            if (match_case ? a != b : lower_ascii(a) != lower_ascii(b))
                return false;
            ++k;
        }
    }
    return true;
}

// Starts of the matches on character boundaries, from the line's start.
template <typename Visit>
void for_each_match(std::string_view line, std::string_view needle, bool match_case, Visit visit)
{
    // Stepping by whole characters keeps a match from starting on a second byte. Overlapping
    // matches are reported too: "aa" in "aaa" gives 0 and 1. Visit returns false to stop. The
    // needle must not be empty, which FindText and ReplaceAll check first; that also keeps
    // line[pos] in range.
    for (std::size_t pos = 0; pos + needle.size() <= line.size();
         pos += is_double_byte_lead(static_cast<unsigned char>(line[pos])) ? 2 : 1) {
        if (matches_at(line, pos, needle, match_case) && !visit(static_cast<int>(pos)))
            return;
    }
}

}   // namespace

CCrystalEditView::CCrystalEditView(CCrystalTextBuffer* buffer, QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the background for such a widget, so paintEvent has to fill the whole area
    // not covered by the scroll bars, including rows below the last line.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without this attribute Qt sends no input method events, and composed Chinese text could not
    // be entered.
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);

    font_.setFamily(QStringLiteral("monospace"));
    font_.setStyleHint(QFont::TypeWriter);
    font_.setFixedPitch(true);
    font_.setPixelSize(14);
    const QFontMetricsF metrics(font_);
    // Averaging ten characters gives a fractional cell width. Column positions are multiplied from
    // it, so a rounded width would drift further with each column.
    char_width_ = metrics.horizontalAdvance(QString(10, QLatin1Char('M'))) / 10.0;
    // GetScreenChars and ClientToText divide by this width, so it must be above zero.
    if (char_width_ <= 0)
        char_width_ = 8;
    ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
    // The Chinese character may come from a fallback font with a taller box than the monospace
    // font; the row takes the larger of the two plus two pixels.
    line_height_ = std::max<int>(std::ceil(metrics.height()),
                                 std::ceil(QFontMetricsF(font_).boundingRect(QStringLiteral("中")).height())) +
        2;

    vscroll_ = new QScrollBar(Qt::Vertical, this);
    own_hscroll_ = new QScrollBar(Qt::Horizontal, this);
    vscroll_->setFocusPolicy(Qt::NoFocus);
    own_hscroll_->setFocusPolicy(Qt::NoFocus);
    // User scrolling arrives here. Positions that the view sets itself do not come back this way,
    // because set_scroll_info blocks the bar's signals.
    connect(vscroll_, &QScrollBar::valueChanged, this, [this](int value) { ScrollToLine(value); });
    connect(own_hscroll_, &QScrollBar::valueChanged, this, [this](int value) { ScrollToChar(value); });

    blink_ = new QTimer(this);
    blink_->setInterval(500);
    // Repaints just the caret's rectangle at each half-second toggle. The timer is started and
    // stopped with the focus.
    connect(blink_, &QTimer::timeout, this, [this] {
        caret_on_ = !caret_on_;
        update(caret_rect());
    });

    // Must come last: the refresh it triggers uses the scroll bars and the cell sizes set above.
    SetTextBuffer(buffer);
}

CCrystalEditView::~CCrystalEditView()
{
    // The listener captures this, so it has to leave the buffer before the view is gone. A
    // listener_ of 0 means none is registered.
    if (buffer_ && listener_)
        buffer_->RemoveChangeListener(listener_);
}

// Moves the listener from the old buffer to the new one. A null buffer is accepted and leaves the
// view with a line count of zero.
void CCrystalEditView::SetTextBuffer(CCrystalTextBuffer* buffer)
{
    if (buffer_ && listener_)
        buffer_->RemoveChangeListener(listener_);
    buffer_ = buffer;
    listener_ = 0;
    if (buffer_)
        listener_ =
            buffer_->AddChangeListener([this](const CCrystalTextBuffer::Change& change) { on_buffer_change(change); });
    // Takes the same path as a buffer notification, so the line count, caret, anchor and scroll
    // bars are fitted to the new buffer.
    on_buffer_change(CCrystalTextBuffer::Change{});
}

// Hands horizontal scrolling to a bar outside the view; null returns it to the view's own bar. The
// view writes to the shared bar only while view_mode answers 1, or when no view_mode was given.
void CCrystalEditView::set_shared_scroll_bar(QScrollBar* bar, std::function<int()> view_mode)
{
    shared_hscroll_ = bar;
    view_mode_ = std::move(view_mode);
    own_hscroll_->setVisible(bar == nullptr);
    // Hiding or showing the own bar changes the text height. resizeEvent does not look at its
    // argument, so null will do.
    resizeEvent(nullptr);
    update_scroll_bars();
}

void CCrystalEditView::UpdateScrollInfo() { update_scroll_bars(); }

// ---- Text access --------------------------------------------------------------

int CCrystalEditView::line_count() const { return buffer_ && buffer_->IsInitialized() ? buffer_->GetLineCount() : 0; }

// The result borrows the buffer's characters, so fetch it again after an edit. A line out of range
// gives empty text, which lets callers ask for the caret's line even when there is no buffer.
std::string_view CCrystalEditView::line_text(int line) const
{
    if (line < 0 || line >= line_count())
        return {};
    return std::string_view(buffer_->GetLineChars(line), buffer_->GetLineLength(line));
}

// A line count above zero implies an initialized buffer, so buffer_ can be followed here and in
// callers that have passed this test.
bool CCrystalEditView::editable() const { return line_count() > 0 && !buffer_->GetReadOnly(); }

// An offset equal to the line's length is kept, since the caret may stand after the last
// character. With no lines the result is a default position.
text_position CCrystalEditView::clamp(text_position pos) const
{
    const int count = line_count();
    if (count == 0)
        return {};
    pos.line = std::clamp(pos.line, 0, count - 1);
    pos.ch = std::clamp(pos.ch, 0, static_cast<int>(line_text(pos.line).size()));
    return pos;
}

// Clamps, then moves a position off the second byte of a character: behind the character if
// forward, else before it. With "a" followed by one double-byte character, offset 2 becomes 3 or
// 1.
text_position CCrystalEditView::snap(text_position pos, bool forward) const
{
    pos = clamp(pos);
    const std::string_view line = line_text(pos.line);
    // The line's end is a caret position even after a lone lead byte.
    if (pos.ch < static_cast<int>(line.size()) && IsInsideDoubleByte(line, pos.ch))
        pos.ch += forward ? 1 : -1;
    return pos;
}

// Turns a byte offset into a column. Each byte counts as one column, so a double-byte character is
// two cells wide, and a tab runs to the next tab stop: with a tab size of 4, the offset after "a"
// and a tab is (1 / 4 + 1) * 4 = 4.
int CCrystalEditView::CalculateActualOffset(int line, int ch) const
{
    const std::string_view text = line_text(line);
    ch = std::clamp(ch, 0, static_cast<int>(text.size()));
    int column = 0;
    for (int i = 0; i < ch; ++i)
        column = text[i] == '\t' ? (column / tab_size_ + 1) * tab_size_ : column + 1;
    return column;
}

// The inverse of CalculateActualOffset. A column inside a tab gives the tab's own byte: in "a\tb"
// with tab size 4, columns 1 to 3 give byte 1 and column 4 gives byte 2. Columns past the end give
// the line's length. The result can be the second byte of a character, so callers snap it.
int CCrystalEditView::byte_of_column(int line, int column) const
{
    const std::string_view text = line_text(line);
    int current = 0;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const int next = text[i] == '\t' ? (current / tab_size_ + 1) * tab_size_ : current + 1;
        if (column < next)
            return i;
        current = next;
    }
    return static_cast<int>(text.size());
}

int CCrystalEditView::line_width(int line) const
{
    return CalculateActualOffset(line, static_cast<int>(line_text(line).size()));
}

int CCrystalEditView::max_line_width() const
{
    // -1 marks the width as unknown. The scan covers the whole buffer, so it runs only when first
    // needed after on_buffer_change has dropped the cached value.
    if (cached_max_width_ < 0) {
        int widest = 0;
        for (int line = 0; line < line_count(); ++line)
            widest = std::max(widest, line_width(line));
        const_cast<CCrystalEditView*>(this)->cached_max_width_ = widest;
    }
    return cached_max_width_;
}

// ---- Geometry -------------------------------------------------------------------

QRect CCrystalEditView::text_area() const
{
    QRect area = rect();
    area.setRight(area.right() - vscroll_->sizeHint().width());
    // isVisibleTo asks whether the bar would show once the view does, so the height is right even
    // before the view is first shown.
    if (own_hscroll_->isVisibleTo(const_cast<CCrystalEditView*>(this)))
        area.setBottom(area.bottom() - own_hscroll_->sizeHint().height());
    return area;
}

// Counts full rows only, and at least one, so that paging moves and the scroll range stays defined
// in a tiny window. 100 pixels with rows of 18 give 5.
int CCrystalEditView::GetScreenLines() const { return std::max(1, text_area().height() / line_height_); }

int CCrystalEditView::GetScreenChars() const
{
    return std::max(1, static_cast<int>((text_area().width() - margin_) / char_width_));
}

// Not limited to the visible area: a line above top_line_ gets a rectangle above the view.
QRect CCrystalEditView::LineRect(int line) const
{
    const QRect area = text_area();
    return QRect(area.left(), area.top() + (line - top_line_) * line_height_, area.width(), line_height_);
}

QRect CCrystalEditView::caret_rect() const
{
    const QRect row = LineRect(caret_.line);
    const int column = CalculateActualOffset(caret_.line, caret_.ch) - offset_char_;
    const int x = row.left() + margin_ + static_cast<int>(std::floor(column * char_width_));
    // Slightly wider than what draw_line fills, with one more pixel on the left, so that an update
    // of this rectangle covers the drawn caret when it blinks.
    const int width = overwrite_ ? static_cast<int>(std::ceil(char_width_)) + 1 : 2;
    return QRect(x - 1, row.top(), width + 1, row.height());
}

// Gives the character cell under a point, also for points outside the text area, which are pulled
// to the nearest line and column that exist.
text_position CCrystalEditView::ClientToText(QPoint point) const
{
    const int count = line_count();
    if (count == 0)
        return {};
    const QRect area = text_area();
    // Floor on a double matters above the area: 5 pixels above with rows of 18 gives row -1, where
    // integer division would give 0 and a drag upwards would stick to the top line.
    const int row = static_cast<int>(std::floor(double(point.y() - area.top()) / line_height_));
    const int line = std::clamp(top_line_ + row, 0, count - 1);
    const int column =
        std::max(0, static_cast<int>(std::floor((point.x() - area.left() - margin_) / char_width_)) + offset_char_);
    int ch = byte_of_column(line, column);
    const std::string_view text = line_text(line);
    // A point on the right half of a double-byte character selects the place before that
    // character.
    if (ch > 0 && ch < static_cast<int>(text.size()) && IsInsideDoubleByte(text, ch))
        --ch;
    return {line, ch};
}

// ---- Caret and selection --------------------------------------------------------

void CCrystalEditView::invalidate_lines(int first, int last)
{
    first = std::max(first, top_line_);
    // The limit is one row beyond the full ones, so that a partly visible row at the bottom is
    // repainted too.
    last = std::min(last, top_line_ + GetScreenLines());
    if (first > last)
        return;
    const QRect top = LineRect(first);
    update(QRect(top.left(), top.top(), top.width(), (last - first + 1) * line_height_));
}

void CCrystalEditView::invalidate_caret_line(int line) { invalidate_lines(line, line); }

// The common end of caret movement. With extend the anchor stays and the text between it and the
// caret is selected; without it the anchor follows and the selection collapses. ideal_column_ is
// left to the callers, because vertical moves must keep it.
void CCrystalEditView::move_caret(text_position pos, bool extend)
{
    // Edits can pair a lone lead byte with the byte after it (joining lines,
    // undoing): the caret never stays on the second byte.
    pos = snap(pos, false);
    // Taken before caret_ and anchor_ change, since the old selection can no longer be worked out
    // afterwards and its rows need repainting.
    const text_position old_start = selection_start(), old_end = selection_end();
    const int old_line = caret_.line;
    caret_ = pos;
    if (!extend)
        anchor_ = pos;
    // A caret move ends the run of typing that shares one undo step. InsertAtCaret turns the flag
    // on again after its own call.
    typing_run_ = false;
    // Shows the caret at once at its new place instead of waiting for the next blink.
    caret_on_ = true;
    // Only the rows whose drawing changed: the caret's, and the selection's.
    invalidate_caret_line(old_line);
    invalidate_caret_line(caret_.line);
    if (old_start != old_end)
        invalidate_lines(old_start.line, old_end.line);
    if (IsSelection())
        invalidate_lines(selection_start().line, selection_end().line);
    EnsureVisible(caret_);
    update_status();
}

void CCrystalEditView::SetCursorPos(text_position pos)
{
    // -1 makes the next vertical move take its column from the new caret position.
    ideal_column_ = -1;
    move_caret(snap(pos, false), false);
}

// Moves the fixed end of the selection while the caret stays, without scrolling. The repainted
// rows span the old selection and the new anchor, so both growing and shrinking are drawn.
void CCrystalEditView::SetAnchor(text_position pos)
{
    const text_position old_start = selection_start(), old_end = selection_end();
    anchor_ = snap(pos, false);
    invalidate_lines(std::min(old_start.line, anchor_.line), std::max(old_end.line, anchor_.line));
}

// The first move plants the anchor at start, the second extends to end. The caret therefore lands
// on end, and end is what is scrolled into view last.
void CCrystalEditView::SetSelection(text_position start, text_position end)
{
    ideal_column_ = -1;
    move_caret(snap(start, false), false);
    move_caret(snap(end, false), true);
}

void CCrystalEditView::GetSelection(text_position& start, text_position& end) const
{
    start = selection_start();
    end = selection_end();
}

std::string CCrystalEditView::GetSelectedText() const
{
    if (!IsSelection() || line_count() == 0)
        return {};
    const text_position s = selection_start(), e = selection_end();
    // Lines are joined with CR LF here, while OnEditCopy asks for a bare LF.
    return buffer_->GetText(s.line, s.ch, e.line, e.ch, "\r\n");
}

void CCrystalEditView::EnsureVisible(text_position pos)
{
    const int lines = GetScreenLines();
    if (pos.line < top_line_)
        ScrollToLine(pos.line);
    else if (pos.line >= top_line_ + lines)
        ScrollToLine(pos.line - lines + 1);
    const int column = CalculateActualOffset(pos.line, pos.ch);
    const int chars = GetScreenChars();
    if (column < offset_char_)
        ScrollToChar(column);
    else if (column >= offset_char_ + chars)
        ScrollToChar(column - chars + 1);
}

void CCrystalEditView::move_left(bool extend, bool word)
{
    // With a selection, a plain left arrow goes to its start rather than one character on from the
    // caret.
    if (!extend && IsSelection()) {
        move_caret(selection_start(), false);
        return;
    }
    text_position pos = caret_;
    const std::string_view text = line_text(pos.line);
    if (pos.ch == 0) {
        if (pos.line > 0)
            pos = {pos.line - 1, static_cast<int>(line_text(pos.line - 1).size())};
    } else if (word) {
        // Skips spaces, then one run of word bytes: from the end of "ab cd " the caret goes from 6
        // to 5 and then to 3, the start of "cd".
        while (pos.ch > 0 && text[pos.ch - 1] == ' ')
            --pos.ch;
        while (pos.ch > 0 && is_word_byte(text[pos.ch - 1]))
            --pos.ch;
        // Neither spaces nor word bytes stood before the caret, for example after punctuation, so
        // step back at least one byte.
        if (pos.ch == caret_.ch)
            --pos.ch;
        // The second byte of a character can pass for a letter, and the single step can also land
        // on one; back up to the character's first byte.
        if (pos.ch > 0 && IsInsideDoubleByte(text, pos.ch))
            --pos.ch;
    } else {
        --pos.ch;
        if (pos.ch > 0 && IsInsideDoubleByte(text, pos.ch))
            --pos.ch;
    }
    ideal_column_ = -1;
    move_caret(pos, extend);
}

void CCrystalEditView::move_right(bool extend, bool word)
{
    if (!extend && IsSelection()) {
        move_caret(selection_end(), false);
        return;
    }
    text_position pos = caret_;
    const std::string_view text = line_text(pos.line);
    const int length = static_cast<int>(text.size());
    if (pos.ch >= length) {
        if (pos.line + 1 < line_count())
            pos = {pos.line + 1, 0};
    } else if (word) {
        // The reverse order of move_left: the rest of the word first, then the spaces, which
        // leaves the caret at the start of the next word. From 0 in "ab cd" it goes to 3.
        while (pos.ch < length && is_word_byte(text[pos.ch]))
            ++pos.ch;
        while (pos.ch < length && text[pos.ch] == ' ')
            ++pos.ch;
        if (pos.ch == caret_.ch)
            ++pos.ch;
        pos = snap(pos, true);
    } else {
        ++pos.ch;
        // One byte further may be the middle of a double-byte character; snapping forward
        // completes the step over it.
        pos = snap(pos, true);
    }
    ideal_column_ = -1;
    move_caret(pos, extend);
}

void CCrystalEditView::move_vertical(int lines, bool extend)
{
    if (line_count() == 0)
        return;
    // The column is remembered from the first of several vertical moves, so passing a short line
    // does not lose it: from column 10 through a line of 3 columns, the next long line is entered
    // at column 10 again.
    if (ideal_column_ < 0)
        ideal_column_ = CalculateActualOffset(caret_.line, caret_.ch);
    // Moves past the first or last line stop there, so paging can pass any number of lines.
    const int line = std::clamp(caret_.line + lines, 0, line_count() - 1);
    const int keep = ideal_column_;
    move_caret(snap({line, byte_of_column(line, keep)}, true), extend);
    ideal_column_ = keep;
}

void CCrystalEditView::SetOverwriteMode(bool overwrite)
{
    overwrite_ = overwrite;
    update(caret_rect());
    update_status();
}

// Calls the new listener at once, so its display starts with the present state.
void CCrystalEditView::set_status_listener(StatusListener listener)
{
    status_ = std::move(listener);
    update_status();
}

// Reports line and column counted from 1; the column has tabs expanded and counts a double-byte
// character as two.
void CCrystalEditView::update_status()
{
    if (status_)
        status_(caret_.line + 1, CalculateActualOffset(caret_.line, caret_.ch) + 1, overwrite_,
                buffer_ && buffer_->GetReadOnly());
}

// ---- Editing --------------------------------------------------------------------

void CCrystalEditView::delete_range(text_position start, text_position end, int action)
{
    if (start == end)
        return;
    // Tells on_buffer_change that the view is editing: the typing run is not ended there, and the
    // status report is left to move_caret, when the caret has its final place.
    own_change_ = true;
    buffer_->DeleteText(start.line, start.ch, end.line, end.ch, action);
    own_change_ = false;
    ideal_column_ = -1;
    move_caret(start, false);
}

// Deletes the selection, or the character after the caret, or the line break when the caret is at
// the line's end. At the end of the last line nothing happens.
void CCrystalEditView::OnEditDelete()
{
    if (!editable())
        return;
    if (IsSelection()) {
        delete_range(selection_start(), selection_end(), text_action::delete_key);
        return;
    }
    const std::string_view text = line_text(caret_.line);
    const int length = static_cast<int>(text.size());
    text_position end = caret_;
    if (caret_.ch >= length) {
        if (caret_.line + 1 >= line_count())
            return;
        // A range from the line's end to the start of the next line holds just the line break, so
        // deleting it joins the two lines.
        end = {caret_.line + 1, 0};
    } else {
        // A lone lead byte at the line's end is one byte: never past the line.
        end.ch = std::min(length, caret_.ch + (IsInsideDoubleByte(text, caret_.ch + 1) ? 2 : 1));
    }
    delete_range(caret_, end, text_action::delete_key);
}

void CCrystalEditView::OnEditBackspace()
{
    if (!editable())
        return;
    if (IsSelection()) {
        // Deleting a selection is recorded under the delete-key action whichever of the two keys
        // was pressed.
        OnEditDelete();
        return;
    }
    text_position start = caret_;
    if (caret_.ch > 0) {
        const std::string_view text = line_text(caret_.line);
        // If the byte before the caret is the second of a character, both bytes go; otherwise one.
        start.ch = caret_.ch - (IsInsideDoubleByte(text, caret_.ch - 1) ? 2 : 1);
        start.ch = std::max(0, start.ch);
    } else if (caret_.line > 0) {
        // At the start of a line the range reaches back to the end of the previous line, which
        // joins them.
        start = {caret_.line - 1, static_cast<int>(line_text(caret_.line - 1).size())};
    } else {
        return;
    }
    delete_range(start, caret_, text_action::backspace);
}

// Inserts GBK text at the caret or in place of the selection. Typing, paste and input method text
// pass through here, so the read-only check and the undo grouping are in one place.
void CCrystalEditView::InsertAtCaret(std::string_view gbk_text, int action)
{
    if (!editable() || gbk_text.empty())
        return;
    const bool typing = action == text_action::typing;
    // Successive typing joins the previous undo step. The run is broken by a caret move, by a
    // change from outside the view, and by a selection that has to be replaced.
    const bool merge = typing && typing_run_ && !IsSelection();
    own_change_ = true;
    // Opened before the deletion, so that removing the old text and inserting the new one are
    // undone together.
    buffer_->BeginUndoGroup(merge);
    text_position at = caret_;
    if (IsSelection()) {
        at = selection_start();
        const text_position end = selection_end();
        buffer_->DeleteText(at.line, at.ch, end.line, end.ch, typing ? text_action::typing : action);
    } else if (typing && overwrite_ && gbk_text.find('\n') == std::string_view::npos) {
        // Each typed character replaces one character of the line.
        const std::string_view line = line_text(at.line);
        // Counts characters, not bytes: a Chinese character typed over "ab" replaces only the "a".
        // Text with a line break does not come here, so Enter in overwrite mode deletes nothing.
        int characters = 0;
        for (std::size_t i = 0; i < gbk_text.size(); i += is_double_byte_lead(gbk_text[i]) ? 2 : 1)
            ++characters;
        int end = at.ch;
        while (characters-- > 0 && end < static_cast<int>(line.size()))
            end += is_double_byte_lead(line[end]) ? 2 : 1;
        // A lone lead byte at the line's end was counted as two bytes and can carry end past the
        // line.
        end = std::min(end, static_cast<int>(line.size()));
        if (end > at.ch)
            buffer_->DeleteText(at.line, at.ch, at.line, end, text_action::typing);
    }
    // InsertText stores the end of the inserted text in these two; the caret goes there.
    int end_line = at.line, end_char = at.ch;
    buffer_->InsertText(at.line, at.ch, gbk_text, end_line, end_char, action);
    buffer_->FlushUndoGroup();
    own_change_ = false;
    ideal_column_ = -1;
    move_caret(snap({end_line, end_char}, true), false);
    // Has to follow move_caret, which clears the flag. Set earlier, successive characters would
    // not merge into one undo step.
    typing_run_ = typing;
}

bool CCrystalEditView::CanUndo() const { return line_count() > 0 && buffer_->CanUndo(); }
bool CCrystalEditView::CanRedo() const { return line_count() > 0 && buffer_->CanRedo(); }

void CCrystalEditView::OnEditUndo()
{
    if (!CanUndo() || buffer_->GetReadOnly())
        return;
    // The buffer gets the current caret as the starting value and can replace it with the place of
    // the undone change.
    int line = caret_.line, ch = caret_.ch;
    own_change_ = true;
    buffer_->Undo(&line, &ch);
    own_change_ = false;
    ideal_column_ = -1;
    move_caret({line, ch}, false);
}

void CCrystalEditView::OnEditRedo()
{
    if (!CanRedo() || buffer_->GetReadOnly())
        return;
    int line = caret_.line, ch = caret_.ch;
    own_change_ = true;
    buffer_->Redo(&line, &ch);
    own_change_ = false;
    ideal_column_ = -1;
    move_caret({line, ch}, false);
}

void CCrystalEditView::OnEditSelectAll()
{
    const int count = line_count();
    if (count == 0)
        return;
    // The caret ends up at the end of the text, so the view scrolls there.
    SetSelection({0, 0}, {count - 1, static_cast<int>(line_text(count - 1).size())});
}

void CCrystalEditView::OnEditCopy()
{
    // Without a selection the clipboard keeps its content.
    if (!IsSelection())
        return;
    const text_position s = selection_start(), e = selection_end();
    QApplication::clipboard()->setText(lorv::gbk_to_qstring(buffer_->GetText(s.line, s.ch, e.line, e.ch, "\n")));
}

void CCrystalEditView::OnEditCut()
{
    if (!IsSelection() || !editable())
        return;
    // The copy has to come first: deleting the range collapses the selection it reads from.
    OnEditCopy();
    delete_range(selection_start(), selection_end(), text_action::cut);
}

void CCrystalEditView::OnEditPaste()
{
    if (!editable())
        return;
    QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    // Any line-end style from other programs becomes the buffer's own.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    InsertAtCaret(lorv::qstring_to_gbk(text), text_action::paste);
}

// ---- Find -----------------------------------------------------------------------

bool CCrystalEditView::FindText(std::string_view gbk_text, bool match_case, bool backward)
{
    // The search works line by line, so text containing a line break is refused. The text and the
    // case option are remembered for OnEditRepeat even when nothing is found.
    const int count = line_count();
    if (count == 0 || gbk_text.empty() || gbk_text.find('\n') != std::string_view::npos)
        return false;
    last_find_ = std::string(gbk_text);
    last_find_case_ = match_case;
    const int size = static_cast<int>(gbk_text.size());
    // Selecting the match also sets where the next search begins: after the selection going
    // forward, before it going backward.
    auto select = [&](int line, int ch) {
        SetSelection({line, ch}, {line, ch + size});
        return true;
    };
    if (!backward) {
        const text_position from = IsSelection() ? selection_end() : caret_;
        // The caret's line from the caret, the lines after it, then from the
        // top round to the caret's line again.
        for (int step = 0; step <= count; ++step) {
            const int line = (from.line + step) % count;
            const int min_ch = step == 0 ? from.ch : 0;
            int found = -1;
            for_each_match(line_text(line), gbk_text, match_case, [&](int pos) {
                if (pos < min_ch)
                    return true;
                found = pos;
                return false;
            });
            if (found >= 0)
                return select(line, found);
        }
        return false;
    }
    const text_position from = IsSelection() ? selection_start() : caret_;
    // The caret's line before the caret, the lines above it, then from the
    // bottom round to the caret's line again, after the caret.
    for (int step = 0; step <= count; ++step) {
        const int line = ((from.line - step) % count + count) % count;
        int found = -1;
        for_each_match(line_text(line), gbk_text, match_case, [&](int pos) {
            if (step == 0 && pos >= from.ch)
                return false;
            // The visitor keeps overwriting found, so the last match of the line wins, as a
            // backward search needs. On the final step only matches at or after the starting
            // offset count, since the earlier ones were tried in step 0.
            if (step < count || pos >= from.ch)
                found = pos;
            return true;
        });
        if (found >= 0)
            return select(line, found);
    }
    return false;
}

// Replaces in the whole buffer, whatever is selected, and returns the number of replacements. The
// edits share one undo group, so a single undo takes them back.
int CCrystalEditView::ReplaceAll(std::string_view gbk_find, std::string_view gbk_replacement, bool match_case)
{
    if (!editable() || gbk_find.empty() || gbk_find.find('\n') != std::string_view::npos)
        return 0;
    int replaced = 0;
    own_change_ = true;
    buffer_->BeginUndoGroup();
    for (int line = 0; line < line_count(); ++line) {
        // The matches of the line as it was, replaced from its end so that
        // the earlier positions stay.
        std::vector<int> starts;
        // Drops overlapping matches: "aa" in "aaaa" is reported at 0, 1 and 2, and 0 and 2 are
        // kept.
        int next = 0;
        for_each_match(line_text(line), gbk_find, match_case, [&](int pos) {
            if (pos >= next) {
                starts.push_back(pos);
                next = pos + static_cast<int>(gbk_find.size());
            }
            return true;
        });
        int added_lines = 0;
        for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
            buffer_->DeleteText(line, *it, line, *it + static_cast<int>(gbk_find.size()), text_action::replace);
            if (!gbk_replacement.empty()) {
                int end_line = line, end_char = *it;
                buffer_->InsertText(line, *it, gbk_replacement, end_line, end_char, text_action::replace);
                // Replaced text is not searched again, so replacing "a" with "aa" ends after one
                // pass.
                added_lines += end_line - line;
            }
            ++replaced;
        }
        // Line ends in the replacement moved the rest of the line down; it is done.
        line += added_lines;
    }
    buffer_->FlushUndoGroup();
    own_change_ = false;
    if (replaced) {
        update();
        ideal_column_ = -1;
        // Replacements can shorten lines, so the caret is fitted to the text as it now is; the
        // selection collapses.
        move_caret(clamp(caret_), false);
    }
    return replaced;
}

void CCrystalEditView::OnEditFind()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容:"),
                                               QLineEdit::Normal, lorv::gbk_to_qstring(last_find_), &ok);
    // Cancelling or an empty entry keeps the remembered search text.
    if (!ok || text.isEmpty())
        return;
    if (!FindText(lorv::qstring_to_gbk(text), last_find_case_, false))
        QMessageBox::information(this, QStringLiteral("查找"), QStringLiteral("找不到“%1”").arg(text));
}

bool CCrystalEditView::OnEditRepeat(bool backward)
{
    if (last_find_.empty())
        return false;
    // A copy is needed because FindText assigns last_find_ and goes on using its argument, which
    // as a view into last_find_ could be left pointing at released memory.
    const std::string what = last_find_;
    return FindText(what, last_find_case_, backward);
}

// ---- Buffer changes and scrolling -----------------------------------------------

void CCrystalEditView::on_buffer_change(const CCrystalTextBuffer::Change& change)
{
    // An edit made elsewhere ends the typing run, so later typing does not merge with an undo step
    // from before it.
    if (!own_change_)
        typing_run_ = false;
    const int count = line_count();
    const bool line_count_changed = count != cached_line_count_;
    cached_line_count_ = count;
    switch (change.kind) {
    case CCrystalTextBuffer::Change::Reset:
        // After a reset the old positions mean nothing; scrolling, caret and anchor return to the
        // start and the widest line is measured again.
        top_line_ = 0;
        offset_char_ = 0;
        caret_ = anchor_ = {};
        cached_max_width_ = -1;
        update();
        break;
    case CCrystalTextBuffer::Change::Insert:
    case CCrystalTextBuffer::Change::Delete:
        if (change.start_line == change.end_line) {
            invalidate_lines(change.start_line, change.start_line);
            // An insertion within one line can only widen that line, so comparing it with the
            // cached maximum is enough. A deletion may have shortened the widest line, which only
            // a new scan can tell.
            if (change.kind == CCrystalTextBuffer::Change::Insert && cached_max_width_ >= 0)
                cached_max_width_ = std::max(cached_max_width_, line_width(change.start_line));
            else
                cached_max_width_ = -1;
        } else {
            // The lines below moved.
            invalidate_lines(change.start_line, top_line_ + GetScreenLines());
            cached_max_width_ = -1;
        }
        break;
    }
    // The change may have shortened the caret's line, removed it, or paired bytes differently, so
    // both ends are refitted before later code uses them.
    caret_ = snap(caret_, false);
    anchor_ = snap(anchor_, false);
    if (line_count_changed)
        ScrollToLine(top_line_);   // within the new range
    update_scroll_bars();
    // For the view's own edits the caret is not final yet; move_caret reports it afterwards.
    if (!own_change_)
        update_status();
}

void CCrystalEditView::set_scroll_info(Qt::Orientation orientation, int maximum, int page, int position)
{
    QScrollBar* bar = vscroll_;
    if (orientation == Qt::Horizontal) {
        if (shared_hscroll_) {
            // The score views own the shared bar outside script mode.
            if (view_mode_ && view_mode_() != 1)
                return;
            bar = shared_hscroll_;
        } else {
            bar = own_hscroll_;
        }
    }
    // Setting range or value would otherwise emit valueChanged and come back into ScrollToLine or
    // ScrollToChar in the middle of an update.
    const QSignalBlocker block(bar);
    if (bar->maximum() != maximum || bar->minimum() != 0)
        bar->setRange(0, maximum);
    if (bar->pageStep() != page)
        bar->setPageStep(page);
    bar->setSingleStep(1);
    if (bar->value() != position)
        bar->setValue(position);
}

void CCrystalEditView::update_scroll_bars()
{
    const int lines = GetScreenLines();
    // The maximum is the top line at which the last line sits at the bottom: 50 lines with 20
    // visible give 30. Text that fits gives 0.
    set_scroll_info(Qt::Vertical, std::max(0, line_count() - lines), lines, top_line_);
    const int chars = GetScreenChars();
    // The extra column leaves room for the caret after the end of the widest line.
    set_scroll_info(Qt::Horizontal, std::max(0, max_line_width() + 1 - chars), chars, offset_char_);
}

void CCrystalEditView::ScrollToLine(int top_line)
{
    // Callers may pass values out of range, such as top_line_ - 1 at the top; the clamp turns them
    // into no movement.
    top_line = std::clamp(top_line, 0, std::max(0, line_count() - GetScreenLines()));
    // Without a change there is neither a repaint nor a bar update, so callers that change the
    // page size call update_scroll_bars themselves.
    if (top_line == top_line_)
        return;
    top_line_ = top_line;
    update();
    set_scroll_info(Qt::Vertical, std::max(0, line_count() - GetScreenLines()), GetScreenLines(), top_line_);
}

void CCrystalEditView::ScrollToChar(int offset_char)
{
    offset_char = std::clamp(offset_char, 0, std::max(0, max_line_width() + 1 - GetScreenChars()));
    if (offset_char == offset_char_)
        return;
    offset_char_ = offset_char;
    update();
    const int chars = GetScreenChars();
    set_scroll_info(Qt::Horizontal, std::max(0, max_line_width() + 1 - chars), chars, offset_char_);
}

// Applies a scroll code to the horizontal offset. The steps are not checked here, because
// ScrollToChar limits them; for the right end it is passed the full width and cuts it to the last
// offset.
void CCrystalEditView::scroll_horizontal(int code, int track_position)
{
    const int chars = GetScreenChars();
    switch (code) {
    case scroll_code::line_left:
        ScrollToChar(offset_char_ - 1);
        break;
    case scroll_code::line_right:
        ScrollToChar(offset_char_ + 1);
        break;
    case scroll_code::page_left:
        ScrollToChar(offset_char_ - chars);
        break;
    case scroll_code::page_right:
        ScrollToChar(offset_char_ + chars);
        break;
    case scroll_code::thumb_position:
    case scroll_code::thumb_track:
        ScrollToChar(track_position);
        break;
    case scroll_code::left:
        ScrollToChar(0);
        break;
    case scroll_code::right:
        ScrollToChar(max_line_width());
        break;
    default:
        break;
    }
}

void CCrystalEditView::OnMessage(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam lParam)
{
    if (msg != kWmHScroll)
        return;
    // The low 16 bits carry the scroll code and the next 16 the position: 0x00050004 means code 4
    // and position 5. A nonzero lParam must be the address of a QScrollBar.
    const int code = static_cast<int>(wParam & 0xFFFF);
    int position = static_cast<int>((wParam >> 16) & 0xFFFF);
    // The bar's own position is not cut to 16 bits.
    if (auto* bar = reinterpret_cast<QScrollBar*>(lParam))
        position = bar->sliderPosition();
    scroll_horizontal(code, position);
}

// ---- Drawing --------------------------------------------------------------------

void CCrystalEditView::draw_run(QPainter& painter, std::string_view line, int begin, int end, const QColor& colour,
                                int row_y, int first_column_x)
{
    // A colour run may begin on the second byte of a character; going back one byte draws the
    // character whole.
    if (begin > 0 && IsInsideDoubleByte(line, begin))
        --begin;
    int column = 0;
    // The column is counted from the start of the line, because the width of a tab depends on what
    // stands before it.
    for (int i = 0; i < begin; ++i)
        column = line[i] == '\t' ? (column / tab_size_ + 1) * tab_size_ : column + 1;
    // Centres the font's height in the taller row; draw_line uses the same sum for input method
    // text, so both share a baseline.
    const int baseline =
        row_y + (line_height_ - static_cast<int>(std::ceil(QFontMetricsF(font_).height()))) / 2 + ascent_;
    // Drawing stops at the first column beyond the clip, so a very long line costs little more
    // than its visible part.
    const int right_edge =
        painter.clipBoundingRect().isEmpty() ? width() : static_cast<int>(painter.clipBoundingRect().right()) + 1;
    auto x_of = [&](int col) { return first_column_x + (col - offset_char_) * char_width_; };

    // Neighbouring single-byte characters are collected and drawn in one call. Tabs, bar
    // characters and double-byte characters end the batch, since they are placed at their own
    // column.
    QString batch;
    int batch_column = column;
    auto flush = [&] {
        if (batch.isEmpty())
            return;
        painter.setPen(colour);
        painter.drawText(QPointF(x_of(batch_column), baseline), batch);
        batch.clear();
    };
    for (int i = begin; i < end;) {
        if (x_of(column) > right_edge)
            break;
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '\t') {
            flush();
            column = (column / tab_size_ + 1) * tab_size_;
            ++i;
        } else if (is_bar_character(static_cast<char>(c))) {
            flush();
            // Bar characters are blue whatever the colour of the run they stand in.
            painter.setPen(bar_colour);
            painter.drawText(QPointF(x_of(column), baseline), QString(QLatin1Char(static_cast<char>(c))));
            ++column;
            ++i;
        } else if (is_double_byte_lead(c)) {
            flush();
            if (i + 1 < end) {
                painter.setPen(colour);
                painter.drawText(QPointF(x_of(column), baseline), lorv::gbk_to_qstring(line.substr(i, 2)));
            }
            // Two cells, matching the two bytes that CalculateActualOffset counts.
            column += 2;
            i += 2;
        } else {
            if (batch.isEmpty())
                batch_column = column;
            batch.append(QLatin1Char(static_cast<char>(c)));
            ++column;
            ++i;
        }
    }
    flush();
}

// Paints one row in layers: background, selection, text, then the caret or the input method's
// text. A later layer covers an earlier one, so the order matters.
void CCrystalEditView::draw_line(QPainter& painter, int line, const QRect& rect)
{
    painter.fillRect(rect, background_colour);
    const std::string_view text = line_text(line);
    const int x0 = rect.left() + margin_;
    auto x_of = [&](int col) { return x0 + static_cast<int>(std::floor((col - offset_char_) * char_width_)); };

    if (IsSelection() && line >= selection_start().line && line <= selection_end().line) {
        const text_position s = selection_start(), e = selection_end();
        const int from = line == s.line ? CalculateActualOffset(line, s.ch) : 0;
        // On lines before the last selected one the band runs one cell past the end, which shows
        // the selected line break and makes a selected empty line visible.
        const int to = line == e.line ? CalculateActualOffset(line, e.ch) : line_width(line) + 1;
        if (to > from)
            painter.fillRect(QRect(x_of(from), rect.top(), x_of(to) - x_of(from), rect.height()), selection_colour);
    }

    painter.save();
    // Text scrolled to the left would otherwise run through the margin to the view's edge. Half of
    // the margin stays open for glyphs that reach out of their cell.
    painter.setClipRect(rect.adjusted(margin_ / 2, 0, 0, 0), Qt::IntersectClip);
    const std::vector<colour_run> runs = ParseLine(text);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        // A run has only a start; it ends where the next begins, and the last ends with the line.
        const int end = k + 1 < runs.size() ? runs[k + 1].start : static_cast<int>(text.size());
        draw_run(painter, text, runs[k].start, end, colour_of(runs[k].colour), rect.top(), x0);
    }

    if (line == caret_.line && hasFocus()) {
        const int x = x_of(CalculateActualOffset(line, caret_.ch));
        // Text still being composed is not in the buffer. It is painted over what follows the
        // caret, underlined, and takes the place of the caret.
        if (!preedit_.isEmpty()) {
            const QFontMetricsF metrics(font_);
            const qreal width = metrics.horizontalAdvance(preedit_);
            painter.fillRect(QRectF(x, rect.top(), width, rect.height()), background_colour);
            painter.setPen(Qt::black);
            const int baseline =
                rect.top() + (line_height_ - static_cast<int>(std::ceil(metrics.height()))) / 2 + ascent_;
            painter.drawText(QPointF(x, baseline), preedit_);
            painter.drawLine(QPointF(x, rect.bottom()), QPointF(x + width, rect.bottom()));
        } else if (caret_on_) {
            // In overwrite mode the caret is a translucent block, so the character that would be
            // replaced stays readable.
            const int w = overwrite_ ? static_cast<int>(std::ceil(char_width_)) : 2;
            painter.fillRect(QRect(x, rect.top() + 1, w, rect.height() - 2),
                             overwrite_ ? QColor(0, 0, 0, 96) : QColor(0, 0, 0));
        }
    }
    painter.restore();
}

void CCrystalEditView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setFont(font_);
    const QRect area = text_area();
    const QRect dirty = event->rect().intersected(area);
    if (!dirty.isEmpty()) {
        const int first_row = std::max(0, (dirty.top() - area.top()) / line_height_);
        // Includes a partly visible row at the bottom. Rows beyond the last line are filled with
        // the background, as nothing else clears them.
        const int last_row = (dirty.bottom() - area.top()) / line_height_;
        for (int row = first_row; row <= last_row; ++row) {
            const int line = top_line_ + row;
            const QRect rect = LineRect(line);
            if (line < line_count())
                draw_line(painter, line, rect);
            else
                painter.fillRect(rect, background_colour);
        }
    }
    // The corner between the two scroll bars of a view that keeps its own.
    const QRect corner(area.right() + 1, area.bottom() + 1, width() - area.right() - 1, height() - area.bottom() - 1);
    if (corner.intersects(event->rect()))
        painter.fillRect(corner, palette().window());
}

void CCrystalEditView::resizeEvent(QResizeEvent*)
{
    const int bar_width = vscroll_->sizeHint().width();
    const int bar_height = own_hscroll_->isVisibleTo(this) ? own_hscroll_->sizeHint().height() : 0;
    vscroll_->setGeometry(width() - bar_width, 0, bar_width, height() - bar_height);
    if (bar_height)
        own_hscroll_->setGeometry(0, height() - bar_height, width() - bar_width, bar_height);
    // A taller or wider view may show more than the scroll position allows.
    ScrollToLine(top_line_);
    ScrollToChar(offset_char_);
    // Needed even when neither scroll call moved anything, because the page size and the ranges
    // depend on the new size.
    update_scroll_bars();
}

void CCrystalEditView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The shared bar is left alone while view_mode_ answers something other than 1, so its values
    // are written again when the view appears.
    update_scroll_bars();
}

// ---- Keyboard and input methods -------------------------------------------------

bool CCrystalEditView::handle_shortcut(QKeyEvent* event)
{
    // Drops other modifiers such as the keypad flag. The comparisons below are exact, so
    // Ctrl+Shift+C is not a copy.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    const bool ctrl = mods == Qt::ControlModifier;
    const bool shift = mods == Qt::ShiftModifier;
    if ((ctrl && key == Qt::Key_C) || (ctrl && key == Qt::Key_Insert))
        OnEditCopy();
    else if ((ctrl && key == Qt::Key_X) || (shift && key == Qt::Key_Delete))
        OnEditCut();
    else if ((ctrl && key == Qt::Key_V) || (shift && key == Qt::Key_Insert))
        OnEditPaste();
    else if ((ctrl && key == Qt::Key_Z) || (mods == Qt::AltModifier && key == Qt::Key_Backspace))
        OnEditUndo();
    else if (ctrl && key == Qt::Key_Y)
        OnEditRedo();
    else if (ctrl && key == Qt::Key_A)
        OnEditSelectAll();
    else if (ctrl && key == Qt::Key_F)
        OnEditFind();
    else if (key == Qt::Key_F3 && (mods == Qt::NoModifier || shift))
        OnEditRepeat(shift);
    else
        return false;
    // Also true when the command had nothing to do, for example cutting without a selection; the
    // key still counts as used.
    return true;
}

bool CCrystalEditView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the view while it has the focus, ahead of
        // the frame's accelerators for the same keys.
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const int k = key->key();
        const bool ctrl = mods == Qt::ControlModifier;
        const bool shift = mods == Qt::ShiftModifier;
        if ((ctrl &&
             (k == Qt::Key_C || k == Qt::Key_X || k == Qt::Key_V || k == Qt::Key_Z || k == Qt::Key_Y ||
              k == Qt::Key_A || k == Qt::Key_F || k == Qt::Key_Insert)) ||
            (shift && (k == Qt::Key_Delete || k == Qt::Key_Insert)) ||
            (mods == Qt::AltModifier && k == Qt::Key_Backspace) || k == Qt::Key_F3 ||
            (mods == Qt::NoModifier && (k == Qt::Key_Delete || k == Qt::Key_Backspace))) {
            // Accepting this event makes Qt deliver the key as an ordinary key press instead of
            // triggering a shortcut. The list must agree with the keys that handle_shortcut and
            // keyPressEvent act on.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // Tab is text here, not a focus move.
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event would use Tab to change the focus before keyPressEvent sees it. Only the
        // plain key is taken, so Shift+Tab still moves the focus.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void CCrystalEditView::keyPressEvent(QKeyEvent* event)
{
    // Has to run before the switch, or Shift+Delete and Ctrl+Insert would be handled as plain
    // Delete and Insert.
    if (handle_shortcut(event))
        return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        move_left(shift, ctrl);
        return;
    case Qt::Key_Right:
        move_right(shift, ctrl);
        return;
    case Qt::Key_Up:
        if (ctrl)
            ScrollToLine(top_line_ - 1);
        else
            move_vertical(-1, shift);
        return;
    case Qt::Key_Down:
        if (ctrl)
            ScrollToLine(top_line_ + 1);
        else
            move_vertical(1, shift);
        return;
    case Qt::Key_PageUp:
        // Scrolling by the same amount before moving the caret keeps the caret on its screen row
        // where the range allows it.
        ScrollToLine(top_line_ - GetScreenLines());
        move_vertical(-GetScreenLines(), shift);
        return;
    case Qt::Key_PageDown:
        ScrollToLine(top_line_ + GetScreenLines());
        move_vertical(GetScreenLines(), shift);
        return;
    case Qt::Key_Home:
        ideal_column_ = -1;
        move_caret(ctrl ? text_position{0, 0} : text_position{caret_.line, 0}, shift);
        return;
    case Qt::Key_End:
        ideal_column_ = -1;
        if (ctrl) {
            const int last = std::max(0, line_count() - 1);
            move_caret({last, static_cast<int>(line_text(last).size())}, shift);
        } else {
            move_caret({caret_.line, static_cast<int>(line_text(caret_.line).size())}, shift);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        InsertAtCaret("\n", text_action::typing);
        return;
    case Qt::Key_Tab:
        InsertAtCaret("\t", text_action::typing);
        return;
    case Qt::Key_Backspace:
        OnEditBackspace();
        return;
    case Qt::Key_Delete:
        OnEditDelete();
        return;
    case Qt::Key_Insert:
        SetOverwriteMode(!overwrite_);
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Control characters and combinations with Ctrl or Alt are not text; they go on to the base
    // class, so parents can still react to them.
    if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
        InsertAtCaret(lorv::qstring_to_gbk(text), text_action::typing);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CCrystalEditView::inputMethodEvent(QInputMethodEvent* event)
{
    // Committed text is treated like typed text, including overwrite mode and undo merging. It
    // goes in before the composition text is updated, so the row is redrawn at the new caret.
    if (!event->commitString().isEmpty())
        InsertAtCaret(lorv::qstring_to_gbk(event->commitString()), text_action::typing);
    if (preedit_ != event->preeditString()) {
        preedit_ = event->preeditString();
        invalidate_caret_line(caret_.line);
    }
    event->accept();
}

QVariant CCrystalEditView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return editable();
    case Qt::ImCursorRectangle:
        return caret_rect();
    case Qt::ImFont:
        return font_;
    case Qt::ImSurroundingText:
        return lorv::gbk_to_qstring(line_text(caret_.line));
    case Qt::ImCursorPosition:
        // Input methods count in QString units, not GBK bytes, so the part before the caret is
        // converted and measured: after one Chinese character and "a" the offset is 3 and the
        // answer 2.
        return static_cast<int>(lorv::gbk_to_qstring(line_text(caret_.line).substr(0, caret_.ch)).size());
    case Qt::ImAnchorPosition: {
        // The surrounding text is the caret's line alone, so an anchor on another line cannot be
        // expressed and the caret's position is given instead.
        const text_position a = anchor_.line == caret_.line ? anchor_ : caret_;
        return static_cast<int>(lorv::gbk_to_qstring(line_text(a.line).substr(0, a.ch)).size());
    }
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---- Mouse ----------------------------------------------------------------------

void CCrystalEditView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons leave caret and selection alone, so the context menu can work on the selected
    // text.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    ideal_column_ = -1;
    // With Shift the selection is extended from the existing anchor; otherwise a new one begins
    // here.
    move_caret(ClientToText(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
}

void CCrystalEditView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    const QRect area = text_area();
    // Scrolls one line for each move event outside the area, so the pointer must keep moving for
    // the scrolling to go on.
    if (point.y() < area.top())
        ScrollToLine(top_line_ - 1);
    else if (point.y() > area.bottom())
        ScrollToLine(top_line_ + 1);
    ideal_column_ = -1;
    move_caret(ClientToText(point), true);
}

void CCrystalEditView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void CCrystalEditView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || line_count() == 0)
        return;
    const text_position at = ClientToText(event->position().toPoint());
    const std::string_view text = line_text(at.line);
    const int length = static_cast<int>(text.size());
    int start = at.ch, end = at.ch;
    if (at.ch < length && is_word_byte(text[at.ch])) {
        // Going left, a second byte that looks like a letter has to be recognized, or the
        // selection would begin inside a character. Going right, the lead byte already ends the
        // word.
        while (start > 0 && is_word_byte(text[start - 1]) && !IsInsideDoubleByte(text, start - 1))
            --start;
        while (end < length && is_word_byte(text[end]))
            ++end;
    } else if (at.ch < length) {
        // Anything other than a word byte is selected as a single character, one or two bytes
        // long. Past the line's end the range stays empty and just places the caret.
        end = std::min(length, at.ch + (is_double_byte_lead(text[at.ch]) ? 2 : 1));
    }
    SetSelection({at.line, start}, {at.line, end});
}

void CCrystalEditView::wheelEvent(QWheelEvent* event)
{
    // A sideways wheel is another message, which this view leaves alone.
    if (event->angleDelta().y() == 0 && event->angleDelta().x() != 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // One line per wheel message, whatever its distance.
    ScrollToLine(top_line_ + (event->angleDelta().y() <= 0 ? 1 : -1));
    event->accept();
}

// The entries are enabled according to the moment of creation, so a menu is built for each use.
// The caller disposes of it, or leaves it to the parent.
QMenu* CCrystalEditView::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* cut = menu->addAction(QStringLiteral("剪切"), this, &CCrystalEditView::OnEditCut);
    QAction* copy = menu->addAction(QStringLiteral("复制"), this, &CCrystalEditView::OnEditCopy);
    QAction* paste = menu->addAction(QStringLiteral("粘贴"), this, &CCrystalEditView::OnEditPaste);
    menu->addSeparator();
    QAction* find = menu->addAction(QStringLiteral("查找"), this, &CCrystalEditView::OnEditFind);
    cut->setEnabled(IsSelection() && editable());
    copy->setEnabled(IsSelection());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    paste->setEnabled(editable() && data && data->hasText());
    find->setEnabled(line_count() > 0);
    return menu;
}

void CCrystalEditView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    menu->exec(event->globalPos());
    // exec returns once the menu has closed. Without the delete, each menu would live on as a
    // child until the view is destroyed.
    delete menu;
}

void CCrystalEditView::focusInEvent(QFocusEvent* event)
{
    caret_on_ = true;
    blink_->start();
    update(caret_rect());
    QWidget::focusInEvent(event);
}

void CCrystalEditView::focusOutEvent(QFocusEvent* event)
{
    blink_->stop();
    // draw_line paints the caret only with the focus, so this repaint removes it.
    update(caret_rect());
    QWidget::focusOutEvent(event);
}
