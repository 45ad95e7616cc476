// Annotations, strums, links, lyrics, beam tools, pasted symbols and imported
// tablature, each through the edit operations: the edited script gives the
// symbols in memory again and one undo takes the edit back.
#include <gtest/gtest.h>

#include <random>

#include "editing/annotations.h"
#include "editing/beam_tools.h"
#include "editing/lyrics_edit.h"
#include "editing/symbol_clipboard.h"
#include "editing/tab_import.h"
#include "editing/tab_import_dialog.h"
#include "engine/edit_state.h"
#include "platform/device_context_recording.h"
#include "render/layout_geometry.h"
#include "render/score_layout.h"
#include "write_back_harness.h"

namespace {

// Wraps the body in a full header. With L:1/8 a bare letter is an eighth, and voices goes between
// the header and the body so that it can set the style of voice 1.
std::string tune(const std::string& body, const std::string& voices = "")
{
    return "%LORV2\r\nX:1\r\nT:Test\r\nM:4/4\r\nL:1/8\r\nK:C\r\n" + voices + body;
}
// In this style a letter names the string and the digit the fret: a3 is fret 3 on string a.
const std::string tab_voice = "V:1 style=tab\r\n";
const std::string jianpu_voice = "V:1 style=jianpu\r\n";

// Column of the n-th symbol (from 0) of type in voice 0, -1 when none.
int nth(int type, int n = 0)
{
    // n is counted down only on a symbol of the wanted type, because && skips n-- for the others.
    // nth(NOTE, 1) is therefore the second note, whatever stands between.
    for (int c = 0; c < voice_table[0].symbol_count; ++c)
        if (voice_symbols[0][c].type == type && n-- == 0)
            return c;
    return -1;
}

// The column after the last editable one.
int end_column() { return voice_table[0].symbol_count - 1; }

// A case holds a label, the script, the edit with its success test, texts the edited script must
// contain and texts it must not. A closing false marks an edit that has to be refused.
std::vector<EditCase> attach_cases()
{
    // Each annotation above is typed with 45 letters. The staff voice keeps 39 of them after the
    // ^, forty characters with it; the tablature voice keeps forty letters besides the ^.
    const std::string forty(40, 'a');
    std::vector<EditCase> cases;
    // ---- Annotations ----
    cases.push_back({"annotation above, cut to 40 characters",
                     tune("cd ef |\r\n"),
                     [](CCrystalTextBuffer&) { return SetAnnotationAbove(0, nth(NOTE, 1), std::string(45, 'a')) == 1; },
                     {"\"^" + forty.substr(1) + "\""},
                     {forty}});
    cases.push_back({"tablature annotation above, cut to 40 characters",
                     tune("a3 b2 |\r\n", tab_voice),
                     [](CCrystalTextBuffer&) { return SetAnnotationAbove(0, nth(NOTE, 1), std::string(45, 'a')) == 1; },
                     {"\"^" + forty + "\""},
                     {forty + "a"}});
    // A staff symbol has one text, which the chord name and the annotation share, so "Am" has to
    // go.
    cases.push_back({"annotation above replaces a chord name",
                     tune("\"Am\"cd ef |\r\n"),
                     [](CCrystalTextBuffer&) { return SetAnnotationAbove(0, nth(NOTE), "soft") == 1; },
                     {"soft"},
                     {"Am"}});
    // Here the leading _ does not count: twenty letters stay after it.
    cases.push_back({"annotation below, cut to 20 characters",
                     tune("cd ef |\r\n"),
                     [](CCrystalTextBuffer&) { return SetAnnotationBelow(0, nth(NOTE, 2), std::string(25, 'b')) == 1; },
                     {"\"_" + std::string(20, 'b') + "\""},
                     {std::string(21, 'b')}});
    // Unlike a staff symbol, a tablature symbol holds a text above and one below at the same time.
    cases.push_back({"tablature annotation below keeps the one above",
                     tune("\"^up\"a3 b2 |\r\n", tab_voice),
                     [](CCrystalTextBuffer&) { return SetAnnotationBelow(0, nth(NOTE), std::string(25, 'b')) == 1; },
                     {"\"^up\"\"_" + std::string(20, 'b') + "\"a3"},
                     {std::string(21, 'b')}});
    // The last column closes the voice and is no symbol that could carry a text.
    cases.push_back({"annotation on the staff end is refused",
                     tune("cd ef |\r\n"),
                     [](CCrystalTextBuffer&) { return SetAnnotationAbove(0, end_column(), "x") == 1; },
                     {},
                     {},
                     false});
    // ---- Strums and cuts ----
    cases.push_back({"down strum replaces an up strum",
                     tune("a3 U[a3b2] |\r\n", tab_voice),
                     [](CCrystalTextBuffer&) { return StrumMark(0, nth(NOTE, 1), 33000) == 1; },
                     {"V[a3b2]"},
                     {"U"}});
    // A strum and a cut are separate marks: 33000 writes the V, 33005 adds !STACC! after it, and
    // neither pushes out the other.
    cases.push_back({"a cut beside a strum",
                     tune("a3 [a3b2] |\r\n", tab_voice),
                     [](CCrystalTextBuffer&) {
                         // The && lets the cut run only once the strum has succeeded.
                         return StrumMark(0, nth(NOTE, 1), 33000) == 1 && StrumMark(0, nth(NOTE, 1), 33005) == 1;
                     },
                     {"V!STACC![a3b2]"},
                     {}});
    // The chord already has its U, so the call must not report a change.
    cases.push_back({"the same strum again changes nothing",
                     tune("a3 U[a3b2] |\r\n", tab_voice),
                     [](CCrystalTextBuffer&) { return StrumMark(0, nth(NOTE, 1), 33001) == 1; },
                     {},
                     {},
                     false});
    // Strums belong to strings and are refused in a staff voice, even on a chord. The cut in the
    // next case is not.
    cases.push_back({"no strum in a staff voice",
                     tune("c [ceg] |\r\n"),
                     [](CCrystalTextBuffer&) { return StrumMark(0, nth(NOTE, 1), 33000) == 1; },
                     {},
                     {},
                     false});
    cases.push_back({"a cut in a staff voice",
                     tune("c [ceg] |\r\n"),
                     [](CCrystalTextBuffer&) { return StrumMark(0, nth(NOTE, 1), 33005) == 1; },
                     {"!STACC![ceg]"},
                     {}});
    // ---- Links ----
    cases.push_back({"a tie to the same pitch",
                     tune("[ce] [ce] |\r\n"),
                     [](CCrystalTextBuffer&) { return LinkHeads(0, nth(NOTE), 0, 33006) == 1; },
                     {},
                     {"[ce] [ce]"}});
    // The link starts at head 0 of the first chord, a3, and finds a5 on the same string in the
    // next. Only the old text is listed, as gone, so the case requires that the edit changed this
    // pair.
    cases.push_back({"a hammer-on on the same string",
                     tune("[a3b2] [a5b2] |\r\n", tab_voice),
                     [](CCrystalTextBuffer&) { return LinkHeads(0, nth(NOTE), 0, 33007) == 1; },
                     {},
                     {"[a3b2] [a5b2]"}});
    // A tie needs the same pitch in the next chord; from c to d there is none.
    cases.push_back({"a link without the same pitch does nothing",
                     tune("c d |\r\n"),
                     [](CCrystalTextBuffer&) { return LinkHeads(0, nth(NOTE), 0, 33006) == 1; },
                     {},
                     {},
                     false});
    // The two notes have the same pitch, so it is the staff voice alone that rules out the slide.
    cases.push_back({"no slide in a staff voice",
                     tune("c c |\r\n"),
                     [](CCrystalTextBuffer&) { return LinkHeads(0, nth(NOTE), 0, 33009) == 1; },
                     {},
                     {},
                     false});
    cases.push_back({"no pull-off in a jianpu voice",
                     tune("c c |\r\n", jianpu_voice),
                     [](CCrystalTextBuffer&) { return LinkHeads(0, nth(NOTE), 0, 33008) == 1; },
                     {},
                     {},
                     false});
    // ---- Lyrics ----
    cases.push_back({"a lyric line added",
                     tune("cd ef |\r\n"),
                     [](CCrystalTextBuffer&) { return AddLyricLine(0) == 1; },
                     {"w: "},
                     {}});
    // Besides the refusal, the script must not have gained a "w:" line.
    cases.push_back({"no lyric line for a tablature voice",
                     tune("a3 b2 |\r\n", tab_voice),
                     [](CCrystalTextBuffer&) { return AddLyricLine(0) == 1; },
                     {},
                     {"w:"},
                     false});
    // The second to fourth notes take "a", "b-" and "c", so "two" moves from the second note to
    // the fifth. The call returns the column it was given.
    cases.push_back({"syllables typed at the second note move the later ones",
                     tune("cd ef | ga bc |\r\nw: one two three four\r\n"),
                     [](CCrystalTextBuffer&) { return SetSyllables(nth(NOTE, 1), 0, 0, "a b-c") == nth(NOTE, 1); },
                     {"w: one a b-c two three four"},
                     {}});
    // The line has eight notes and five syllables after the edit, so three blanks fill it up
    // before the comment.
    cases.push_back({"a lyric line keeps its comment",
                     tune("cd ef | ga bc |\r\nw: one two three four % words\r\n"),
                     [](CCrystalTextBuffer&) { return SetSyllables(nth(NOTE, 1), 0, 0, "a") == nth(NOTE, 1); },
                     {"w: one a two three four * * * % words\r\n"},
                     {}});
    // The rewritten line has to keep its capital letter; a "w:" anywhere in the script fails the
    // case.
    cases.push_back({"a W: line stays one",
                     tune("cd ef |\r\nW: one two\r\n"),
                     [](CCrystalTextBuffer&) { return SetSyllables(nth(NOTE, 1), 0, 0, "a") == nth(NOTE, 1); },
                     {"\r\nW: one a two"},
                     {"w:"}});
    cases.push_back({"syllables on a missing line are refused",
                     tune("cd ef |\r\n"),
                     [](CCrystalTextBuffer&) { return SetSyllables(nth(NOTE, 1), 0, 0, "la") >= 0; },
                     {},
                     {},
                     false});
    // The blank takes the first note, the later syllables move on by one, and the returned column
    // is that of the next note.
    cases.push_back({"an empty syllable inserted",
                     tune("cd ef | ga bc |\r\nw: one two three four\r\n"),
                     [](CCrystalTextBuffer&) { return InsertEmptySyllable(nth(NOTE, 0), 0, 0) == nth(NOTE, 1); },
                     {"w: * one two three"},
                     {}});
    // The syllables after the deleted one move back a note, so "three" takes the place of "two"
    // and the column stays the same.
    cases.push_back({"a syllable deleted",
                     tune("cd ef | ga bc |\r\nw: one two three four\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteSyllable(nth(NOTE, 1), 0, 0) == nth(NOTE, 1); },
                     {"w: one three four"},
                     {"two"}});
    // Called at the fourth note, it deletes the third note's syllable and returns the third note's
    // column; "four" moves back there.
    cases.push_back({"the syllable before deleted",
                     tune("cd ef | ga bc |\r\nw: one two three four\r\n"),
                     [](CCrystalTextBuffer&) { return DeleteSyllableBefore(nth(NOTE, 3), 0, 0) == nth(NOTE, 2); },
                     {"w: one two four"},
                     {"three"}});
    // ---- Beam tools ----
    cases.push_back({"grouped by the beat in 4/4",
                     tune("cdefgabc' |\r\n"),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, end_column(), 32867) == 1; },
                     {"cd ef ga bc'"},
                     {}});
    // The inline [M:6/8] overrides the header's 4/4. A beat is then three eighths instead of two,
    // so the notes fall into threes.
    cases.push_back({"grouped by the beat in 6/8",
                     tune("[M:6/8] cdefga |\r\n"),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, end_column(), 32867) == 1; },
                     {"cde fga"},
                     {}});
    // The end column is not part of the range: it is f's column, so f is left alone. The first
    // beat joins c and d, and e has no partner left.
    cases.push_back({"grouped in a range keeps what follows",
                     tune("c d e f | g a |\r\n"),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, nth(NOTE, 3), 32867) == 1; },
                     {"cd e f | g a"},
                     {}});
    // In jianpu a rest counts as part of a beam. The sixteenths d/ and e/ make one eighth and take
    // the z after them to fill the beat, so the next d pairs with e and f is left over.
    cases.push_back({"jianpu: grouped by the beat, rests inside",
                     tune("zc d/e/ zd ef |\r\n", jianpu_voice),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, end_column(), 32867) == 1; },
                     {"zc d/e/z de f"},
                     {}});
    // c4 fills two beats and f2 one. Both stay alone, and the eighths around them pair up on the
    // beats that remain.
    cases.push_back({"jianpu: long notes grouped by the beat",
                     tune("c4 d e f2 g a |\r\n", jianpu_voice),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, end_column(), 32867) == 1; },
                     {"c4 de f2 ga"},
                     {}});
    // 32866 makes one beam of the whole range without regard to beats, with the rest inside it.
    // The bar line's column ends the range.
    cases.push_back({"jianpu: one beam over rests",
                     tune("c z d e |\r\n", jianpu_voice),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, nth(BAR), 32866) == 1; },
                     {"czde"},
                     {}});
    // c4 takes a single syllable however long it lasts, so "x" and "y" land on d and e, and "b"
    // moves from d to f.
    cases.push_back({"jianpu: syllables after a long note",
                     tune("c4 d e f g |\r\nw: a b\r\n", jianpu_voice),
                     [](CCrystalTextBuffer&) { return SetSyllables(nth(NOTE, 1), 0, 0, "x y") == nth(NOTE, 1); },
                     {"w: a x y b"},
                     {}});
    cases.push_back({"beams removed",
                     tune("cdef gabc |\r\n"),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, end_column(), 32868) == 1; },
                     {"c d e f g a b c"},
                     {}});
    // A beam cannot cross a bar line, so the range is split there and each side gets a beam of its
    // own.
    cases.push_back({"one beam over a bar line makes two",
                     tune("c d | e f |\r\n"),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, nth(BAR, 1), 32866) == 1; },
                     {"cd | ef"},
                     {}});
    cases.push_back({"a slur added and removed",
                     tune("c d e f |\r\n"),
                     [](CCrystalTextBuffer&) {
                         // The first slur runs from c to f and the second from d to e inside it.
                         // Removing over the whole range takes only the outer one, which leaves (d
                         // e). The end column is excluded, hence the + 1 after the last note.
                         return GroupNotes(0, 0, nth(NOTE, 3) + 1, 32869) == 1 &&
                             GroupNotes(0, 1, nth(NOTE, 2) + 1, 32869) == 1 &&
                             GroupNotes(0, 0, nth(NOTE, 3) + 1, 32870) == 1;
                     },
                     {"c (d e) f"},
                     {}});
    // The range covers both tied notes, and the tie must outlast the removal of slurs.
    cases.push_back({"removing a slur leaves a tie",
                     tune("c- c d e |\r\n"),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, 2, 32870) == 1; },
                     {"c-"},
                     {}});
    // The range ends with the rest included, and a slur needs a note at its end.
    cases.push_back({"no slur to a rest",
                     tune("c d z |\r\n"),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, nth(REST) + 1, 32869) == 1; },
                     {},
                     {"("},
                     false});
    cases.push_back({"a triplet",
                     tune("c d e f |\r\n"),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, 3, 32871) == 1; },
                     {"(3c"},
                     {}});
    // A range from 0 to 1 holds one symbol, which is too few for a tuplet, so no "(5" may appear.
    cases.push_back({"a tuplet needs two symbols",
                     tune("c d e f |\r\n"),
                     [](CCrystalTextBuffer&) { return GroupNotes(0, 0, 1, 32872) == 1; },
                     {},
                     {"(5"},
                     false});
    return cases;
}

