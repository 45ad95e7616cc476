/*
 * Copies the selected notes, rests and bar lines of a voice to the clipboard as a byte stream and
 * inserts such a stream at the caret. Copying goes from the selection through encode_symbols into
 * a private clipboard format; pasting goes back through decode_symbols, which checks the whole
 * stream before the score is touched. The stream has no field tags, so write_symbol and
 * read_symbol must handle the same fields in the same order, and a change to one needs the same
 * change in the other. Edits to the score run inside an undo group.
 */
#include "editing/symbol_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <algorithm>
#include <bit>
#include <cstring>

#include "editing/edit_ops.h"
#include "engine/edit_state.h"

namespace {

// The same test serves both directions: other types are left out on writing, and a stream that
// holds one is refused on reading.
bool copied_type(int type) { return type == NOTE || type == REST || type == BAR; }

// ---- Writing ----------------------------------------------------------------------
class StreamWriter {
public:
    explicit StreamWriter(std::string& out) : out_(out) {}
    void word(std::int32_t v)
    {
        // Lowest byte first, whatever the machine's own order: 258 goes out as 2, 1, 0, 0.
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            out_.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
    }
    void raw(float f) { word(std::bit_cast<std::int32_t>(f)); }
    void text(const char* field, int capacity)
    {
        // The length goes first and no terminator is stored. strnlen stops at capacity - 1, so a
        // field without a terminator is not read past its end.
        const int n = static_cast<int>(strnlen(field, static_cast<std::size_t>(capacity - 1)));
        word(n);
        out_.append(field, static_cast<std::size_t>(n));
    }

private:
    std::string& out_;
};

// The two "-" tie counts travel in the reserved word: ties in its low half,
// tie ends in its high half.
std::int32_t pack_ties(const SymbolRecord& s)
{
    // Both counts are cut to 16 bits: one start and two ends give 0x00020001, which read_symbol
    // splits the same way.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(s.tie_starts) & 0xffff) |
                                     ((static_cast<std::uint32_t>(s.tie_ends) & 0xffff) << 16));
}

void write_symbol(StreamWriter& w, const SymbolRecord& s)
{
    w.word(s.type);
    // The stored count is held to the heads that exist, and a negative head_count writes 0, so the
    // count agrees with the loop that follows.
    const int n = std::min<int>(s.head_count, static_cast<int>(s.heads.size()));
    w.word(std::max(n, 0));
    for (int h = 0; h < n; ++h) {
        const NoteHead& head = s.heads[h];
        w.word(head.pitch);
        w.word(head.length);
        w.word(head.accidental);
        w.word(head.slur_start);
        w.word(head.slur_end);
        w.word(head.tie);
        w.word(head.tied_from);
        w.raw(head.x_offset);
        w.raw(head.shift);
        w.word(head.mark_count);
        for (int m : head.marks)
            w.word(m);
    }
    w.word(s.length);
    w.word(pack_ties(s));
    w.word(s.beam_start);
    w.word(s.beam_end);
    w.word(s.slur_starts);
    w.word(s.slur_ends);
    w.word(s.hairpin_start);
    w.word(s.hairpin_end);
    w.word(s.clef_offset);
    w.raw(s.x);
    w.raw(s.y);
    w.word(s.ymin);
    w.word(s.ymax);
    w.word(s.yavg);
    w.raw(s.ymin_f);
    w.raw(s.ymax_f);
    w.raw(s.layout_c);
    w.raw(s.layout_d);
    w.word(s.stem);
    w.word(s.flags);
    w.word(s.dots);
    w.word(s.head_kind);
    w.word(s.line_end);
    const GraceNotes& g = s.grace;
    const int graces =
        std::max(0, std::min<int>(g.count, static_cast<int>(std::min(g.pitches.size(), g.accidentals.size()))));
    w.word(graces);
    // graces is bounded by the shorter of pitches and accidentals: a count of 3 with 2 accidentals
    // writes 2 notes. A missing tie is written as 0, so that three words follow for each note.
    for (int i = 0; i < graces; ++i) {
        w.word(g.pitches[i]);
        w.word(g.accidentals[i]);
        w.word(i < static_cast<int>(g.ties.size()) ? g.ties[i] : 0);
    }
    const SymbolDecorations& d = s.decorations;
    w.raw(d.extent);
    const int codes = std::max(0, std::min<int>(d.count, static_cast<int>(d.codes.size())));
    w.word(codes);
    for (int i = 0; i < codes; ++i)
        w.word(d.codes[i]);
    w.raw(s.stem_x);
    w.raw(s.stem_end);
    w.word(s.value_a);
    w.word(s.value_b);
    w.word(s.value_c);
    w.word(s.value_d);
    w.word(s.layout_e);
    w.word(s.hidden);
    for (float f : {s.left_width, s.right_width, s.pl, s.pr, s.xl, s.xr})
        w.raw(f);
    w.word(s.tuplet_p);
    w.word(s.tuplet_q);
    w.word(s.tuplet_r);
    w.raw(s.gchord_base);
    w.text(s.text, symbol_text_capacity);
    w.word(s.text_kind);
    w.raw(s.finger_text_top);
    w.text(s.text2, symbol_text2_capacity);
    w.word(s.xpos_index);
    w.raw(s.time);
}

