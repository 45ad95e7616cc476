#pragma once
// The script view: the score script edited as text. It draws the document's
// text buffer itself, so the caret, deleting and colouring work on the
// buffer's GBK bytes and only drawing converts them. Positions are (line,
// byte), both from 0; a Chinese character is two bytes and two columns wide.
#include "app/abc_syntax.h"
#include "platform/messages.h"
#include "platform/text_buffer.h"

#include <QFont>
#include <QWidget>
#include <functional>
#include <string>

class QMenu;
class QScrollBar;
class QTimer;

struct text_position {
    int line = 0;
    int ch = 0;   // byte offset in the line
    bool operator==(const text_position&) const = default;
    auto operator<=>(const text_position&) const = default;
};

class CCrystalEditView : public QWidget, public lorv::MessageTarget {
public:
    // Command ids of the editing commands.
    static constexpr int command_delete = 37000;
    static constexpr int command_backspace = 37001;

    explicit CCrystalEditView(CCrystalTextBuffer* buffer, QWidget* parent = nullptr);
    ~CCrystalEditView() override;

    // The buffer drawn and edited: always the document's. Null or an
    // uninitialised buffer shows nothing and ignores editing.
    CCrystalTextBuffer* LocateTextBuffer() const { return buffer_; }
    void SetTextBuffer(CCrystalTextBuffer* buffer);

    // The horizontal scroll bar shared with the score views. It is set only
    // while view_mode gives 1 (script mode); in other modes the score views
    // own it. Without a shared bar the view keeps its own.
    void set_shared_scroll_bar(QScrollBar* bar, std::function<int()> view_mode);
    // Scroll ranges and positions again (after the frame entered script mode).
    void UpdateScrollInfo();

    // Caret and selection. Positions are clamped to the text and moved off the
    // second byte of a double-byte character.
    text_position GetCursorPos() const { return caret_; }
    // Puts the caret there with an empty selection.
    void SetCursorPos(text_position pos);
    text_position GetAnchor() const { return anchor_; }
    void SetAnchor(text_position pos);
    // Selection from start to end (caret at end).
    void SetSelection(text_position start, text_position end);
    void GetSelection(text_position& start, text_position& end) const;
    bool IsSelection() const { return anchor_ != caret_; }
    std::string GetSelectedText() const;   // GBK bytes, lines joined by "\r\n"
    void EnsureVisible(text_position pos);

    // Editing commands.
    void OnEditDelete();
    void OnEditBackspace();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditSelectAll();
    bool CanUndo() const;
    bool CanRedo() const;
    // Replaces the selection with text (GBK bytes, "\n" or "\r\n" between lines)
    // as the given undo action; typing joins the typing just before it.
    void InsertAtCaret(std::string_view gbk_text, int action);

    // Finds text (GBK bytes, one line) from the caret on, wrapping at the end
    // (start when backward); selects the match. ASCII letters compare without
    // case unless match_case. False when there is none.
    bool FindText(std::string_view gbk_text, bool match_case = false, bool backward = false);
    // Replaces every match of find (on character boundaries, one line) by
    // replacement as one undo step of action "replace"; a replacement is not
    // searched again. Returns how many were replaced.
    int ReplaceAll(std::string_view gbk_find, std::string_view gbk_replacement, bool match_case = false);
    // Asks for a text and finds it (the context menu's "查找").
    void OnEditFind();
    // The last find again (F3; Shift+F3 backwards).
    bool OnEditRepeat(bool backward = false);

    // The right button's menu: "剪切", "复制", "粘贴", then "查找", enabled
    // as they can act; the caller owns it.
    QMenu* CreateContextMenu(QWidget* parent);

    bool GetOverwriteMode() const { return overwrite_; }
    void SetOverwriteMode(bool overwrite);

    // Called whenever the caret, the overwrite mode or the read-only state may
    // have changed: 1-based line and column (tabs expanded).
    using StatusListener = std::function<void(int line, int column, bool overwrite, bool read_only)>;
    void set_status_listener(StatusListener listener);

    // Geometry, in widget pixels.
    int GetLineHeight() const { return line_height_; }
    double GetCharWidth() const { return char_width_; }
    int GetTopLine() const { return top_line_; }
    int GetOffsetChar() const { return offset_char_; }   // first column shown
    void ScrollToLine(int top_line);
    void ScrollToChar(int offset_char);
    int GetScreenLines() const;   // whole lines that fit
    int GetScreenChars() const;
    // Text position under a widget point (the caret position a click gives).
    text_position ClientToText(QPoint point) const;
    // The rectangle of a text line, full width of the text area.
    QRect LineRect(int line) const;
    // Column of a byte offset with tabs expanded.
    int CalculateActualOffset(int line, int ch) const;

    // kWmHScroll from the shared scroll bar: wParam (position << 16) | code.
    void OnMessage(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam lParam) override;
    // Where the input method's window goes, and the text around the caret.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    int line_count() const;
    std::string_view line_text(int line) const;
    bool editable() const;
    text_position clamp(text_position pos) const;
    // Off the second byte of a double-byte character: forward (after it) or back.
    text_position snap(text_position pos, bool forward) const;
    text_position selection_start() const { return anchor_ < caret_ ? anchor_ : caret_; }
    text_position selection_end() const { return anchor_ < caret_ ? caret_ : anchor_; }
    int byte_of_column(int line, int column) const;
    QRect text_area() const;
    QRect caret_rect() const;
    int line_width(int line) const;   // columns
    int max_line_width() const;

    // Caret moves; extend keeps the anchor.
    void move_caret(text_position pos, bool extend);
    void move_left(bool extend, bool word);
    void move_right(bool extend, bool word);
    void move_vertical(int lines, bool extend);
    void delete_range(text_position start, text_position end, int action);
    void on_buffer_change(const CCrystalTextBuffer::Change& change);
    void invalidate_lines(int first, int last);
    void invalidate_caret_line(int line);
    void update_status();
    void update_scroll_bars();
    void set_scroll_info(Qt::Orientation bar, int maximum, int page, int position);
    void scroll_horizontal(int code, int track_position);
    void draw_line(QPainter& painter, int line, const QRect& rect);
    void draw_run(QPainter& painter, std::string_view line, int begin, int end, const QColor& colour, int row_y,
                  int first_column_x);
    void stop_typing_run() { typing_run_ = false; }
    bool handle_shortcut(QKeyEvent* event);

    CCrystalTextBuffer* buffer_ = nullptr;
    int listener_ = 0;
    bool own_change_ = false;   // a change made by this view is on its way

    QFont font_;
    double char_width_ = 8;
    int line_height_ = 16;
    int ascent_ = 12;
    int tab_size_ = 4;
    static constexpr int margin_ = 4;   // pixels left of column 0

    int top_line_ = 0;
    int offset_char_ = 0;
    int cached_max_width_ = -1;   // -1: recompute
    int cached_line_count_ = -1;

    text_position caret_;
    text_position anchor_;
    int ideal_column_ = -1;   // kept over vertical moves
    bool overwrite_ = false;
    bool typing_run_ = false;
    bool dragging_ = false;
    bool caret_on_ = true;
    QString preedit_;   // input-method text being composed

    std::string last_find_;
    bool last_find_case_ = false;

    QScrollBar* vscroll_ = nullptr;
    QScrollBar* own_hscroll_ = nullptr;
    QScrollBar* shared_hscroll_ = nullptr;
    std::function<int()> view_mode_;
    bool setting_scroll_ = false;
    QTimer* blink_ = nullptr;
    StatusListener status_;
};