class AttachEdits : public EditRun {};

TEST_F(AttachEdits, EditsAgreeWithAFreshRunAndUndoInOneStep) { check_edit_cases(attach_cases()); }

// The commands at the caret: the dialog gets the annotation as it stands and
// its text goes in; Cancel changes nothing.
TEST_F(AttachEdits, AnnotationCommandsActAtTheCaret)
{
    load(tune("\"^old\"c d e f |\r\n"), LineBreaking::one_line);
    lorv::RecordingDeviceContext dc;
    // Drawing lays out the rows. The commands find the caret by its row, so without a row they
    // would have nothing to act on.
    draw_continuous(dc);
    ASSERT_GT(row_count(), 0);
    ResetEditState();
    EditState.EditRow = 0;
    // The caret counts display positions, not symbol columns, so the row's offset is added to the
    // note's column.
    EditState.CaretIndex = nth(NOTE) + DisplayOffset(0);
    std::vector<std::pair<int, std::string>> shown;
    bool accept = false;
    // Takes the place of the dialog: it notes the dialog number and the opening text, types "new",
    // and answers OK or Cancel through accept.
    annotation_dialog_hook() = [&](int dialog, std::string& text) {
        shown.emplace_back(dialog, text);
        text = "new";
        return accept;
    };
    ScriptEditBufferScope scope(&buffer);
    const std::string before = buffer.GetWholeText();
    // The hook has already put "new" into the text, so this shows that Cancel throws the text
    // away.
    EXPECT_EQ(RunAnnotationCommand(cmd_annotation_above), 0);
    EXPECT_EQ(buffer.GetWholeText(), before);
    accept = true;
    EXPECT_EQ(RunAnnotationCommand(cmd_annotation_above), 1);
    EXPECT_EQ(RunAnnotationCommand(cmd_annotation_below), 1);
    EXPECT_EQ(RunAnnotationCommand(cmd_link_first), 0) << "no head selected";
    // -1 says that the command is not one handled here, as against 0 for one that did nothing.
    EXPECT_EQ(RunAnnotationCommand(12345), -1);
    // Dialog 150 is for the text above and 152 for the one below. The second 150 still opens with
    // "old", which confirms the Cancel before it, and the link command opened no dialog.
    const std::vector<std::pair<int, std::string>> expected = {{150, "old"}, {150, "old"}, {152, ""}};
    EXPECT_EQ(shown, expected);
    // One text per staff symbol: the annotation below took its place.
    EXPECT_NE(buffer.GetWholeText().find("\"_new\"c"), std::string::npos) << buffer.GetWholeText();
    // The hook is global and refers to local variables of this test, so it has to be cleared
    // before they go out of scope.
    annotation_dialog_hook() = nullptr;
    ResetEditState();
}

