/*
 * Keeps a text as a vector of lines without their line ends, and a history of steps that each hold
 * one or more insert or delete records. InsertText and DeleteText check and clamp their positions,
 * change the lines through insert_lines or remove_range, store a record, set the modified flag and
 * then tell the listeners. Undo and Redo replay the records through the same two helpers without
 * adding new ones. position_ splits the history into applied steps and steps that can be redone,
 * and comparing it with saved_position_ tells whether the text is back at its saved state.
 * Loading, initialising and freeing replace the lines and empty the history.
 */
#include "platform/text_buffer.h"

#include <algorithm>
#include <cstring>

namespace {

// A first line longer than this leaves no line feed in view, so the text counts as "\r\n" whatever
// follows.
constexpr std::size_t detection_block = 32768;

// Splits inserted text at "\r\n" and "\n"; a lone "\r" stays in the text.
std::vector<std::string> split_lines(std::string_view text)
{
    // Starting with one piece means n line ends give n + 1 pieces, and insert_lines may rely on a
    // first and a last one: "a\r\n" gives "a" and "".
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            pieces.emplace_back();
            // Steps over the '\n' of the pair, which would otherwise split a second time.
            ++i;
        } else if (c == '\n') {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(c);
        }
    }
    return pieces;
}

}   // namespace

CCrystalTextBuffer::CCrystalTextBuffer() = default;
CCrystalTextBuffer::~CCrystalTextBuffer() = default;

// Any value but lf_cr and lf, automatic included, gives "\r\n", so a caller that means the
// buffer's own style must resolve automatic first, as GetWholeText does.
const char* CCrystalTextBuffer::LineEndSequence(int crlf)
{
    switch (crlf) {
    case crlf_style::lf_cr:
        return "\n\r";
    case crlf_style::lf:
        return "\n";
    default:
        return "\r\n";
    }
}

// Only the first '\n' decides, by its neighbours: "a\r\nb" is dos, "a\n\rb" is lf_cr and "a\nb" is
// lf. The byte before it is looked at first, so "\r\n\r" is dos. A block without any '\n' is dos
// too.
int CCrystalTextBuffer::DetectCrlfStyle(std::string_view first_block)
{
    const std::string_view block = first_block.substr(0, detection_block);
    const std::size_t lf = block.find('\n');
    if (lf == std::string_view::npos || (lf > 0 && block[lf - 1] == '\r'))
        return crlf_style::dos;
    if (lf + 1 < block.size() && block[lf + 1] == '\r')
        return crlf_style::lf_cr;
    return crlf_style::lf;
}

// Position and saved position both become 0, so the text as it stands now counts as the saved one,
// and undoing later changes back to it clears the modified flag. An open group is closed as well.
void CCrystalTextBuffer::clear_history()
{
    history_.clear();
    position_ = 0;
    saved_position_ = 0;
    group_depth_ = 0;
    group_has_step_ = false;
}

bool CCrystalTextBuffer::InitNew(int crlf)
{
    // One empty line rather than none: InsertText needs an existing line to insert into.
    lines_.assign(1, std::string());
    crlf_ = (crlf >= crlf_style::dos && crlf <= crlf_style::lf) ? crlf : crlf_style::dos;
    initialized_ = true;
    read_only_ = false;
    clear_history();
    SetModified(false);
    notify(Change::Reset, 0, 0, 0, 0);
    return true;
}

void CCrystalTextBuffer::FreeAll()
{
    lines_.clear();
    initialized_ = false;
    clear_history();
    notify(Change::Reset, 0, 0, 0, 0);
}

