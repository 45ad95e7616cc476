/*
 * Edits the syllables in lyrics_store and writes the changed line back to the script. The syllable
 * edits share one order: check the arguments, copy the old line, take back words beyond the last
 * note, grow the line to the note, change it, and call write_line. If the script cannot be
 * written, the copy is put back, so store and script stay in step. Script positions come from
 * LocateScriptToken, which leaves its result in the shared found_line_index.
 */
#include "editing/lyrics_edit.h"

#include <algorithm>

#include "editing/edit_ops.h"
#include "notation/line_writers.h"
#include "notation/score.h"
#include "notation/script_lines.h"
#include "notation/text_measure.h"
#include "platform/gbk.h"

namespace {

bool alone_sign(char c) { return c == '*' || c == '_' || c == '|' || c == '-'; }

// Reads one word from i (not at a space or a lone sign); i ends after it.
std::string read_word(std::string_view text, std::size_t& i)
{
    std::string word;
    bool holds_character = false;   // a double-byte character that counts
    bool joined = false;            // a "~" joins the next character
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '*' || c == '_' || c == '|')
            break;
        // Reached after at least one other character, as split_syllables handles a leading "-"
        // itself. "ab-cd" becomes "ab^" and "cd".
        if (c == '-') {
            word += '^';
            ++i;
            break;
        }
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
            word += '-';
            i += 2;
            joined = false;
            continue;
        }
        if (c == '~') {
            joined = true;
            ++i;
            continue;
        }
        // The cast matters where char is signed, since a lead byte would otherwise be negative.
        if (lorv::gbk_is_lead(static_cast<unsigned char>(c))) {
            if (i + 1 >= text.size()) {
                ++i;   // a lead byte without its second byte is dropped
                break;
            }
            int size = 0;
            const int mark = classify_break_char(text, i, size);
            const bool punctuation = size == 2;
            const bool opening = punctuation && is_opening_mark(mark);
            // A second character ends the word, and so does an opening mark, which then goes with
            // the character after it. Closing punctuation stays with the character before it.
            if ((!punctuation || opening) && holds_character && !joined)
                break;
            word.append(text.substr(i, 2));
            if (!opening)
                holds_character = true;
            joined = false;
            i += 2;
            continue;
        }
        // Single-byte text after a Chinese character starts a new word unless it is punctuation or
        // joined by "~". Text before the character stays with it, as in a verse number.
        if (holds_character && !joined) {
            int size = 0;
            classify_break_char(text, i, size);
            if (size != 1)
                break;   // only punctuation follows a Chinese character
        }
        word += c;
        joined = false;
        ++i;
    }
    return word;
}

// lyrics_store can be shorter than voice_count, so both are checked.
bool valid_voice(int voice)
{
    return voice >= 0 && voice < voice_count && static_cast<std::size_t>(voice) < lyrics_store.size();
}

bool holds_note(int voice, int column)
{
    return column >= 0 && column < voice_table[voice].symbol_count &&
        column < static_cast<int>(voice_symbols[voice].size()) && voice_symbols[voice][column].type == NOTE;
}

bool line_exists(int voice, int line) { return line >= 0 && line < static_cast<int>(lyrics_store[voice].size()); }

int note_number(int voice, int column) { return count_notes_in_range(voice_symbols[voice], 0, column); }

// An engine run keeps one syllable per note, but the script's last lyric line
// may hold words past the last note (an insert pushed them there). Before an
// edit they come back into the verse, so that the rewrite keeps them.
void take_back_overflow(int voice, int line)
{
    const std::vector<SymbolRecord>& syms = voice_symbols[voice];
    const int count = std::min<int>(voice_table[voice].symbol_count, static_cast<int>(syms.size()));
    std::vector<int> notes;
    for (int c = 0; c < count; ++c)
        if (syms[c].type == NOTE)
            notes.push_back(c);
    std::vector<std::string>& syllables = lyrics_store[voice][line];
    // Adding the script's words again would double them, so one non-empty syllable past the notes
    // is enough to stop.
    for (std::size_t o = notes.size(); o < syllables.size(); ++o)
        if (!syllables[o].empty())
            return;   // held already: the script's words past the notes are these
    if (notes.empty() || !LocateScriptToken(voice, notes.back()))
        return;
    // Kept in a local because the later calls of LocateScriptToken overwrite found_line_index.
    const int m = found_line_index;
    const int target = FindLyricLine(voice, m + 1, line);
    if (target < 0)
        return;
    std::string text;
    for (const ScriptToken& t : ScriptLineList[target].tokens)
        text += t.text;
    if (text.size() < 2 || (text[0] != 'w' && text[0] != 'W') || text[1] != ':')
        return;
    // Without a "%", find returns npos, the largest value, and min keeps the full length.
    text.resize(std::min(text.size(), text.find('%')));   // a comment holds no words
    // Where the line's words start: its first note, after the symbols before
    // it on the same line (a "|" looks for bar lines from there).
    std::size_t k = notes.size() - 1;
    while (k > 0 && LocateScriptToken(voice, notes[k - 1]) && found_line_index == m)
        --k;
    int first = notes[k];
    while (first > 0 && syms[first - 1].type != NOTE && LocateScriptToken(voice, first - 1) && found_line_index == m)
        --first;
    const std::vector<std::string> tokens = split_syllables(std::string_view(text).substr(2));
    // Replays how the words fall on the symbols: "|" moves to the next bar line, any other word to
    // the next note. With three notes and the words a b c d, the search for d runs off the end, so
    // t stops at 3 and d is the overflow.
    int s = first - 1;
    std::size_t t = 0;
    for (; t < tokens.size(); ++t) {
        ++s;
        const int wanted = tokens[t] == "|" ? BAR : NOTE;
        while (s < count && syms[s].type != wanted)
            ++s;
        if (s >= count)
            break;
    }
    if (t >= tokens.size())
        return;
    // The resize puts the first overflow word at index notes.size(), directly after the last
    // note's syllable. Anything it cuts off is empty, as checked above.
    syllables.resize(notes.size());
    syllables.insert(syllables.end(), tokens.begin() + static_cast<std::ptrdiff_t>(t), tokens.end());
}