// Typed syllables are written so that reading the script again puts the same
// syllable on each note: an escaped hyphen stays inside its syllable and a
// blank ("*") keeps its note, so no later syllable moves.
TEST_F(AttachEdits, TypedSyllablesReadBackOnTheirNotes)
{
    // Two-byte characters are given as bytes, so the test does not depend on the encoding of this
    // source.
    const std::string zhong = "\xd6\xd0", guo = "\xb9\xfa", ren = "\xc8\xcb";
    const struct {
        const char* name;
        std::string typed;
        std::vector<std::string> syllables;   // of notes 1.. after a read of the written line
    } cases[] = {
        {"escaped hyphen", "a\\-b c", {"a-b", "c"}},
        {"escaped hyphen first", "\\-a b", {"-a", "b"}},
        {"escaped hyphen before a hyphen", "a\\-b-c d", {"a-b^", "c", "d"}},
        {"blank between words", "la * la", {"la", "", "la"}},
        {"blanks first", "* * end", {"", "", "end"}},
        {"hyphenated word", "Hel-lo world", {"Hel^", "lo", "world"}},
        {"extender", "a _ b", {"a", "_", "b"}},
        {"tilde joins letters", "x~y z", {"xy", "z"}},
        {"tilde joins characters", zhong + "~" + guo + " " + ren, {zhong + guo, ren}},
    };
    // "Hel-lo world" shows the stored form: a syllable followed by a hyphen is kept as "Hel^",
    // then come "lo" and "world". An escaped hyphen is stored as a plain one and divides nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_engine_state();
        // The first note keeps its syllable; the typed ones go from the second on.
        load(tune("cdef gabc |\r\nw: one\r\n"), LineBreaking::one_line);
        // A fatal failure inside load() returns only from load(), so it has to be asked for here
        // before the symbols are used.
        if (HasFatalFailure())
            return;
        {
            ScriptEditBufferScope scope(&buffer);
            ASSERT_EQ(SetSyllables(nth(NOTE, 1), 0, 0, c.typed), nth(NOTE, 1));
        }
        const std::string written = buffer.GetWholeText();
        // Builds the lyrics anew from the script text, so the comparison does not see what the
        // edit itself left in memory.
        run(LineBreaking::one_line);
        std::vector<std::string> expected = {"one"};
        expected.insert(expected.end(), c.syllables.begin(), c.syllables.end());
        // The tune has eight notes, and those after the typed syllables have to hold empty
        // strings: three filled notes leave five empty ones.
        expected.resize(8);
        // There must be one lyric line before [0][0] may be read.
        ASSERT_EQ(lyrics_store[0].size(), 1u);
        EXPECT_EQ(lyrics_store[0][0], expected) << written;
    }
}