bool CCrystalTextBuffer::LoadFromText(std::string_view bytes, int crlf)
{
    const int style = (crlf >= crlf_style::dos && crlf <= crlf_style::lf) ? crlf : DetectCrlfStyle(bytes);
    const std::string_view eol = LineEndSequence(style);

    // Lines are cut as slices rather than grown a byte at a time: a script is
    // loaded at every engine run.
    std::vector<std::string> lines;
    // line_start is the first byte of the line being read and i the byte under test; a line is
    // copied out only once its whole line end has matched.
    std::size_t line_start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != eol[0]) {
            ++i;
            continue;
        }
        // A byte that breaks a partial match is not tried as the start of a
        // new one, so with "\r\n" the bytes CR CR LF end no line.
        std::size_t matched = 1;
        while (matched < eol.size() && i + matched < bytes.size() && bytes[i + matched] == eol[matched])
            ++matched;
        if (matched == eol.size()) {
            lines.emplace_back(bytes.substr(line_start, i - line_start));
            i += matched;
            line_start = i;
        } else {
            i += matched + 1;
        }
    }
    // What remains after the last line end becomes a line even when empty, so an empty document
    // gives one line and "a\r\n" gives two.
    lines.emplace_back(bytes.substr(line_start));
    // GetLineChars hands out a C string, which a reader would see end at the NUL while
    // GetLineLength counted on; cutting here keeps the two in agreement.
    for (std::string& line : lines) {
        const std::size_t nul = line.find('\0');
        if (nul != std::string::npos)
            line.resize(nul);
    }

    // The old lines are replaced only after the new ones are complete, so bytes is no longer read
    // once they go.
    lines_ = std::move(lines);
    crlf_ = style;
    initialized_ = true;
    clear_history();
    SetModified(false);
    notify(Change::Reset, 0, 0, 0, 0);
    return true;
}

std::string CCrystalTextBuffer::GetWholeText(int crlf) const
{
    const std::string_view eol = LineEndSequence(crlf == crlf_style::automatic ? crlf_ : crlf);
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // The separator goes before each line but the first, so a text that ended in a line end
        // gets it back through its empty last line.
        if (i > 0)
            text.append(eol);
        text.append(lines_[i]);
    }
    return text;
}

// Length in bytes, not characters: a two-byte GBK character counts as 2.
int CCrystalTextBuffer::GetLineLength(int line) const
{
    if (line < 0 || line >= GetLineCount())
        return 0;
    return static_cast<int>(lines_[static_cast<std::size_t>(line)].size());
}

// The pointer leads into the stored line, so it holds only until the buffer is next changed.
const char* CCrystalTextBuffer::GetLineChars(int line) const
{
    if (line < 0 || line >= GetLineCount())
        return "";
    return lines_[static_cast<std::size_t>(line)].c_str();
}

std::string CCrystalTextBuffer::GetText(int start_line, int start_char, int end_line, int end_char,
                                        const char* eol) const
{
    std::string text;
    if (lines_.empty() || start_line < 0 || start_line >= GetLineCount())
        return text;
    // An end past the last line means the end of the buffer, whatever end_char says.
    if (end_line >= GetLineCount()) {
        end_line = GetLineCount() - 1;
        end_char = GetLineLength(end_line);
    }
    if (end_line < start_line || (end_line == start_line && end_char <= start_char))
        return text;
    const std::string_view sep = eol ? eol : LineEndSequence(crlf_);
    for (int l = start_line; l <= end_line; ++l) {
        const std::string& line = lines_[static_cast<std::size_t>(l)];
        // Negative positions are raised to 0 before the cast, which would otherwise turn them into
        // huge values and select the line's end.
        const auto clamped = [&line](int c) { return std::min(static_cast<std::size_t>(std::max(c, 0)), line.size()); };
        const std::size_t from = l == start_line ? clamped(start_char) : 0;
        const std::size_t to = l == end_line ? clamped(end_char) : line.size();
        if (to > from)
            text.append(line, from, to - from);
        if (l < end_line)
            text.append(sep);
    }
    return text;
}

// Changes only the sequence used when lines are joined; the stored lines hold no line ends and
// need no conversion. Automatic and other values out of range are ignored.
void CCrystalTextBuffer::SetCRLFMode(int crlf)
{
    if (crlf >= crlf_style::dos && crlf <= crlf_style::lf)
        crlf_ = crlf;
}

