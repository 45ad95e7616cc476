#pragma once
// The script's text buffer: lines of GBK bytes without their line ends, the
// file's line-end style, and an undo history of grouped insertions and
// deletions. Plain C++; the script view draws it and the engine reads it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace crlf_style {
constexpr int automatic = -1;   // detect on loading; the buffer's own on saving
constexpr int dos = 0;          // "\r\n"
constexpr int lf_cr = 1;        // "\n\r"
constexpr int lf = 2;           // "\n"
}   // namespace crlf_style

// Undo action codes carried by insertions and deletions.
namespace text_action {
constexpr int unknown = 0;
constexpr int paste = 1;              // also the writers' insertions
constexpr int delete_selection = 2;   // also the writers' deletions
constexpr int cut = 3;
constexpr int typing = 4;
constexpr int backspace = 5;
constexpr int indent = 6;
constexpr int drag_drop = 7;
constexpr int replace = 8;
constexpr int delete_key = 9;
constexpr int auto_indent = 10;
}   // namespace text_action

class CCrystalTextBuffer {
public:
    // What changed, for views. Positions are (line, byte); for Insert the end
    // is after the new text, for Delete it is where the removed text ended.
    struct Change {
        enum Kind { Insert, Delete, Reset } kind = Reset;
        int start_line = 0, start_char = 0, end_line = 0, end_char = 0;
    };
    using ChangeListener = std::function<void(const Change&)>;

    CCrystalTextBuffer();
    virtual ~CCrystalTextBuffer();
    CCrystalTextBuffer(const CCrystalTextBuffer&) = delete;
    CCrystalTextBuffer& operator=(const CCrystalTextBuffer&) = delete;

    // A new text of one empty line; not modified, no undo history.
    bool InitNew(int crlf = crlf_style::dos);
    // Drops all lines and the history; the buffer is uninitialised (0 lines)
    // until it is initialised or loaded again.
    void FreeAll();
    bool IsInitialized() const { return initialized_; }

    // Fills the buffer from the bytes of a document file: the line-end style
    // is detected from the first 32768 bytes unless given, a NUL cuts its
    // line, the last line is what follows the last line end (maybe empty).
    bool LoadFromText(std::string_view bytes, int crlf = crlf_style::automatic);
    // The bytes of a document file: lines joined by the style's sequence
    // (automatic: the buffer's own), none after the last line.
    std::string GetWholeText(int crlf = crlf_style::automatic) const;
    static int DetectCrlfStyle(std::string_view first_block);
    static const char* LineEndSequence(int crlf);

    int GetLineCount() const { return static_cast<int>(lines_.size()); }
    // Out-of-range lines give 0 and an empty text.
    int GetLineLength(int line) const;
    const char* GetLineChars(int line) const;
    const std::vector<std::string>& GetLines() const { return lines_; }
    // The text of a range, lines joined by eol (nullptr: the buffer's style).
    std::string GetText(int start_line, int start_char, int end_line, int end_char, const char* eol = nullptr) const;

    int GetCRLFMode() const { return crlf_; }
    void SetCRLFMode(int crlf);
    bool GetReadOnly() const { return read_only_; }
    void SetReadOnly(bool read_only = true) { read_only_ = read_only; }

    // Inserts text at (line, pos); "\r\n" and "\n" inside it split lines. The
    // end of the inserted text comes back in end_line, end_char. A position
    // past the end of its line is taken as the line's end. Fails (changing
    // nothing) for a line out of range, a read-only or uninitialised buffer.
    bool InsertText(int line, int pos, std::string_view text, int& end_line, int& end_char,
                    int action = text_action::unknown);
    bool InsertText(int line, int pos, std::string_view text, int action = text_action::unknown);
    // Deletes from (start_line, start_char) to (end_line, end_char), line ends
    // included. An end past the last line is the end of the buffer; from the
    // start of the last line (not the first) that removes the line together
    // with the line end before it. Fails for a start line out of range or an
    // end before the start.
    bool DeleteText(int start_line, int start_char, int end_line, int end_char, int action = text_action::unknown);

    // Changes between BeginUndoGroup and FlushUndoGroup are one undo step;
    // with merge they join the previous step. Nested groups join the
    // outermost. A change outside a group is a step of its own.
    void BeginUndoGroup(bool merge = false);
    void FlushUndoGroup();
    bool CanUndo() const;
    bool CanRedo() const;
    // Undo or redo one step; the caret position for it comes back when asked.
    bool Undo(int* line = nullptr, int* ch = nullptr);
    bool Redo(int* line = nullptr, int* ch = nullptr);
    // Action code of the step Undo (Redo) would take back (do again); -1 none.
    int GetUndoAction() const;
    int GetRedoAction() const;
    // Oldest steps are dropped beyond this many (1024 by default).
    void SetUndoLimit(int steps);

    // The modified flag. An owner that keeps the flag itself (the document)
    // overrides both; every change, undo, redo and load goes through them.
    virtual void SetModified(bool modified = true);
    virtual bool IsModified() const { return modified_; }
    // After a successful save: not modified, and undoing back to here later
    // makes the text unmodified again.
    void MarkSaved();

    int AddChangeListener(ChangeListener listener);
    void RemoveChangeListener(int id);

private:
    struct Record {
        bool insert = true;
        int action = 0;
        int start_line = 0, start_char = 0, end_line = 0, end_char = 0;
        std::vector<std::string> lines;   // the text, split at its line ends
    };
    using Step = std::vector<Record>;

    void insert_lines(int line, int pos, const std::vector<std::string>& pieces, int& end_line, int& end_char);
    std::vector<std::string> remove_range(int sl, int sc, int el, int ec);
    void add_record(Record record);
    void notify(Change::Kind kind, int sl, int sc, int el, int ec);
    void clear_history();

    std::vector<std::string> lines_;
    int crlf_ = crlf_style::dos;
    bool initialized_ = false;
    bool read_only_ = false;
    bool modified_ = false;

    std::vector<Step> history_;
    std::size_t position_ = 0;   // steps applied
    long saved_position_ = 0;    // -1: the saved text is no longer reachable
    int undo_limit_ = 1024;
    int group_depth_ = 0;
    bool group_merge_ = false;
    bool group_has_step_ = false;

    std::vector<std::pair<int, ChangeListener>> listeners_;
    int next_listener_ = 1;
};