// ---- Reading ----------------------------------------------------------------------
class StreamReader {
public:
    explicit StreamReader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool at_end() const { return pos_ == bytes_.size(); }
    // After the first failure each further word is 0 and ok() stays false, so read_symbol can take
    // many fields in a row and check once. pos_ stays within the bytes, which keeps the
    // subtraction from wrapping.
    std::int32_t word()
    {
        if (!ok_ || bytes_.size() - pos_ < 4) {
            ok_ = false;
            return 0;
        }
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return static_cast<std::int32_t>(u);
    }
    // A word that must lie in lo..hi; else the stream is refused.
    int in_range(int lo, int hi)
    {
        const std::int32_t v = word();
        if (v < lo || v > hi)
            ok_ = false;
        return ok_ ? v : 0;
    }
    float raw() { return std::bit_cast<float>(word()); }
    // A text of up to capacity - 1 bytes kept; longer stored texts are cut.
    void text(char* field, int capacity)
    {
        const std::int32_t n = word();
        if (!ok_ || n < 0 || static_cast<std::size_t>(n) > bytes_.size() - pos_) {
            ok_ = false;
            return;
        }
        const std::size_t kept =
            std::min<std::size_t>(static_cast<std::size_t>(n), static_cast<std::size_t>(capacity - 1));
        std::memset(field, 0, static_cast<std::size_t>(capacity));
        std::memcpy(field, bytes_.data() + pos_, kept);
        // Moves past the whole stored text, not just the kept part, so that the next field is read
        // from its right place: 40 stored bytes for a field of 32 keep 31 and advance 40.
        pos_ += static_cast<std::size_t>(n);
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Bounds on values the writers turn into text, so that foreign data cannot
// make them write without end.
constexpr int longest_length = whole_length * 64;
constexpr int most_slurs = 16;
constexpr int pitch_low = -200, pitch_high = 400;

bool read_symbol(StreamReader& r, SymbolRecord& s)
{
    // Members that do not travel keep the template's values.
    s = symbol_template;
    s.type = r.word();
    if (!copied_type(s.type))
        return false;
    const int n = r.in_range(0, clipboard_max_heads);
    // Notes and rests have heads, bar lines none.
    if (!r.ok() || (s.type == BAR) != (n == 0))
        return false;
    s.heads.assign(static_cast<std::size_t>(n), NoteHead{});
    s.head_count = n;
    for (NoteHead& head : s.heads) {
        head.pitch = r.in_range(pitch_low, pitch_high);
        head.length = r.in_range(0, longest_length);
        head.accidental = r.in_range(0, 255);
        head.slur_start = r.in_range(0, most_slurs);
        head.slur_end = r.in_range(0, most_slurs);
        head.tie = r.in_range(0, 4);
        head.tied_from = r.in_range(0, 4);
        head.x_offset = r.raw();
        head.shift = r.raw();
        head.mark_count = r.in_range(0, 3);
        for (int& m : head.marks)
            m = r.in_range(0, 1000);
    }
    s.length = r.in_range(0, longest_length);
    const std::uint32_t ties = static_cast<std::uint32_t>(r.word());
    s.tie_starts = static_cast<int>(ties & 0xffff);
    s.tie_ends = static_cast<int>(ties >> 16);
    s.beam_start = r.in_range(0, 1);
    s.beam_end = r.in_range(0, 1);
    s.slur_starts = r.in_range(0, most_slurs);
    s.slur_ends = r.in_range(0, most_slurs);
    // Ties are counted among the slurs, so more ties than slurs is a contradiction: 2 tie starts
    // with 1 slur start are refused.
    if (s.tie_starts > s.slur_starts || s.tie_ends > s.slur_ends)
        return false;
    s.hairpin_start = r.in_range(0, 4);
    s.hairpin_end = r.in_range(0, 4);
    s.clef_offset = r.word();
    s.x = r.raw();
    s.y = r.raw();
    s.ymin = r.word();
    s.ymax = r.word();
    s.yavg = r.word();
    s.ymin_f = r.raw();
    s.ymax_f = r.raw();
    s.layout_c = r.raw();
    s.layout_d = r.raw();
    s.stem = r.word();
    s.flags = r.word();
    s.dots = r.in_range(0, 8);
    s.head_kind = r.word();
    s.line_end = r.in_range(0, 1);
    const int g = r.in_range(0, max_grace_notes);
    // Checked before the count sizes the vectors below.
    if (!r.ok())
        return false;
    s.grace.count = g;
    // The style does not travel; a pasted group is the plain "{...}" form.
    s.grace.style = g > 0 ? 1 : symbol_template.grace.style;
    s.grace.pitches.resize(static_cast<std::size_t>(g));
    s.grace.accidentals.resize(static_cast<std::size_t>(g));
    s.grace.ties.resize(static_cast<std::size_t>(g));
    for (int i = 0; i < g; ++i) {
        s.grace.pitches[i] = r.in_range(pitch_low, pitch_high);
        s.grace.accidentals[i] = r.in_range(0, 255);
        s.grace.ties[i] = r.in_range(0, 4);
    }
    s.decorations.extent = r.raw();
    const int d = r.in_range(0, max_decorations);
    if (!r.ok())
        return false;
    s.decorations.count = d;
    s.decorations.codes.resize(static_cast<std::size_t>(d));
    // Decoration texts do not travel: free-text decorations arrive empty.
    s.decorations.texts.assign(static_cast<std::size_t>(d), std::string());
    for (int& code : s.decorations.codes)
        code = r.in_range(0, 1000);
    s.stem_x = r.raw();
    s.stem_end = r.raw();
    s.value_a = r.word();
    s.value_b = r.word();
    s.value_c = r.word();
    s.value_d = r.word();
    // For a bar line value_a must lie in 0..bar_kind_count - 1 and value_b in 0..99; notes and
    // rests may hold other values here.
    if (s.type == BAR && (s.value_a < 0 || s.value_a >= bar_kind_count || s.value_b < 0 || s.value_b > 99))
        return false;
    s.layout_e = r.word();
    s.hidden = r.in_range(0, 1);
    for (float* f : {&s.left_width, &s.right_width, &s.pl, &s.pr, &s.xl, &s.xr})
        *f = r.raw();
    s.tuplet_p = r.in_range(0, 99);
    s.tuplet_q = r.in_range(0, 99);
    s.tuplet_r = r.in_range(0, 99);
    s.gchord_base = r.raw();
    r.text(s.text, symbol_text_capacity);
    s.text_kind = r.word();
    s.finger_text_top = r.raw();
    r.text(s.text2, symbol_text2_capacity);
    s.xpos_index = r.word();
    s.time = r.raw();
    return r.ok();
}

}   // namespace

std::string encode_symbols(int style, const std::vector<SymbolRecord>& symbols)
{
    std::string out;
    StreamWriter w(out);
    w.word(style);
    // The count must match the loop below, which skips the same types: a note, a symbol of another
    // type and a bar give 2.
    w.word(static_cast<std::int32_t>(
        std::count_if(symbols.begin(), symbols.end(), [](const SymbolRecord& s) { return copied_type(s.type); })));
    for (const SymbolRecord& s : symbols)
        if (copied_type(s.type))
            write_symbol(w, s);
    return out;
}

bool decode_symbols(std::string_view bytes, DecodedSymbols& out)
{
    StreamReader r(bytes);
    // Read into a local, so out changes only when the stream has been accepted to its last byte.
    DecodedSymbols read;
    read.style = r.in_range(STYLE_STAFF, STYLE_TAB);
    const int k = r.in_range(0, max_symbols);
    if (!r.ok())
        return false;
    // Every entry takes at least 200 bytes (a bar line): a count beyond what
    // the stream can hold is refused before anything is reserved.
    if (static_cast<std::size_t>(k) > bytes.size() / 200)
        return false;
    read.symbols.resize(static_cast<std::size_t>(k));
    for (SymbolRecord& s : read.symbols)
        if (!read_symbol(r, s))
            return false;
    if (!r.ok() || !r.at_end())
        return false;
    out = std::move(read);
    return true;
}

std::string copy_selection_bytes()
{
    if (!HasRangeSelection())
        return {};
    const int voice = CaretVoice();
    if (voice < 0)
        return {};
    const int offset = DisplayOffset(EditState.EditRow);
    const std::vector<SymbolRecord>& sym = voice_symbols[voice];
    const int count = std::min(voice_table[voice].symbol_count, static_cast<int>(sym.size()));
    const int s = std::max(EditState.SelStart - offset, 0);
    // Selection positions include the row's display offset, and SelEnd is one past the last
    // symbol. With offset 2, SelStart 5 and SelEnd 8 give s = 3 and e = 5, three symbols.
    const int e = std::min(EditState.SelEnd - offset - 1, count - 1);
    std::vector<SymbolRecord> chosen;
    for (int i = s; i <= e; ++i)
        chosen.push_back(sym[i]);
    return encode_symbols(voice_table[voice].style, chosen);
}

// Returns 1 when the symbols were inserted, 0 when the paste was turned down before any edit, and
// -1 when deleting or inserting failed.
int paste_symbol_bytes(std::string_view bytes)
{
    DecodedSymbols data;
    if (!decode_symbols(bytes, data) || data.symbols.empty())
        return 0;
    const int voice = CaretVoice();
    if (voice < 0 || data.style != voice_table[voice].style)
        return 0;
    const int k = static_cast<int>(data.symbols.size());
    const int offset = DisplayOffset(EditState.EditRow);
    const int removed = HasRangeSelection() ? EditState.SelEnd - EditState.SelStart : 0;
    // The symbols about to be replaced are taken off first, so a paste over a selection may fit
    // where a plain insertion would not.
    if (voice_table[voice].symbol_count - removed + k >= max_symbols)
        return 0;
    const EditStateRecord before = EditState;
    // Deleting and inserting share one undo group, which is closed on the failure paths too.
    BeginScriptUndoGroup();
    if (DeleteSelection() < 0) {
        EndScriptUndoGroup();
        EditState = before;   // nothing was deleted
        return -1;
    }
    // CaretIndex is read after the deletion, which leaves the caret where the removed selection
    // began; the offset turns it into an index in the voice.
    const int inserted = InsertRun(voice, EditState.CaretIndex - offset, data.symbols, 0, k - 1);
    EndScriptUndoGroup();
    if (inserted < 0)
        return -1;   // the selection is gone, the caret stands at its start
    // The caret moves behind the pasted run and the selection collapses there: from 5 with 3
    // symbols, the caret, the anchors and both ends become 8.
    EditState.CaretIndex += k;
    EditState.CaretHead = -1;
    EditState.CaretAnchor = EditState.SelAnchor = EditState.SelActive = EditState.CaretIndex;
    EditState.SelStart = EditState.SelEnd = EditState.CaretIndex;
    return 1;
}

// When a hook is set it gets the message and no box opens to wait for an answer. It is returned by
// reference so that callers can set or clear it.
std::function<void(const char*)>& clipboard_message_hook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

namespace {

void clipboard_message(const char* text)
{
    if (clipboard_message_hook())
        clipboard_message_hook()(text);
    else
        QMessageBox::warning(QApplication::activeWindow(), QString(), QString::fromLatin1(text));
}

QClipboard* clipboard()
{
    // Without a QApplication there is no clipboard to ask and the result is null; callers check
    // for it.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}   // namespace

int CopySymbols(bool cut)
{
    const std::string bytes = copy_selection_bytes();
    if (bytes.empty())
        return 0;
    QClipboard* board = clipboard();
    if (!board) {
        clipboard_message("Failed to open Clipboard!");
        return 0;
    }
    // The clipboard takes ownership in setMimeData, so data is not deleted here.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(symbol_clipboard_mime),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    board->setMimeData(data);
    // The score is cut after the bytes were handed to the clipboard; a missing clipboard returns
    // earlier and leaves the selection in place.
    if (cut) {
        BeginScriptUndoGroup();
        DeleteSelection();
        EndScriptUndoGroup();
    }
    return 1;
}

bool ClipboardHasSymbols()
{
    // Looks at the format alone; PasteSymbols may still refuse the contents.
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    return data && data->hasFormat(QString::fromLatin1(symbol_clipboard_mime));
}

int PasteSymbols()
{
    QClipboard* board = clipboard();
    if (!board) {
        clipboard_message("Failed to open Clipboard!");
        return 0;
    }
    const QMimeData* data = board->mimeData();
    if (!data || !data->hasFormat(QString::fromLatin1(symbol_clipboard_mime))) {
        clipboard_message("Failed to get Clipboard data!");
        return 0;
    }
    // The mime data belongs to the clipboard. The byte array must outlive the call below, which
    // gets a view into it.
    const QByteArray bytes = data->data(QString::fromLatin1(symbol_clipboard_mime));
    return paste_symbol_bytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
