// The numbered-notation beat split of jianpu voices.
#include "render/jianpu_prepare.h"

#include <algorithm>
#include <cstddef>

#include "notation/score.h"

namespace {

constexpr int beat = quarter_length;
constexpr int code_close_paren = 14;
// A length of a few hundred beats is no music; the pieces of one symbol are
// bounded so that a stray length cannot fill memory.
constexpr int max_pieces_per_symbol = 256;

void set_lengths(SymbolRecord& s, int length)
{
    s.length = length;
    for (NoteHead& h : s.heads)
        h.length = length;
}

// A copy of s inserted after position i; returns the new count.
int insert_after(std::vector<SymbolRecord>& symbols, int i, int count, const SymbolRecord& piece)
{
    symbols.insert(symbols.begin() + i + 1, piece);
    return count + 1;
}

// The first ")" of the symbol, taken off together with its parallel text.
bool take_close_paren(SymbolRecord& s)
{
    SymbolDecorations& d = s.decorations;
    const int count = std::clamp(d.count, 0, static_cast<int>(d.codes.size()));
    for (int k = 0; k < count; ++k) {
        if (d.codes[k] != code_close_paren)
            continue;
        d.codes.erase(d.codes.begin() + k);
        if (k < static_cast<int>(d.texts.size()))
            d.texts.erase(d.texts.begin() + k);
        d.count = count - 1;
        return true;
    }
    return false;
}

void give_close_paren(SymbolRecord& s)
{
    SymbolDecorations& d = s.decorations;
    d.codes.assign(1, code_close_paren);
    d.texts.assign(1, std::string());
    d.count = 1;
}

void clear_decorations(SymbolRecord& s)
{
    s.decorations.codes.clear();
    s.decorations.texts.clear();
    s.decorations.count = 0;
}

// Marks that belong to where a symbol starts stay on its first piece; the
// pieces after it carry none of them.
void clear_start_marks(SymbolRecord& s)
{
    s.slur_starts = 0;
    s.slur_ends = 0;
    s.hairpin_start = 0;
    s.hairpin_end = 0;
    s.tuplet_p = s.tuplet_q = s.tuplet_r = 0;
    s.grace = GraceNotes();
    for (NoteHead& h : s.heads) {
        h.slur_start = 0;
        h.slur_end = 0;
    }
}

// Dots of a length as the note-head rule gives them (0 when it gives none).
int dots_of(int length)
{
    int base = 384;
    for (int b : {384, 192, 96, 48, 24, 12, 6, 3})
        if (length >= b) {
            base = b;
            break;
        }
    if (2 * length == 3 * base)
        return 1;
    if (4 * length == 7 * base)
        return 2;
    if (8 * length == 15 * base)
        return 3;
    return 0;
}

// A piece shorter than a 64th still draws a 64th's flags.
int flags_of(int length) { return length < 3 ? 4 : note_flag_count(length); }

// First pass: dotted long values become plain beat multiples, and what a
// double dot adds beyond them a tail piece of its own.
int split_dotted(std::vector<SymbolRecord>& symbols, int i, int count)
{
    SymbolRecord& s = symbols[i];
    if ((s.type != NOTE && s.type != REST) || s.hidden || s.dots < 1)
        return count;
    const int length = s.length;
    int whole = 0;
    if (length >= 144 && length <= 191)
        whole = 144;
    else if (length >= 216 && length <= 287)
        whole = 144;
    else if (length >= 288 && length <= 383)
        whole = 288;
    else
        return count;
    SymbolRecord tail = s;
    set_lengths(s, whole);
    s.dots = 0;
    const int rest_of_note = length - whole;
    if (rest_of_note <= 0)
        return count;
    // The tail keeps the note's time whole (a double-dotted half is three
    // beats and an eighth), shows the digit again, and is no note of the
    // script: lyric syllables and every note count skip it.
    set_lengths(tail, rest_of_note);
    tail.dots = dots_of(rest_of_note);
    tail.flags = flags_of(rest_of_note);
    tail.head_kind = 1;
    tail.beam_start = 1;
    tail.beam_end = 1;
    tail.voice = -1;
    tail.beat_piece = 1;
    if (tail.type == NOTE) {
        tail.type = JIANPU_CONTINUATION;
        tail.value_a = jianpu_digit_tail;
    }
    tail.text[0] = '\0';
    clear_decorations(tail);
    clear_start_marks(tail);
    // A tie leaves from the end of the note.
    for (std::size_t h = 0; h < tail.heads.size(); ++h) {
        tail.heads[h].accidental = 0;
        tail.heads[h].tied_from = 0;
        if (h < s.heads.size())
            s.heads[h].tie = 0;
    }
    if (take_close_paren(s))
        give_close_paren(tail);
    tail.hairpin_end = s.hairpin_end;
    s.hairpin_end = 0;
    // The script line ends after the last piece, not between the pieces.
    s.line_end = 0;
    return insert_after(symbols, i, count, tail);
}

// Second pass: a rest of two beats or more becomes quarter rests, a note its
// digit and continuation beats. Returns the new count; pieces is the number
// of symbols inserted after i.
int split_beats(std::vector<SymbolRecord>& symbols, int i, int count, int& pieces)
{
    pieces = 0;
    SymbolRecord& s = symbols[i];
    if (s.hidden || s.length < 2 * beat)
        return count;
    const bool rest = s.type == REST;
    if (!rest && !(s.type == NOTE && s.dots == 0))
        return count;

    const int n = std::min((s.length - beat) / beat, max_pieces_per_symbol);
    const bool paren = take_close_paren(s);
    const int hairpin_end = s.hairpin_end;
    s.hairpin_end = 0;
    const int line_end = s.line_end;
    s.line_end = 0;
    set_lengths(s, beat);
    SymbolRecord piece;
    if (rest) {
        s.head_kind = 1;
        s.flags = 0;
        s.dots = 0;
        piece = s;
        clear_decorations(piece);
        clear_start_marks(piece);
        piece.text[0] = '\0';
    } else {
        piece = s;
        piece.type = JIANPU_CONTINUATION;
        piece.value_a = 0;
        piece.dots = 0;
        piece.head_kind = 1;
        piece.beam_start = 1;
        piece.beam_end = 1;
        piece.flags = 0;
        piece.voice = -1;
        piece.text[0] = '\0';
        clear_decorations(piece);
        clear_start_marks(piece);
    }
    piece.beat_piece = 1;
    if (n < 1) {
        symbols[i].line_end = line_end;
        return count;
    }
    for (int k = 0; k < n; ++k) {
        SymbolRecord p = piece;
        if (k == n - 1) {
            if (paren)
                give_close_paren(p);
            p.hairpin_end = hairpin_end;
            p.line_end = line_end;
        }
        count = insert_after(symbols, i + k, count, p);
    }
    pieces = n;
    return count;
}

}   // namespace