// Puts pieces in at (line, pos) and reports where they end. Pieces "X", "Y" at byte 2 of "abcd"
// leave "abX" and "Ycd", with the end at byte 1 of the second line. The line must exist and pieces
// must not be empty; history, flag and listeners are left to the caller.
void CCrystalTextBuffer::insert_lines(int line, int pos, const std::vector<std::string>& pieces, int& end_line,
                                      int& end_char)
{
    std::string& first = lines_[static_cast<std::size_t>(line)];
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(pos, 0)), first.size());
    if (pieces.size() == 1) {
        first.insert(at, pieces[0]);
        end_line = line;
        end_char = static_cast<int>(at + pieces[0].size());
        return;
    }
    // The text behind the insertion point is kept aside, since it moves to the end of the last new
    // line.
    std::string tail = first.substr(at);
    first.resize(at);
    first.append(pieces.front());
    lines_.insert(lines_.begin() + line + 1, pieces.begin() + 1, pieces.end());
    end_line = line + static_cast<int>(pieces.size()) - 1;
    // Fetched anew because inserting into lines_ can move its strings, after which first may no
    // longer be used. The end position is taken before the tail is added, so it lies right after
    // the new text.
    std::string& last = lines_[static_cast<std::size_t>(end_line)];
    end_char = static_cast<int>(last.size());
    last.append(tail);
}

// Cuts out a range and returns it in the form split_lines produces, so insert_lines can put it
// back. From "abc", "def", "ghi" the range (0, 1) to (2, 2) returns "bc", "def", "gh" and leaves
// "ai". Nothing is checked here: the positions must lie within their lines and be in order.
std::vector<std::string> CCrystalTextBuffer::remove_range(int sl, int sc, int el, int ec)
{
    std::vector<std::string> removed;
    std::string& first = lines_[static_cast<std::size_t>(sl)];
    if (sl == el) {
        removed.push_back(first.substr(static_cast<std::size_t>(sc), static_cast<std::size_t>(ec - sc)));
        first.erase(static_cast<std::size_t>(sc), static_cast<std::size_t>(ec - sc));
        return removed;
    }
    removed.push_back(first.substr(static_cast<std::size_t>(sc)));
    for (int l = sl + 1; l < el; ++l)
        removed.push_back(lines_[static_cast<std::size_t>(l)]);
    const std::string& last = lines_[static_cast<std::size_t>(el)];
    removed.push_back(last.substr(0, static_cast<std::size_t>(ec)));
    // The rest of the last line is joined to the first before the erase, which destroys the line
    // that last refers to.
    first.resize(static_cast<std::size_t>(sc));
    first.append(last, static_cast<std::size_t>(ec));
    lines_.erase(lines_.begin() + sl + 1, lines_.begin() + el + 1);
    return removed;
}

bool CCrystalTextBuffer::InsertText(int line, int pos, std::string_view text, int& end_line, int& end_char, int action)
{
    if (!initialized_ || read_only_ || line < 0 || line >= GetLineCount())
        return false;
    pos = std::clamp(pos, 0, GetLineLength(line));
    end_line = line;
    end_char = pos;
    // Empty text succeeds without a record, a modified flag or a notification, and the end is
    // already set to the clamped position.
    if (text.empty())
        return true;
    Record record;
    record.insert = true;
    record.action = action;
    record.start_line = line;
    record.start_char = pos;
    record.lines = split_lines(text);
    insert_lines(line, pos, record.lines, end_line, end_char);
    // The end is stored with the record because Undo removes exactly this range.
    record.end_line = end_line;
    record.end_char = end_char;
    add_record(std::move(record));
    SetModified(true);
    notify(Change::Insert, line, pos, end_line, end_char);
    return true;
}

bool CCrystalTextBuffer::InsertText(int line, int pos, std::string_view text, int action)
{
    int end_line = 0, end_char = 0;
    return InsertText(line, pos, text, end_line, end_char, action);
}

