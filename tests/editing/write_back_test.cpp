// Edits through the edit operations keep the script and the symbols in memory
// in agreement: a fresh engine run of the edited script gives the symbols in
// memory again, and one undo restores the script byte for byte.
//
// To add a case: append a row to edit_cases() with a script (tune() puts a
// header and V: lines before a body), the edit as a lambda that calls the edit operations (it
// returns whether they reported success; the harness runs it inside one undo
// group), the texts the edited script must hold and those it must not. Every
// row runs twice: as screen editing runs the engine (one line) and as the
// page view does (line ends kept).
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "editing/palette_insert.h"
#include "engine/edit_state.h"
#include "notation/music_line.h"
#include "notation/script_reader.h"
#include "platform/device_context_recording.h"
#include "render/score_layout.h"
#include "write_back_harness.h"

namespace {

std::string tune(const std::string& body, const std::string& voices = "")
{
    return "%LORV2\r\nX:1\r\nT:Test\r\nM:4/4\r\nL:1/8\r\nK:C\r\n" + voices + body;
}

// Column of the n-th symbol (from 0) of type in voice, -1 when none.
int nth(int voice, int type, int n = 0)
{
    // n is counted down only on a symbol of the right type, since && skips the decrement
    // otherwise. In "c2 z2 d2", nth(0, NOTE, 1) lowers n to 0 at column 0, passes the rest and
    // returns column 2.
    for (int c = 0; c < voice_table[voice].symbol_count; ++c)
        if (voice_symbols[voice][c].type == type && n-- == 0)
            return c;
    return -1;
}

// symbol_count includes the staff end that the harness appends, so the last written symbol sits
// two below the count. A voice holding only its staff end gives -1.
int last_column(int voice) { return voice_table[voice].symbol_count - 2; }

// WriteBackRange reports success as 1, so any other result makes the row fail.
bool write_all(int voice) { return WriteBackRange(voice, 0, last_column(voice)) == 1; }

// Pitches count scale steps: 16 is C, 20 is G, 23 is c and 30 is c'. Lengths are in units of 24
// for an eighth, so note(23, 48) is written "c2".
SymbolRecord note(int pitch, int length, int accidental = 0)
{
    SymbolRecord s = symbol_template;
    s.type = NOTE;
    AddOrUpdateHead(s, pitch, length, accidental);
    // The note is a beam group of its own, so inserting it between beamed notes splits their beam.
    // A row that wants it inside a beam must clear both flags.
    s.beam_start = s.beam_end = 1;
    identify_note_head(s, 0);
    return s;
}

// The table is built before any script is loaded. Columns must therefore be looked up inside the
// lambdas, where nth() and last_column() see the symbols of that row's script.
std::vector<EditCase> edit_cases()
{
    // "Unchanged" in the first rows means the symbols, not the bytes. The writer may use its own
    // spelling, so the letters before g in "JMHuvRTKkSg" are expected back as names such as
    // !SLIDE!!EMBAR!!HOLD!.
    std::vector<EditCase> cases;
    // ---- Every symbol kind written back as it is ----
    cases.push_back(
        {"staff symbols unchanged",
         tune("\"Am\"c ^d' _e, =f2 g/ a// b3/2 B,1/3 | [CEG]2 [C-E-]- [CE] | {g}A {@^a_b}B ~c .d !trill!e "
              "!fermata!f JMHuvRTKkSg | (3efg (3:2:3abc | (c d) e-e (f (g a)) | (<f g<) (>a b>) | z z2 @ X |\r\n"
              "\"Fine\"|] :| |: :: [|] [:] || [1 c :|2 d |3 e [| \r\n"
              "c>d e<f g>>a b<<c \\\\ d e [K:G bass] d e [M:3/4] f g a| %comment\r\n"
              "[K:F treble] c c' c'' C, C,, | (c2 d2) | [C(E-G] [C)E-G] |\r\n"),
         [](CCrystalTextBuffer&) { return write_all(0); },
         {"(<f g<)", "(>a b>)", "e-e", "[C-E-]-", "[C(E-G]", "@", "X", "!TRILL!", "!fermata!", "!SLIDE!!EMBAR!!HOLD!",
          "|2", "|3", "[1", "\\\\", "c'", "C,,"},
         {}});
    // The writer puts a blank after the tie between the two long notes, so "g2-g2" comes back as
    // "g2- g2".
    cases.push_back({"jianpu symbols unchanged",
                     tune("cde f | g2-g2 | (3cde [ce]2 | c>d z2 | \"C\"e/f/g/a/ |]\r\n", "V:1 style=jianpu\r\n"),
                     [](CCrystalTextBuffer&) { return write_all(0); },
                     {"g2- g2"},
                     {}});
    // Numbered notation splits long notes and rests into beat pieces for
    // display; a piece is written with the note it belongs to.
    const std::string split = tune("c4 z4 | d6 e2 | f2 g2 |\r\n", "V:1 style=jianpu\r\n");
    cases.push_back({"a note split into beats written back",
                     split,
                     [](CCrystalTextBuffer&) {
                         // Only the first piece is changed and only column 0 is written, yet the
                         // script must get the whole "^c4". The check of beat_piece makes the row
                         // fail if the note was not split at all, as it would then test nothing.
                         voice_symbols[0][0].heads[0].accidental = ACC_SHARP;
                         return voice_symbols[0][1].beat_piece == 1 && WriteBackRange(0, 0, 0) == 1;
                     },
                     {"^c4 z4"},
                     {}});
    // The deletion names the first piece of the rest. The other pieces must go with it, or the
    // symbols in memory would differ from a fresh run of "c4 | d6".
    cases.push_back({"a split rest deleted with its pieces",
                     split,
                     [](CCrystalTextBuffer&) { return DeleteSymbol(0, nth(0, REST)) >= 0; },
                     {"c4 | d6"},
                     {"z"}});
    // The reader takes the first script_line_limit bytes of a line; what lies
    // beyond stays in the line when an edit rewrites it. The cut falls on a
    // two-byte character.
    std::string long_comment = "%";
    // One percent sign and then pairs of bytes, until the comment alone is at least 20 bytes
    // longer than the limit. The notes in front of it push it out further.
    while (long_comment.size() < static_cast<std::size_t>(script_line_limit) + 20)
        long_comment += "\xD6\xD0";
    // Deleting the rest rewrites this line. The expected text includes the whole comment, so both
    // a lost tail and a damaged character at the cut would show.
    cases.push_back({"a line beyond the reader's limit keeps its rest",
                     tune("c2 z2 d2 |" + long_comment + "\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteSymbol(0, nth(0, REST)) >= 0; },
                     {"c2 d2 |" + long_comment + "\r\n"},
                     {"z2"}});
    cases.push_back({"a split note copied with its pieces",
                     split,
                     [](CCrystalTextBuffer&) {
                         // The pieces are copied out first, because InsertRun changes the very
                         // vector they come from. Both pieces of c4 are taken, and the script must
                         // show them as one "c4" before d6.
                         const std::vector<SymbolRecord> run(voice_symbols[0].begin(), voice_symbols[0].begin() + 2);
                         return run[1].beat_piece == 1 && InsertRun(0, nth(0, NOTE, 1), run, 0, 1) >= 0;
                     },
                     {"c4 d6"},
                     {}});
    // 144 units are six eighths, hence "e6". The column after the second bar is that of f2. The
    // note is given whole, but a fresh run splits it, so the insertion must leave the same pieces
    // in memory.
    cases.push_back({"a long note inserted is split as the display splits it",
                     split,
                     [](CCrystalTextBuffer&) { return InsertSymbol(0, nth(0, BAR, 1) + 1, note(25, 144)) >= 0; },
                     {"| e6 f2 g2 |"},
                     {}});
    cases.push_back(
        {"tablature symbols unchanged",
         tune("a3 b2-c2 [a3b2]- [a3b2] {a3-b2}c3 \"^ann\"d2 \"*Am\"e2 \"_1\"f2 \"G\"g2 | V.a3 [a3#b2] a3-H-a5 "
              "z*2 a3*3/2 b0/ |\r\n",
              "V:1 style=tab\r\n"),
         [](CCrystalTextBuffer&) { return write_all(0); },
         {"b2-c2", "[a3b2]-", "\"^ann\"", "\"*Am\"", "\"_1\"", "-H-", "[a3#b2]"},
         {}});
    // Voices count from 0, so write_all(1) rewrites the notes after [V:2] and leaves the line of
    // the first voice alone.
    cases.push_back({"two voices, the second written back",
                     tune("[V:1] cdef gabc' |\r\n[V:2] C,D,E,F, G,A,B,C |\r\n", "V:1\r\nV:2 clef=bass\r\n"),
                     [](CCrystalTextBuffer&) { return write_all(1); },
                     {"C,D,E,F,"},
                     {}});

    // Guards against rewriting a line once for each of its symbols. The columns are c d e f | at 0
    // to 4, g a b c' s line at 5 to 9 and d2 e2 | at 10 to 12, so the range 1 to 11 touches three
    // lines of music.
    cases.push_back({"a range over three lines rewrites each line once",
                     tune("cdef |\r\n%comment\r\ngabc |\r\nd2 e2 |\r\n"),
                     [](CCrystalTextBuffer& buffer) {
                         std::map<int, int> rewrites;
                         // A rewritten line shows up as a deletion in the buffer, so deletions are
                         // counted by the line they start on.
                         const int id = buffer.AddChangeListener([&](const CCrystalTextBuffer::Change& c) {
                             if (c.kind == CCrystalTextBuffer::Change::Delete)
                                 ++rewrites[c.start_line];
                         });
                         for (int c = 1; c <= last_column(0) - 1; ++c)
                             if (voice_symbols[0][c].type == NOTE)
                                 voice_symbols[0][c].heads[0].accidental = ACC_SHARP;
                         const bool ok = WriteBackRange(0, 1, last_column(0) - 1) == 1;
                         // The listener refers to the local map, and the harness goes on to undo
                         // and redo in the same buffer. It has to be removed before the lambda
                         // returns.
                         buffer.RemoveChangeListener(id);
                         for (const auto& [line, count] : rewrites)
                             EXPECT_EQ(count, 1) << "line " << line;
                         // Three lines hold music of the range. The comment line between them must
                         // not be rewritten, or the map would have a fourth entry.
                         return ok && rewrites.size() == 3;
                     },
                     {"c^d^e^f |", "%comment", "^g^a^b^c |", "^d2 ^e2 |"},
                     {}});
    cases.push_back({"a chord with a changed head",
                     tune("[C-E(G] [C)EG]2 |\r\n"),
                     [](CCrystalTextBuffer&) {
                         // Head 1 of the first chord is E, counted from the lowest.
                         voice_symbols[0][0].heads[1].accidental = ACC_FLAT;
                         // The new head c has 48 units like the rest of the chord. The writer puts
                         // the length on each head, so "]2" turns into "[C2)E2G2c2]" with the slur
                         // end kept on C.
                         AddOrUpdateHead(voice_symbols[0][1], 23, 48, ACC_NONE);
                         return WriteBackRange(0, 0, 1) == 1;
                     },
                     {"[C-_E(G]", "[C2)E2G2c2]"},
                     {}});

    // ---- Faults of the writers ----
    cases.push_back({"a single-note tie stays a tie",
                     tune("c-d e2 |\r\n"),
                     [](CCrystalTextBuffer&) {
                         // The changed note must keep its "-". Written as "(^c" it would be read
                         // back as the start of a slur.
                         voice_symbols[0][0].heads[0].accidental = ACC_SHARP;
                         return WriteBackRange(0, 0, 0) == 1;
                     },
                     {"^c-d"},
                     {"(^c"}});
    // The sign ">" makes c 36 units and d 12, that is 3/2 and 1/2 of an eighth. When c is written
    // alone the sign goes, so d needs its own "/" although it lies outside the range. The later
    // "e<f" is not touched and keeps its sign.
    cases.push_back({"broken rhythm keeps both lengths when the first note is written",
                     tune("c>d e<f |\r\n"),
                     [](CCrystalTextBuffer&) {
                         voice_symbols[0][0].heads[0].accidental = ACC_SHARP;
                         return WriteBackRange(0, 0, 0) == 1;
                     },
                     {"^c3/2d/", "e<f"},
                     {">"}});
    // The same from the other side: d is the note written, and c before it must receive its 3/2.
    cases.push_back({"broken rhythm keeps both lengths when the second note is written",
                     tune("c>d e |\r\n"),
                     [](CCrystalTextBuffer&) {
                         voice_symbols[0][1].heads[0].accidental = ACC_FLAT;
                         return WriteBackRange(0, 1, 1) == 1;
                     },
                     {"c3/2_d/"},
                     {">"}});
    // The columns are c 0, bar 1 and d 2. The sign sits in the text of the bar, so it has to be
    // taken out there, while the lengths go to the notes on both sides.
    cases.push_back({"a sign in a bar's text between the notes",
                     tune("c|>d e |\r\n"),
                     [](CCrystalTextBuffer&) { return WriteBackRange(0, 2, 2) == 1; },
                     {"c3/2 |d/"},
                     {">"}});
    cases.push_back({"a line break stays",
                     tune("cd\\\\ ef |\r\n"),
                     [](CCrystalTextBuffer&) {
                         // The note stands directly before the break, so rewriting it must not
                         // swallow the two backslashes.
                         voice_symbols[0][1].heads[0].accidental = ACC_NATURAL;
                         return WriteBackRange(0, 1, 1) == 1;
                     },
                     {"=d", "\\\\ef"},
                     {}});
    cases.push_back({"typed quotes and exclamation marks are escaped",
                     tune("c d |\r\n"),
                     [](CCrystalTextBuffer&) {
                         SymbolRecord& s = voice_symbols[0][0];
                         // A quote inside quoted text would end it early, so it is written as
                         // \034, the decimal code of the character. The exclamation mark becomes
                         // \033 for the same reason.
                         std::snprintf(s.text, sizeof s.text, "say \"hi\"");
                         s.decorations.codes = {deco_free_text, deco_free_text};
                         // Codes and texts run in parallel, and count has to agree with both. The
                         // free text "trill" must not be written as !trill!, which a fresh run
                         // would read as the decoration of that name.
                         s.decorations.texts = {"wow!", "trill"};
                         s.decorations.count = 2;
                         return WriteBackRange(0, 0, 0) == 1;
                     },
                     {"\"say \\034hi\\034\"", "!wow\\033!"},
                     {"!trill!"}});
    // At seven steps an octave this is pitch 16 - 105 * 7 = -719. The blank after the commas in
    // the expected text makes a missing or additional comma fail.
    cases.push_back({"a pitch far below the staff",
                     tune("C" + std::string(105, ',') + " D |\r\n"),
                     [](CCrystalTextBuffer&) { return write_all(0); },
                     {"C" + std::string(105, ',') + " "},
                     {}});

    // ---- Insertions ----
    cases.push_back({"insert into a voice holding only its staff end",
                     tune("[V:1] cdef |\r\n[V:2]\r\n", "V:1\r\nV:2\r\n"),
                     [](CCrystalTextBuffer&) { return InsertSymbol(1, 0, note(23, 24)) == 0; },
                     {"[V:2]c"},
                     {}});
    // last_column(0) + 1 is the column of the staff end, so the new note goes before it and
    // follows d2 in the script.
    cases.push_back(
        {"append before the staff end",
         tune("cdef gab |\r\nc2 d2\r\n"),
         [](CCrystalTextBuffer&) { return InsertSymbol(0, last_column(0) + 1, note(25, 48, ACC_FLAT)) >= 0; },
         {"c2 d2", "_e2"},
         {}});
    cases.push_back({"a rewritten first symbol keeps the blanks before it",
                     tune("[V:1] C D E F |\r\n", "V:1\r\n"),
                     [](CCrystalTextBuffer&) { return InsertSymbol(0, 1, note(23, 48)) == 1; },
                     {"[V:1] C c2 D E F |"},
                     {}});
    // The line keeps one blank after [V:1], now in front of c2, and a new blank parts c2 from C.
    cases.push_back({"a symbol put before the first of a line takes the blanks before it",
                     tune("[V:1] C D E F |\r\n", "V:1\r\n"),
                     [](CCrystalTextBuffer&) { return InsertSymbol(0, 0, note(23, 48)) == 0; },
                     {"[V:1] c2 C D E F |"},
                     {}});
    // The columns are C 0, D 1, bar 2 and E 3, so the note lands between the bar and E.
    cases.push_back({"a rewritten bar keeps the blanks after it",
                     tune("[V:1] C D | E F |\r\n", "V:1\r\n"),
                     [](CCrystalTextBuffer&) { return InsertSymbol(0, 3, note(23, 48)) == 3; },
                     {"[V:1] C D | c2 E F |"},
                     {}});
    // 12 units are half an eighth, hence "c'/". The note begins and ends its own beam, so blanks
    // part it from "cd" and "ef", and the old group of four becomes two groups.
    cases.push_back({"insert inside a beam",
                     tune("cdef gab |\r\n"),
                     [](CCrystalTextBuffer&) { return InsertSymbol(0, 2, note(30, 12)) == 2; },
                     {"cd c'/ ef"},
                     {}});
    cases.push_back({"a rest joins a jianpu beam",
                     tune("cdef |\r\n", "V:1 style=jianpu\r\n"),
                     [](CCrystalTextBuffer&) {
                         SymbolRecord rest = note(14, 24);
                         rest.type = REST;
                         // With both flags cleared the rest does not interrupt the beam, so it is
                         // written without blanks as "cdzef".
                         rest.beam_start = rest.beam_end = 0;
                         return InsertSymbol(0, 2, rest) == 2;
                     },
                     {"cdzef"},
                     {}});
    cases.push_back({"a tablature note appended",
                     tune("a3 b2 |\r\n", "V:1 style=tab\r\n"),
                     [](CCrystalTextBuffer&) {
                         // In tablature the pitch is the string, 3 for c, and the accidental
                         // carries the fret on top of 97, here 7. With 48 units as "*2" and tie 3
                         // as "-P-" this gives "c7*2-P-".
                         SymbolRecord n = note(3, 48, 97 + 7);
                         n.heads[0].tie = 3;
                         return InsertSymbol(0, last_column(0) + 1, n) >= 0;
                     },
                     {"c7*2-P-"},
                     {}});
    // The pair is no longer adjacent after the insertion, so the sign cannot stay. Both notes get
    // written lengths, 3/2 and 1/2, around the new G.
    cases.push_back({"insert between the notes of a broken rhythm",
                     tune("c>d e2 |\r\n"),
                     [](CCrystalTextBuffer&) { return InsertSymbol(0, 1, note(20, 24)) == 1; },
                     {"c3/2 G d/"},
                     {">"}});
    // The result is the number of symbols inserted, three here, and not a column. The blank that
    // ends the fragment parts it from "ef".
    cases.push_back({"insert a script fragment",
                     tune("cd ef |\r\n"),
                     [](CCrystalTextBuffer&) { return InsertScriptFragment(0, 2, "(3gab ") == 3; },
                     {"cd (3gab ef"},
                     {}});
    // The second voice has a V: line but no music line to write into. The false at the end makes
    // the harness compare script and symbols with their state before the edit.
    cases.push_back({"a new blank symbol without a music line fails and changes nothing",
                     tune("[V:1] cdef |\r\n", "V:1\r\nV:2\r\n"),
                     [](CCrystalTextBuffer&) { return NewBlankSymbol(1, 0, NOTE) >= 0; },
                     {},
                     {},
                     false});

    // ---- Deletions ----
    cases.push_back({"delete a clef with its keys",
                     tune("cd [K:G bass] ef |\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteSymbol(0, nth(0, CLEF)) >= 0; },
                     {"cd  ef"},
                     {"[K:"}});
    cases.push_back({"a range starting on the second key signature starts at the first",
                     tune("c [K:D] d [K:Bb] e f |\r\n"),
                     [](CCrystalTextBuffer&) {
                         // Of the three key signatures, number 0 comes from [K:D] and the other
                         // two from [K:Bb]. The check for second > 0 comes first, so that a failed
                         // search does not index below the vector.
                         const int second = nth(0, KEYSIG, 2);
                         return second > 0 && voice_symbols[0][second - 1].type == KEYSIG &&
                             DeleteRange(0, second, nth(0, NOTE, 2)) == second - 1;
                     },
                     {"c [K:D]", "d f |"},
                     {"[K:Bb]"}});
    cases.push_back({"a range over a text block and a skip leaves them",
                     tune("c d\r\n%%skip 10pt\r\ne f\r\n%%begintext\r\nhello\r\n%%endtext\r\ng a |\r\n"),
                     [](CCrystalTextBuffer&) {
                         // Both symbols have to exist first, or the row would test nothing. The
                         // range runs from d to g, the notes 1 to 4, and only "c" and "a" remain
                         // of the music.
                         return nth(0, VERTICAL_SKIP) > 0 && nth(0, TEXT_BLOCK) > 0 &&
                             DeleteRange(0, 1, nth(0, NOTE, 4)) == 1;
                     },
                     {"%%skip 10pt", "%%begintext", "hello", "\r\na |"},
                     {"e f"}});
    // d keeps the 12 units it had through the sign, so it is written "d/" once c and the ">" are
    // gone.
    cases.push_back({"delete the first note of a broken rhythm",
                     tune("c>d e |\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteSymbol(0, 0) == 0; },
                     {"d/ e"},
                     {">"}});
    // The tie belongs to c, which is not deleted, so its "-" stays although the note it led to has
    // gone.
    cases.push_back({"delete the note a tie ends on",
                     tune("c-d e |\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteSymbol(0, 1) == 1; },
                     {"c- e"},
                     {}});
    // Text the reader skipped inside a note's token stays where it was.
    const auto sharpen_d = [](CCrystalTextBuffer&) {
        // d is the second note in each of the scripts below. It is looked up by type, so a row may
        // put other symbols before it.
        const int d = nth(0, NOTE, 1);
        voice_symbols[0][d].heads[0].accidental = ACC_SHARP;
        return WriteBackRange(0, d, d) == 1;
    };
    // Each row gives a name, a body and the text that must remain. The strings are copied into the
    // case, since this temporary vector ends with the loop.
    for (const auto& [name, body, kept] : std::vector<std::tuple<const char*, std::string, std::string>>{
             {"rewritten note keeps a decoration no note took", "c d!trill! e |\r\n", "c ^d!trill! e |"},
             {"rewritten note keeps a stray letter", "c d y e |\r\n", "c ^d y e |"},
             {"rewritten note keeps skipped text after a slur end", "(c d) y e |\r\n", "(c ^d) y e |"},
             {"rewritten note keeps skipped text after a tie", "c d-!trill! d |\r\n", "c ^d-!trill! d |"},
         })
        cases.push_back({name, tune(body), sharpen_d, {kept}, {}});
    // The "(" of a deleted note goes to the next note, or goes with the ")"
    // when that next note closes the slur.
    cases.push_back({"delete the note that opens a slur",
                     tune("c (d e f) g |\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteSymbol(0, 1) == 1; },
                     {"c (e f) g"},
                     {}});
    // The next note e closes the slur, so moving the "(" to it would leave a slur over one note.
    // Both signs go.
    cases.push_back({"delete the note that opens a two-note slur",
                     tune("c (d e) f |\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteSymbol(0, 1) == 1; },
                     {"c e f"},
                     {")"}});
    // The ")" on e closes only the inner slur. The outer one still runs to f, so its "(" moves to
    // e and joins the one already there.
    cases.push_back({"delete the opener of an outer slur",
                     tune("c (d (e) f) g |\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteSymbol(0, 1) == 1; },
                     {"c ((e) f) g"},
                     {}});
    // d and e are removed. The inner slur opened on e and would be left with f alone, so it
    // disappears, while the outer slur from c to g stays.
    cases.push_back({"delete a range that opens a slur",
                     tune("(c d (e f) g) a |\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteRange(0, 1, 2) == 1; },
                     {"(c f g) a"},
                     {}});
    // The first line has no bar, so f is its last symbol. Its line end must survive, or the two
    // lines would join.
    cases.push_back({"delete the last note of a line",
                     tune("cdef\r\ngabc\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteSymbol(0, 3) == 3; },
                     {"cde\r\n"},
                     {}});
    // The head is the one at that index, whatever the stem.
    cases.push_back({"delete a head with the stem up",
                     tune("[CEG]2 c |\r\n"),
                     [](CCrystalTextBuffer&) {
                         voice_symbols[0][0].stem = 1;
                         // Index 2 is G, the highest head. The next row deletes index 0 with the
                         // stem down and must lose C, so the stem does not turn the counting
                         // round.
                         return DeleteHead(0, 0, 2) == 1;
                     },
                     {"[C2E2] c"},
                     {"G"}});
    cases.push_back({"delete a head with the stem down",
                     tune("[CEG]2 c |\r\n"),
                     [](CCrystalTextBuffer&) {
                         voice_symbols[0][0].stem = -1;
                         return DeleteHead(0, 0, 0) == 1;
                     },
                     {"[E2G2] c"},
                     {}});
    // Only the tie of the deleted E goes. The one on C must still lead to the next chord.
    cases.push_back({"delete a tied head of a chord",
                     tune("[C-E-] [CE] |\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteHead(0, 0, 1) == 1; },
                     {"[C-] [CE]"},
                     {}});
    // The first range ends before it starts and the second runs far past the voice. Because of the
    // ||, the lambda returns false only when both calls are refused.
    cases.push_back({"an invalid range changes nothing",
                     tune("cdef |\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteRange(0, 3, 1) >= 0 || WriteBackRange(0, 0, 99) >= 0; },
                     {},
                     {},
                     false});

    // ---- Line writers ----
    cases.push_back(
        {"voice lines keep their clef",
         tune("[V:1] cdef |\r\n[V:2] C,D,E,F, |\r\n", "V:1 name=Top\r\nV:2 clef=bass stems=up name=Low\r\n"),
         [](CCrystalTextBuffer&) {
             // The fields are changed in memory first, and WriteVoiceLines then brings the V:
             // lines into agreement with them. A name with a blank is quoted, while "Top" is not.
             // The clef and stems given in the script must be kept.
             std::snprintf(voice_table[1].name, sizeof voice_table[1].name, "Bass voice");
             voice_table[1].instrument = 33;
             voice_table[1].volume = 90;
             voice_table[0].play = 0;
             return WriteVoiceLines();
         },
         {"V:2 style=staff name=\"Bass voice\" play=1 instrument=33 volumn=90 clef=bass stems=up",
          "V:1 style=staff name=Top play=0\r\n"},
         {}});
    cases.push_back(
        {"header lines of the first header only",
         "%LORV2\r\nX:1\r\nT:Old\r\nC:One\r\nC:Two\r\nC:Three\r\nC:Four\r\nC:Five\r\nM:4/4\r\nL:1/8\r\nK:C\r\n"
         "cdef [K:G] [M:3/4] gab |\r\n",
         [](CCrystalTextBuffer&) {
             TuneInfo h;
             // Reading first fills the fields this row does not change, so writing puts back their
             // present values. The second title had no line and gets a new one.
             ReadHeaderFields(h);
             std::snprintf(h.t[0], sizeof h.t[0], "New");
             std::snprintf(h.t[1], sizeof h.t[1], "Sub");
             std::snprintf(h.c[1], sizeof h.c[1], "Deux");
             // All five composers must have been read, or writing could lose some. "K: G" may not
             // appear, because [K:G] stands in the music and is no header line.
             return h.composer_count == 5 && WriteHeaderLines(h);
         },
         {"T: New\r\nT: Sub\r\n", "C: Deux", "C: Four", "C: Five", "M: 4/4", "K: C\r\n"},
         {"T:Old", "K: G"}});
    cases.push_back({"header texts with line breaks stay one line each",
                     tune("cdef |\r\n"),
                     [](CCrystalTextBuffer&) {
                         TuneInfo h;
                         ReadHeaderFields(h);
                         std::snprintf(h.t[0], sizeof h.t[0], "Spring\r\nsong");
                         std::snprintf(h.c[0], sizeof h.c[0], "Li\n");
                         // The header has no C: line yet, so the count must be raised for the new
                         // composer to be written.
                         h.composer_count = 1;
                         // A raw line break would end the field and turn the remainder into a line
                         // of its own. Breaks inside the text, even two in a row, become one
                         // blank, and those at the end are dropped: "first second".
                         std::snprintf(h.i, sizeof h.i, "first\r\n\r\nsecond\n");
                         std::snprintf(h.m, sizeof h.m, "3/4\n");
                         return WriteHeaderLines(h);
                     },
                     {"T: Spring song\r\nC: Li\r\nI: first second\r\nM: 3/4\r\nL:1/8\r\nK: C\r\n"},
                     {"Spring\r\n", "\n\r\n"}});
    cases.push_back({"a voice name with a line break stays on its V: line",
                     tune("[V:1] cdef |\r\n", "V:1 name=Top\r\n"),
                     [](CCrystalTextBuffer&) {
                         std::snprintf(voice_table[0].name, sizeof voice_table[0].name, "Upper\r\nvoice");
                         return WriteVoiceLines();
                     },
                     {"V:1 style=staff name=\"Upper voice\" play="},
                     {"Upper\r\n"}});
    // The new definition goes directly after the K: line, and so before the one already there.
    cases.push_back({"a chord definition line",
                     tune("%%gchord Am 0 0 2 2 1 0\r\ncdef |\r\n"),
                     [](CCrystalTextBuffer&) { return InsertGchordLine("%%gchord Dm x x 0 2 3 1"); },
                     {"K:C\r\n%%gchord Dm x x 0 2 3 1\r\n%%gchord Am"},
                     {}});
    cases.push_back({"lyric lines added and written",
                     tune("cd ef |\r\ngab c' |\r\n"),
                     [](CCrystalTextBuffer&) {
                         voice_table[0].verse_count = 1;
                         // Eight syllables for the eight notes of two lines, so four go to each w:
                         // line. An empty one is written "*", and a final "^" becomes "-". The
                         // fifth holds two GBK characters, joined by "~" so that they stay one
                         // syllable. In the expected text the literal is split after \xc3, because
                         // the hex escape would otherwise take in the following b.
                         lyrics_store[0] = {{"la", "", "ti^", "do", "\xc4\xe3\xba\xc3", "b", "c", "d^"}};
                         // The script has no w: lines yet, so they must be added before a verse
                         // can be written into them.
                         return AddLyricLines(0) && WriteLyricLine(0, 0);
                     },
                     {"w: la * ti-do \r\n",
                      "w: \xc4\xe3~\xba\xc3"
                      "b c d-"},
                     {}});
    // ---- Symbols typed or chosen from the palettes in screen editing ----
    auto typed = [](int type, int length, int pitch = 0, int clef_offset = 0) {
        // Fields not set here, such as the bar kind and the ending, keep the defaults of
        // NewSymbol.
        NewSymbol n;
        n.type = type;
        n.length = length;
        n.pitch = pitch;
        n.clef_offset = clef_offset;
        return n;
    };
    // The helper is captured by value, since the rows run after this function has returned. In
    // staff notation the typed rest ends the beam of "cd", and a blank sets off "ef".
    cases.push_back({"a rest typed into a beam group",
                     tune("cdef |\r\n"),
                     [typed](CCrystalTextBuffer&) { return InsertNewSymbol(0, 2, typed(REST, 24)) == 1; },
                     {"cdz ef"},
                     {}});
    // Column 4 is the bar, so the rest goes before it. 48 units give "z2".
    cases.push_back({"a quarter rest typed at the end",
                     tune("cdef |\r\n"),
                     [typed](CCrystalTextBuffer&) { return InsertNewSymbol(0, 4, typed(REST, 48)) == 1; },
                     {"cdef z2 |"},
                     {}});
    cases.push_back({"a note typed after a bass clef",
                     tune("c [K:bass] D,E, |\r\n"),
                     [typed](CCrystalTextBuffer&) {
                         // The column is that of D, the first note after the clef. Pitch 16 is
                         // still written C, so the clef offset handed over with it does not shift
                         // the letter.
                         return InsertNewSymbol(0, nth(0, NOTE, 1), typed(NOTE, 48, 16, clef_offset_for(CLEF_BASS))) ==
                             1;
                     },
                     {"[K:bass] C2 D,E,"},
                     {}});
    cases.push_back({"a repeat bar with its ending chosen",
                     tune("cdef |\r\n"),
                     [](CCrystalTextBuffer&) {
                         NewSymbol n;
                         n.type = BAR;
                         // The palette ids are first translated into a bar kind and an ending.
                         // Together they are written as one token, ":|2", which also splits the
                         // beam of "cdef".
                         n.bar_kind = palette_bar_kind(32767);
                         n.ending = palette_ending(32763);
                         return InsertNewSymbol(0, 2, n) == 1;
                     },
                     {"cd :|2ef"},
                     {}});
    // The staff end is appended by the layout and has no text in the script, so a request to
    // insert one must be refused without a change.
    cases.push_back({"a staff end is not a typed symbol",
                     tune("cdef |\r\n"),
                     [typed](CCrystalTextBuffer&) { return InsertNewSymbol(0, 1, typed(STAFF_END, 0)) == 1; },
                     {},
                     {},
                     false});
    return cases;
}

// Adds nothing to EditRun; it gives these tests a suite name of their own.
class WriteBack : public EditRun {};

// All rows share this one test, so a row is identified by its name in the failure trace, and a
// failing row hides the results of those after it.
TEST_F(WriteBack, EditsAgreeWithAFreshRunAndUndoInOneStep) { check_edit_cases(edit_cases()); }

}   // namespace