int split_jianpu_symbols(std::vector<SymbolRecord>& symbols, int count)
{
    count = std::clamp(count, 0, static_cast<int>(symbols.size()));
    for (int i = 0; i < count; ++i) {
        const int before = count;
        count = split_dotted(symbols, i, count);
        i += count - before;   // the inserted copy is not visited again
    }
    for (int i = 0; i < count; ++i) {
        int pieces = 0;
        count = split_beats(symbols, i, count, pieces);
        i += pieces;
    }
    return count;
}

void split_jianpu_beats()
{
    if (voice_symbols.size() < static_cast<std::size_t>(voice_capacity))
        return;
    for (int v = 0; v < voice_count && v < voice_capacity; ++v) {
        VoiceRecord& voice = voice_table[v];
        if (voice.style != STYLE_JIANPU)
            continue;
        voice.symbol_count = split_jianpu_symbols(voice_symbols[v], voice.symbol_count);
    }
}

int count_script_notes_in_range(const std::vector<SymbolRecord>& symbols, int start, int end)
{
    const int size = static_cast<int>(symbols.size());
    start = std::max(start, 0);
    end = std::min(end, size);
    int n = 0;
    for (int i = start; i < end; ++i)
        if (is_script_note(symbols[i]))
            ++n;
    return n;
}