// A verse with a syllable on every note: what an insert pushes past the last
// note stays in the script, on the last lyric line, through later edits and
// engine runs (which keep only a syllable per note in memory).
TEST_F(AttachEdits, SyllablesPushedPastTheLastNoteStayInTheScript)
{
    struct Step {
        const char* what;
        bool run_first;   // an engine run (undo, a tab switch) before the edit
        std::function<int()> edit;
        std::vector<std::string> lines;   // the script's w: lines afterwards
    };
    const auto words_of = [this] {
        std::vector<std::string> lines;
        // Starting rfind at position 0 lets it match only at the beginning of the line, which
        // makes it a prefix test.
        for (int n = 0; n < buffer.GetLineCount(); ++n)
            if (line_of(n).rfind("w:", 0) == 0)
                lines.push_back(line_of(n));
        return lines;
    };
    // The steps build on each other, each starting from the script the one before left. In the
    // first, "x" at the second note gives a x b c d e f: the first lyric line takes two for its
    // two notes, and the last takes the other five, though only two notes are left for them.
    const Step steps[] = {
        {"typed into a full verse",
         false,
         [] { return SetSyllables(nth(NOTE, 1), 0, 0, "x"); },
         {"w: a x ", "w: b c d e f % end"}},
        {"an empty syllable on top",
         false,
         [] { return InsertEmptySyllable(nth(NOTE, 3), 0, 0); },
         {"w: a x ", "w: b * c d e f % end"}},
        {"deleted again before a run",
         false,
         [] { return DeleteSyllable(nth(NOTE, 3), 0, 0); },
         {"w: a x ", "w: b c d e f % end"}},
        {"typed after a run",
         true,
         [] { return SetSyllables(nth(NOTE, 0), 0, 0, "y"); },
         {"w: y a ", "w: x b c d e f % end"}},
        {"deleted after a run: the words past the notes move back",
         true,
         [] { return DeleteSyllable(nth(NOTE, 0), 0, 0); },
         {"w: a x ", "w: b c d e f % end"}},
        {"and again", true, [] { return DeleteSyllable(nth(NOTE, 2), 0, 0); }, {"w: a x ", "w: c d e f % end"}},
    };
    // The second lyric line has four words for two notes, so "e" and "f" lie past the last note
    // from the start.
    load(tune("cd |\r\nw: a b\r\nef |\r\nw: c d e f % end\r\n"), LineBreaking::one_line);
    ASSERT_FALSE(HasFatalFailure());
    // The start already holds words past the notes, and a comment that no
    // rewrite takes as words.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Such a run forgets the words past the notes in memory, so the edit after it has to find
        // them in the script again.
        if (step.run_first)
            run(LineBreaking::one_line);
        ASSERT_FALSE(HasFatalFailure());
        {
            ScriptEditBufferScope scope(&buffer);
            // A refused edit returns a negative number; a column, 0 included, is a success.
            EXPECT_GE(step.edit(), 0);
        }
        expect_model_mirrors_buffer();
        EXPECT_EQ(words_of(), step.lines);
    }
}