bool CCrystalTextBuffer::DeleteText(int start_line, int start_char, int end_line, int end_char, int action)
{
    if (!initialized_ || read_only_ || start_line < 0 || start_line >= GetLineCount())
        return false;
    start_char = std::clamp(start_char, 0, GetLineLength(start_line));
    if (end_line >= GetLineCount()) {
        const int last = GetLineCount() - 1;
        if (start_line == last && start_char == 0 && last > 0) {
            // The last line as a whole (n, 0)..(n + 1, 0): it has no line end
            // of its own, so the one before it goes, and the line with it.
            start_line = last - 1;
            start_char = GetLineLength(start_line);
        }
        end_line = last;
        end_char = GetLineLength(end_line);
    }
    // Tested before end_char is clamped, so a negative end line is turned away here.
    if (end_line < start_line)
        return false;
    end_char = std::clamp(end_char, 0, GetLineLength(end_line));
    if (end_line == start_line && end_char < start_char)
        return false;
    // An empty range succeeds and leaves no undo step.
    if (end_line == start_line && end_char == start_char)
        return true;
    Record record;
    record.insert = false;
    record.action = action;
    record.start_line = start_line;
    record.start_char = start_char;
    record.end_line = end_line;
    record.end_char = end_char;
    record.lines = remove_range(start_line, start_char, end_line, end_char);
    add_record(std::move(record));
    SetModified(true);
    notify(Change::Delete, start_line, start_char, end_line, end_char);
    return true;
}

// Files a change already made to the lines, either as a new step or as part of the last one.
void CCrystalTextBuffer::add_record(Record record)
{
    // When the saved state lies among the dropped steps, no undo or redo can reach it again; -1
    // matches no position, so the text stays modified until the next save.
    if (position_ < history_.size()) {
        // A new change drops what could have been redone.
        if (saved_position_ > static_cast<long>(position_))
            saved_position_ = -1;
        history_.resize(position_);
    }
    // The first change of a group opens a step and later ones join it. With merge even the first
    // joins the step before, unless that step ends at the saved state: extending it would leave no
    // step boundary there, and undo could not stop at the saved text.
    const bool joins_group = group_depth_ > 0 && group_has_step_ && !history_.empty();
    const bool merges = group_depth_ > 0 && !group_has_step_ && group_merge_ && !history_.empty() &&
        saved_position_ != static_cast<long>(history_.size());
    if (joins_group || merges) {
        history_.back().push_back(std::move(record));
    } else {
        history_.push_back(Step{std::move(record)});
    }
    if (group_depth_ > 0)
        group_has_step_ = true;
    // Each step dropped from the front shifts the rest down by one, so a saved position of 3
    // becomes 2. From 0 it becomes -1, as the text before the first step can no longer be
    // restored.
    while (history_.size() > static_cast<std::size_t>(std::max(undo_limit_, 1))) {
        history_.erase(history_.begin());
        saved_position_ = saved_position_ > 0 ? saved_position_ - 1 : -1;
    }
    position_ = history_.size();
}

// Only the outermost call sets merge and starts afresh; nested calls just raise the depth.
void CCrystalTextBuffer::BeginUndoGroup(bool merge)
{
    if (group_depth_++ == 0) {
        group_merge_ = merge;
        group_has_step_ = false;
    }
}

// A call without an open group does nothing, which also covers a group that Undo or Redo closed in
// between.
void CCrystalTextBuffer::FlushUndoGroup()
{
    if (group_depth_ > 0 && --group_depth_ == 0)
        group_has_step_ = false;
}

bool CCrystalTextBuffer::CanUndo() const { return initialized_ && position_ > 0; }
bool CCrystalTextBuffer::CanRedo() const { return initialized_ && position_ < history_.size(); }

// A step with several records is known by the action of its first.
int CCrystalTextBuffer::GetUndoAction() const { return CanUndo() ? history_[position_ - 1].front().action : -1; }

int CCrystalTextBuffer::GetRedoAction() const { return CanRedo() ? history_[position_].front().action : -1; }