// Writes the line back in one undo group; on failure the old syllables return.
bool write_line(int voice, int line, const std::vector<std::string>& old)
{
    BeginScriptUndoGroup();
    const bool done = WriteLyricLine(voice, line);
    EndScriptUndoGroup();
    // old was copied before take_back_overflow ran, so this also removes the words that were taken
    // back.
    if (!done)
        lyrics_store[voice][line] = old;
    return done;
}

}   // namespace

std::vector<std::string> split_syllables(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const char c = text[i];
        if (alone_sign(c)) {
            out.emplace_back(c == '*' ? " " : c == '-' ? "^" : std::string(1, c));
            ++i;
            continue;
        }
        // i is not at a space or a lone sign here, so read_word moves it forward and the loop
        // ends.
        std::string word = read_word(text, i);
        // A lone "~" or a cut-off lead byte gives an empty word, which must not use up a note.
        if (!word.empty())
            out.push_back(std::move(word));
    }
    return out;
}

int AddLyricLine(int voice)
{
    if (!valid_voice(voice) || voice_table[voice].style == STYLE_TAB)
        return 0;
    const int notes = count_notes_in_range(voice_symbols[voice], 0, voice_table[voice].symbol_count);
    const int old_count = voice_table[voice].verse_count;
    // Store and verse_count grow before the script is written; if that fails, both go back to
    // their old state.
    lyrics_store[voice].emplace_back(static_cast<std::size_t>(notes));
    ++voice_table[voice].verse_count;
    BeginScriptUndoGroup();
    const bool done = AddLyricLines(voice);
    EndScriptUndoGroup();
    if (!done) {
        lyrics_store[voice].pop_back();
        voice_table[voice].verse_count = old_count;
        return 0;
    }
    return 1;
}

int SetSyllables(int column, int line, int voice, std::string_view text)
{
    if (!valid_voice(voice) || !holds_note(voice, column) || !line_exists(voice, line))
        return -1;
    std::vector<std::string>& syllables = lyrics_store[voice][line];
    const std::vector<std::string> old = syllables;
    take_back_overflow(voice, line);
    const std::size_t n = static_cast<std::size_t>(note_number(voice, column));
    // Gives the note a syllable of its own, so that position n exists even in a short verse.
    if (syllables.size() < n + 1)
        syllables.resize(n + 1);
    const std::vector<std::string> typed = split_syllables(text);
    // With a b c d on four notes, "x y" typed at note 1 gives a x y b c d, and c and d now lie
    // past the last note.
    syllables.insert(syllables.begin() + static_cast<std::ptrdiff_t>(n), typed.begin(), typed.end());
    return write_line(voice, line, old) ? column : -1;
}

int InsertEmptySyllable(int column, int line, int voice)
{
    if (!valid_voice(voice) || !holds_note(voice, column) || !line_exists(voice, line))
        return -1;
    std::vector<std::string>& syllables = lyrics_store[voice][line];
    const std::vector<std::string> old = syllables;
    take_back_overflow(voice, line);
    const std::size_t n = static_cast<std::size_t>(note_number(voice, column));
    if (syllables.size() < n + 1)
        syllables.resize(n + 1);
    syllables.insert(syllables.begin() + static_cast<std::ptrdiff_t>(n), std::string());
    if (!write_line(voice, line, old))
        return -1;
    // The next note is returned so that the caller can move on; on the last note the column stays.
    const int next = NextNote(column, voice);
    return next >= 0 ? next : column;
}

// column need not hold a NOTE: at a bar line the syllable of the next note is removed.
int DeleteSyllable(int column, int line, int voice)
{
    if (!valid_voice(voice) || column < 0 || column >= voice_table[voice].symbol_count || !line_exists(voice, line))
        return -1;
    std::vector<std::string>& syllables = lyrics_store[voice][line];
    const std::vector<std::string> old = syllables;
    // Needed for words past the end: with a b c on three notes and d beyond them, deleting b gives
    // a c d, and d gets a note again.
    take_back_overflow(voice, line);
    const std::size_t n = static_cast<std::size_t>(note_number(voice, column));
    // erase needs an existing element, so a short verse is filled up to the note first.
    if (syllables.size() < n + 1)
        syllables.resize(n + 1);
    syllables.erase(syllables.begin() + static_cast<std::ptrdiff_t>(n));
    return write_line(voice, line, old) ? column : -1;
}

int DeleteSyllableBefore(int column, int line, int voice)
{
    if (!valid_voice(voice) || !holds_note(voice, column))
        return -1;
    const int previous = PrevNote(column, voice);
    if (previous < 0 || !holds_note(voice, previous))
        return -1;
    // DeleteSyllable checks the line. The earlier note's column is returned so that the caller can
    // step back to it.
    return DeleteSyllable(previous, line, voice) < 0 ? -1 : previous;
}