// The import puts script text after the symbol before the caret; its symbols
// come with the next engine run.
TEST_F(AttachEdits, ImportedTablatureGoesAfterTheSymbolBeforeTheCaret)
{
    load(tune("a3 b2 |\r\n", tab_voice), LineBreaking::one_line);
    lorv::RecordingDeviceContext dc;
    draw_continuous(dc);
    ASSERT_GT(row_count(), 0);
    ResetEditState();
    EditState.EditRow = 0;
    // The caret stands at the second note, so the symbol before it is a3 and the import goes
    // between the two.
    EditState.CaretIndex = nth(NOTE, 1) + DisplayOffset(0);
    const std::string before = buffer.GetWholeText();
    int default_length = 0;
    {
        ScriptEditBufferScope scope(&buffer);
        // The callback acts as the user of the dialog: it fills in the text, chooses a unit,
        // presses OK and hands back the result. The six text lines are the six strings.
        EXPECT_EQ(OnImportTabAscii([](CTabImportDlg& dialog) {
                      dialog.SetText(QStringLiteral("-0-\n-1-\n---\n---\n---\n---\n"));
                      dialog.SetUnitEntry(1);
                      dialog.OnOK();
                      return dialog.result();
                  }),
                  1);
        // A conversion of nothing changes nothing.
        EXPECT_EQ(OnImportTabAscii([&](CTabImportDlg& dialog) {
                      // The default length is copied out here because the test can reach the
                      // dialog only inside the callback.
                      default_length = dialog.DefaultLength;
                      dialog.SetText(QStringLiteral("no tablature here\n"));
                      dialog.OnOK();
                      return dialog.result();
                  }),
                  0);
    }
    EXPECT_EQ(default_length, 24);
    const std::string after = buffer.GetWholeText();
    // Frets 0 and 1 stand in the same text column of the first two lines, so they become one chord
    // on strings a and b.
    EXPECT_NE(after.find("a3 [a0*2b1*2] \r\nb2"), std::string::npos) << after;
    run(LineBreaking::one_line);
    // After the run the second note is the imported chord, and b2 has become the third.
    EXPECT_EQ(voice_symbols[0][nth(NOTE, 1)].head_count, 2);
    // One undo has to bring back the old script. The second import changed nothing, so it must not
    // have left a step of its own to undo.
    EXPECT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.GetWholeText(), before);
    ResetEditState();
}

}   // namespace