bool CCrystalTextBuffer::Undo(int* line, int* ch)
{
    if (read_only_ || !CanUndo())
        return false;
    // Ends any open group, so that a change made after the undo does not join a step from before
    // it.
    group_depth_ = 0;
    group_has_step_ = false;
    const Step& step = history_[position_ - 1];
    // Newest record first: each record's positions are valid only for the text as it stood right
    // after that change.
    for (auto it = step.rbegin(); it != step.rend(); ++it) {
        const Record& r = *it;
        if (r.insert) {
            remove_range(r.start_line, r.start_char, r.end_line, r.end_char);
            notify(Change::Delete, r.start_line, r.start_char, r.end_line, r.end_char);
        } else {
            int el = 0, ec = 0;
            insert_lines(r.start_line, r.start_char, r.lines, el, ec);
            notify(Change::Insert, r.start_line, r.start_char, el, ec);
        }
    }
    if (line)
        *line = step.front().start_line;
    if (ch)
        *ch = step.front().start_char;
    // Moved only after all records are reversed, so listeners called in the loop still see the old
    // position and modified flag.
    --position_;
    SetModified(static_cast<long>(position_) != saved_position_);
    return true;
}

bool CCrystalTextBuffer::Redo(int* line, int* ch)
{
    if (read_only_ || !CanRedo())
        return false;
    group_depth_ = 0;
    group_has_step_ = false;
    const Step& step = history_[position_];
    int caret_line = 0, caret_char = 0;
    // Oldest record first, as the changes were made. The caret ends up behind the last inserted
    // text, or where the last deletion began.
    for (const Record& r : step) {
        if (r.insert) {
            int el = 0, ec = 0;
            insert_lines(r.start_line, r.start_char, r.lines, el, ec);
            notify(Change::Insert, r.start_line, r.start_char, el, ec);
            caret_line = el;
            caret_char = ec;
        } else {
            remove_range(r.start_line, r.start_char, r.end_line, r.end_char);
            notify(Change::Delete, r.start_line, r.start_char, r.end_line, r.end_char);
            caret_line = r.start_line;
            caret_char = r.start_char;
        }
    }
    if (line)
        *line = caret_line;
    if (ch)
        *ch = caret_char;
    ++position_;
    SetModified(static_cast<long>(position_) != saved_position_);
    return true;
}

// Applied steps go first, oldest before newer. With 5 steps, 2 of them applied, and a limit of 2,
// both applied steps go, then the last redo step, leaving 2 to redo.
void CCrystalTextBuffer::SetUndoLimit(int steps)
{
    undo_limit_ = std::max(steps, 1);
    while (history_.size() > static_cast<std::size_t>(undo_limit_)) {
        if (position_ > 0) {
            history_.erase(history_.begin());
            --position_;
            saved_position_ = saved_position_ > 0 ? saved_position_ - 1 : -1;
        } else {
            // Everything is undone: the far end of the redo steps goes.
            history_.pop_back();
            if (saved_position_ > static_cast<long>(history_.size()))
                saved_position_ = -1;
        }
    }
}

void CCrystalTextBuffer::SetModified(bool modified) { modified_ = modified; }

// Unlike a plain SetModified(false), this also records the position that Undo and Redo compare
// with.
void CCrystalTextBuffer::MarkSaved()
{
    saved_position_ = static_cast<long>(position_);
    SetModified(false);
}

// The returned id is what RemoveChangeListener takes; ids count up and are not handed out again
// after a removal.
int CCrystalTextBuffer::AddChangeListener(ChangeListener listener)
{
    const int id = next_listener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void CCrystalTextBuffer::RemoveChangeListener(int id)
{
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void CCrystalTextBuffer::notify(Change::Kind kind, int sl, int sc, int el, int ec)
{
    if (listeners_.empty())
        return;
    Change change;
    change.kind = kind;
    change.start_line = sl;
    change.start_char = sc;
    change.end_line = el;
    change.end_char = ec;
    // A listener may remove itself; work on a copy.
    const auto listeners = listeners_;
    // The copy fixes who is called in this round: a listener removed by an earlier one is still
    // called, and one added meanwhile first hears of the next change.
    for (const auto& entry : listeners)
        entry.second(change);
}
