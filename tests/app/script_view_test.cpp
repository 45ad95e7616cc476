// The script view: double-byte rules, colouring, editing through the
// document's buffer, input methods, scrolling and partial repaints.
#include "app/abc_syntax.h"
#include "app/lorv_doc.h"
#include "app/script_view.h"
#include "app/view_messages.h"
#include "platform/gbk.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

std::string line_of(const CCrystalTextBuffer& buffer, int line)
{
    return std::string(buffer.GetLineChars(line), buffer.GetLineLength(line));
}

// Whether a byte is a second half depends on the bytes before it, so it cannot be judged alone. In
// a B0 A1 b the step from the lead byte at 1 goes to 3 and passes over 2, so 2 is inside, while 1
// and 3 are landed on and are not.
TEST(DoubleByte, InsideTellsTheSecondByteOfACharacter)
{
    // Offsets count bytes. Literals are split before a letter such as 'b' because a hex escape
    // takes in each hex digit that follows it: "\xA1b" would be read as one oversized escape, not
    // as two bytes.
    struct Case {
        const char* text;
        int offset;
        bool inside;
        // clang-format off
    } cases[] = {
        {"a\xB0\xA1" "b", 0, false}, {"a\xB0\xA1" "b", 1, false}, {"a\xB0\xA1" "b", 2, true},
        {"a\xB0\xA1" "b", 3, false}, {"a\xB0\xA1" "b", 4, false},
        // After a lone lead byte at the end the walk overshoots the line's end.
        {"ab\xB0", 2, false}, {"ab\xB0", 3, true},
        // Any high-bit byte leads, whatever follows it.
        {"\x80" "a" "b", 1, true}, {"\x80" "a" "b", 2, false},
        {"", 0, false}, {"ab", 5, false},
        // clang-format on
    };
    for (const Case& c : cases) {
        // The text is converted from GBK for the trace only; the check below gets the raw bytes.
        SCOPED_TRACE(testing::Message() << lorv::gbk_to_utf8(c.text) << " @" << c.offset);
        EXPECT_EQ(IsInsideDoubleByte(c.text, c.offset), c.inside);
    }
}

// ParseLine gets one line at a time and starts each in the normal state, so a string left open in
// one case cannot colour the next.
TEST(AbcColouring, LinesColourTokensStringsAndComments)
{
    using C = abc_colour;
    // A run is a start byte and a colour that holds up to the next run's start. In "M: 6/8" the
    // keyword covers 0 and 1, the blank at 2 is normal, the digits at 3 and 5 are numbers and the
    // slash between them goes back to normal.
    struct Case {
        const char* line;
        std::vector<colour_run> runs;
        // clang-format off
    } cases[] = {
        {"V:1 style=staff", {{0, C::keyword}, {3, C::normal}, {4, C::keyword}, {9, C::normal}, {10, C::keyword}}},
        {"[V:1]", {{0, C::normal}}},
        {"M: 6/8", {{0, C::keyword}, {2, C::normal}, {3, C::number}, {4, C::normal}, {5, C::number}}},
        {"%%x", {{0, C::comment}}},
        {"K:C%r", {{0, C::normal}, {3, C::comment}}},
        {"K: C % remark", {{0, C::keyword}, {2, C::normal}, {5, C::comment}}},
        {"\"a\\\"b\" c", {{0, C::string}, {6, C::normal}}},
        {"0x1F 12e3 0xZZ 1.5", {{0, C::number}, {4, C::normal}, {5, C::number}, {9, C::normal},
                               {15, C::number}, {16, C::normal}, {17, C::number}}},
        {"V:30 V:31 V:0", {{0, C::keyword}, {4, C::normal}}},
        // A trail byte of 0x5C is no backslash: the string ends at the quote.
        {"\"\xB0\\\" A:", {{0, C::string}, {4, C::normal}, {5, C::keyword}}},
        // A Chinese character ends a token and takes the normal colour.
        {"T:\xDC\xD4\xC0\xF2", {{0, C::keyword}, {2, C::normal}}},
        {"12\xDC\xD4" "34", {{0, C::number}, {2, C::normal}, {4, C::number}}},
        // A string left open runs to the line's end; a token inside it is text.
        {"\"K: 12", {{0, C::string}}},
        {"", {{0, C::normal}}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The lists must match run for run, so neighbours of one colour have to be merged: after
        // "V:30" the blank and the out-of-range V:31 and V:0 make a single normal run from 4. An
        // empty line still yields one run at 0.
        EXPECT_EQ(ParseLine(c.line), c.runs);
    }
}

// Both functions judge a whole word. Keywords are matched exactly and with case, so "clef" passes
// but "Clef" and "tabs" do not. Voice numbers run from 1 to 30 without a leading zero, which is
// why V:01 fails along with V:0 and V:31.
TEST(AbcColouring, KeywordAndNumberTables)
{
    for (const char* word : {"A:", "w:", "Z:", "clef", "volumn", "tab", "V:", "V:1", "V:9", "V:10", "V:30"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(IsAbcKeyword(word));
    }
    for (const char* word : {"a:", "E:", "V:0", "V:31", "V:01", "Clef", "V:1a", "tabs", ""}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(IsAbcKeyword(word));
    }
    // A number has to begin with a digit; an exponent or a plus sign may follow, as in 1e5 and
    // 7+1. The hex prefix is taken in either case.
    for (const char* word : {"0", "42", "0xff", "0XAB", "1e5", "3E2", "7+1"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(IsAbcNumber(word));
    }
    // A bare "0x" fails because a hex digit must follow the prefix, and "1a" because hex letters
    // count only after it. The empty word is neither a number nor a keyword.
    for (const char* word : {"0x", "0xg1", "x1", "e5", "1a", ""}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(IsAbcNumber(word));
    }
}

// The document's buffer behind a view of usable size.
class ScriptViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        doc.OnNewDocument();
        // The view works on the document's own buffer through this pointer, so an edit made
        // through either one is seen by both.
        view = std::make_unique<CCrystalEditView>(&doc.GetTextBuffer());
        // The size is given by hand because the widget is not shown here, and row rectangles, hit
        // tests and scroll ranges depend on it.
        view->resize(600, 400);
    }
    // ASSERT_TRUE needs a function returning void and leaves only this helper when it fails: the
    // calling test is marked failed but runs on.
    void load(std::string_view text) { ASSERT_TRUE(doc.GetTextBuffer().LoadFromText(text)); }
    CCrystalTextBuffer& buffer() { return doc.GetTextBuffer(); }

    // Declared before the view so that it is destroyed after it. Members go in reverse order, and
    // the view was given a pointer to this document's buffer.
    CLorvDoc doc;
    std::unique_ptr<CCrystalEditView> view;
};

// Delete removes the character at the caret and Backspace the one before it, whole in both cases:
// from caret 3 in a D6 D0 b, Backspace takes bytes 1 and 2 and leaves the caret at 1. A lone lead
// byte goes as a single byte.
TEST_F(ScriptViewTest, DeleteAndBackspaceTakeWholeCharacters)
{
    // "a中b" and a line ending in a lone lead byte.
    struct Case {
        const char* name;
        const char* text;
        int caret;
        bool backspace;
        const char* result;
        int caret_after;
    } cases[] = {
        {"delete before",
         "a\xD6\xD0"
         "b",
         1, false, "ab", 1},
        {"backspace after",
         "a\xD6\xD0"
         "b",
         3, true, "ab", 1},
        {"delete ascii",
         "a\xD6\xD0"
         "b",
         0, false,
         "\xD6\xD0"
         "b",
         0},
        {"backspace ascii",
         "a\xD6\xD0"
         "b",
         4, true, "a\xD6\xD0", 3},
        {"delete lone lead", "ab\xB0", 2, false, "ab", 2},
        {"backspace lone lead", "ab\xB0", 3, true, "ab", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.text);
        // In the "backspace lone lead" case caret 3 is the line's end, although IsInsideDoubleByte
        // calls it inside. It must stay there: moved back to 2, Backspace would take the 'b' and
        // not the lead byte.
        view->SetCursorPos({0, c.caret});
        if (c.backspace)
            view->OnEditBackspace();
        else
            view->OnEditDelete();
        EXPECT_EQ(line_of(buffer(), 0), c.result);
        EXPECT_EQ(view->GetCursorPos(), (text_position{0, c.caret_after}));
        // The undo step records which key made it, so the two keys stay distinguishable even where
        // they remove the same bytes.
        EXPECT_EQ(buffer().GetUndoAction(), c.backspace ? text_action::backspace : text_action::delete_key);
    }
}

TEST_F(ScriptViewTest, DeleteAndBackspaceJoinLinesAtTheirEnds)
{
    load("ab\r\ncd");
    view->SetCursorPos({0, 2});
    view->OnEditDelete();
    EXPECT_EQ(buffer().GetLineCount(), 1);
    EXPECT_EQ(line_of(buffer(), 0), "abcd");

    load("ab\r\ncd");
    view->SetCursorPos({1, 0});
    view->OnEditBackspace();
    EXPECT_EQ(line_of(buffer(), 0), "abcd");
    EXPECT_EQ(view->GetCursorPos(), (text_position{0, 2}));

    // With a selection both keys delete it, as Delete.
    for (bool backspace : {false, true}) {
        SCOPED_TRACE(backspace ? "backspace" : "delete");
        load("ab\r\n\xD6\xD0"
             "cd");
        // The selection is given backwards, its first position after its second, and must be put
        // in order before deleting. It covers 'b', the line break and the two bytes of the Chinese
        // character, which leaves "a" and "cd". The caret goes to the earlier end.
        view->SetSelection({1, 2}, {0, 1});
        backspace ? view->OnEditBackspace() : view->OnEditDelete();
        EXPECT_EQ(buffer().GetWholeText(), "acd");
        EXPECT_EQ(view->GetCursorPos(), (text_position{0, 1}));
        EXPECT_FALSE(view->IsSelection());
        EXPECT_EQ(buffer().GetUndoAction(), text_action::delete_key);
    }

    // Nothing after the last line's end, nothing before the first line's start.
    load("ab");
    view->SetCursorPos({0, 2});
    view->OnEditDelete();
    view->SetCursorPos({0, 0});
    view->OnEditBackspace();
    EXPECT_EQ(line_of(buffer(), 0), "ab");
    // Loading leaves the undo list empty, and a key that finds nothing to delete must not add a
    // step to it.
    EXPECT_FALSE(buffer().CanUndo());
}

TEST_F(ScriptViewTest, CaretNeverStopsInsideACharacter)
{
    load("a\xD6\xD0\xCE\xC4"
         "b");   // a中文b
    // The characters start at bytes 0, 1, 3 and 5, and the line ends at 6. From 5 the Left key
    // stops at 3, 1 and 0, and the fourth press has nowhere to go and stays at 0.
    view->SetCursorPos({0, 5});
    std::vector<int> stops;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(view.get(), Qt::Key_Left);
        stops.push_back(view->GetCursorPos().ch);
    }
    EXPECT_EQ(stops, (std::vector<int>{3, 1, 0, 0}));
    stops.clear();
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(view.get(), Qt::Key_Right);
        stops.push_back(view->GetCursorPos().ch);
    }
    EXPECT_EQ(stops, (std::vector<int>{1, 3, 5, 6}));

    // A position on a second byte is moved back onto the character.
    view->SetCursorPos({0, 2});
    EXPECT_EQ(view->GetCursorPos().ch, 1);
    // Down from the middle of a character lands after it.
    load("abc\r\n\xD6\xD0\xCE\xC4");
    view->SetCursorPos({0, 3});
    QTest::keyClick(view.get(), Qt::Key_Down);
    // Column 3 is the second byte of the second character, which covers 2 and 3. Moving between
    // lines rounds forward to 4, whereas SetCursorPos above rounds back.
    EXPECT_EQ(view->GetCursorPos(), (text_position{1, 4}));
}

TEST_F(ScriptViewTest, ClickOnEitherHalfOfAChineseCharacterPutsTheCaretBeforeIt)
{
    // Columns are counted in cells of one byte each: 'a' has cell 0, the Chinese character cells 1
    // and 2, 'b' cell 3. A click at 2.95 is in the right half of the wide character and still
    // gives 1, and 9.0 is past the text and gives the line's length, 4.
    load("a\xD6\xD0"
         "b");
    const QRect row = view->LineRect(0);
    const double w = view->GetCharWidth();
    const int x0 = row.left() + 4;   // the text's left margin
    struct Case {
        double column;
        int ch;
    } cases[] = {{0.2, 0}, {1.2, 1}, {1.9, 1}, {2.5, 1}, {2.95, 1}, {3.2, 3}, {9.0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The cast drops the fraction, which moves a point left by less than a pixel, so a column
        // just short of a cell's edge cannot slip across it.
        const QPoint p(x0 + static_cast<int>(c.column * w), row.center().y());
        EXPECT_EQ(view->ClientToText(p), (text_position{0, c.ch}));
    }
}

TEST_F(ScriptViewTest, TypingUndoAndRedoGoThroughTheDocumentsBuffer)
{
    load("K:C");
    view->show();
    view->setFocus();
    view->SetCursorPos({0, 3});
    QTest::keyClicks(view.get(), " ab");
    // Return belongs to the typing step like a letter does, and stores its line break as CR LF
    // whatever the platform.
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClicks(view.get(), "cd");
    EXPECT_EQ(buffer().GetWholeText(), "K:C ab\r\ncd");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(buffer().GetUndoAction(), text_action::typing);

    // Typing without a caret move in between is one step.
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(buffer().GetWholeText(), "K:C");
    // Undo also puts the caret back to where the step began, so typing can go on from there.
    EXPECT_EQ(view->GetCursorPos(), (text_position{0, 3}));
    QTest::keyClick(view.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(buffer().GetWholeText(), "K:C ab\r\ncd");

    // A caret move ends the step.
    QTest::keyClick(view.get(), Qt::Key_Home);
    QTest::keyClicks(view.get(), "x");
    view->OnEditUndo();
    EXPECT_EQ(buffer().GetWholeText(), "K:C ab\r\ncd");
    view->OnEditRedo();
    EXPECT_EQ(line_of(buffer(), 1), "xcd");

    // Typing over a selection replaces it.
    view->SetSelection({0, 0}, {0, 3});
    QTest::keyClicks(view.get(), "T:");
    EXPECT_EQ(line_of(buffer(), 0), "T: ab");

    // A read-only buffer takes nothing.
    buffer().SetReadOnly(true);
    const std::string before = buffer().GetWholeText();
    QTest::keyClicks(view.get(), "zz");
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(buffer().GetWholeText(), before);
}

TEST_F(ScriptViewTest, InputMethodCommitInsertsGbkBytes)
{
    load("T:");
    view->SetCursorPos({0, 2});
    // An event with preedit text and no commit string is a composition in progress; it is shown to
    // the user but must leave the buffer alone.
    QInputMethodEvent compose(QStringLiteral("mo"), {});
    QApplication::sendEvent(view.get(), &compose);
    EXPECT_EQ(line_of(buffer(), 0), "T:");   // composing text is not in the buffer
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("茉莉花"));
    QApplication::sendEvent(view.get(), &commit);
    EXPECT_EQ(line_of(buffer(), 0), "T:\xDC\xD4\xC0\xF2\xBB\xA8");
    // The caret counts bytes: two for "T:" and two for each of the three characters make 8.
    EXPECT_EQ(view->GetCursorPos(), (text_position{0, 8}));
    // The input method places its window at the caret, after four characters.
    const QRect caret = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The expected place is the margin plus eight cells. The tolerance of 2 pixels allows for a
    // cell width that is not a whole number.
    EXPECT_NEAR(caret.left(), view->LineRect(0).left() + 4 + 8 * view->GetCharWidth(), 2);
    // The input method counts in characters of Unicode text, not in GBK bytes, so the byte caret 8
    // has to be converted to 5.
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);   // "T:" and three characters
    // And it leaves as one character each.
    view->OnEditBackspace();
    EXPECT_EQ(line_of(buffer(), 0), "T:\xDC\xD4\xC0\xF2");
}

TEST_F(ScriptViewTest, ClipboardCarriesTextAndPasteSplitsLines)
{
    load("X:1\r\nT:\xD6\xD0");
    view->SetSelection({0, 2}, {1, 4});
    view->OnEditCopy();
    // The clipboard gets Unicode with plain line feeds, while the buffer holds GBK with CR LF.
    // Paste has to convert both back, which the round trip below checks.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\nT:中"));
    view->OnEditCut();
    EXPECT_EQ(buffer().GetWholeText(), "X:");
    EXPECT_EQ(buffer().GetUndoAction(), text_action::cut);
    view->OnEditPaste();
    EXPECT_EQ(buffer().GetWholeText(), "X:1\r\nT:\xD6\xD0");
    EXPECT_EQ(view->GetCursorPos(), (text_position{1, 4}));
    EXPECT_EQ(buffer().GetUndoAction(), text_action::paste);

    // Line ends of any style split lines.
    load("");
    // The CR LF pair counts as one break: if CR and LF were each taken alone, an empty line would
    // appear between b and c.
    QApplication::clipboard()->setText(QStringLiteral("a\rb\r\nc\nd"));
    view->OnEditPaste();
    EXPECT_EQ(buffer().GetWholeText(), "a\r\nb\r\nc\r\nd");
}

// Copy needs a selection, cut a selection and a writable buffer, paste clipboard text and a
// writable buffer. Find is offered in each of these states.
TEST_F(ScriptViewTest, ContextMenuOffersWhatCanBeDone)
{
    load("K:C");
    struct Case {
        const char* name;
        bool selection, read_only, clipboard;
        std::vector<bool> enabled;   // cut, copy, paste, find
    } cases[] = {
        {"caret only", false, false, false, {false, false, false, true}},
        {"selection", true, false, false, {true, true, false, true}},
        {"clipboard text", false, false, true, {false, false, true, true}},
        {"read-only selection", true, true, true, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard belongs to the whole application and may hold text from an earlier test or
        // case, so each case sets or clears it.
        if (c.clipboard)
            QApplication::clipboard()->setText(QStringLiteral("x"));
        else
            QApplication::clipboard()->clear();
        buffer().SetReadOnly(c.read_only);
        if (c.selection)
            view->SetSelection({0, 0}, {0, 2});
        else
            view->SetCursorPos({0, 1});
        // No parent is passed, so the unique_ptr is the menu's only owner.
        std::unique_ptr<QMenu> menu(view->CreateContextMenu(nullptr));
        std::vector<QString> texts;
        std::vector<bool> enabled;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            texts.push_back(a->text());
            enabled.push_back(a->isEnabled());
        }
        EXPECT_EQ(texts, (std::vector<QString>{"剪切", "复制", "粘贴", "查找"}));
        EXPECT_EQ(enabled, c.enabled);
    }
    // Its commands act on the view.
    buffer().SetReadOnly(false);
    view->SetSelection({0, 0}, {0, 2});
    std::unique_ptr<QMenu> menu(view->CreateContextMenu(nullptr));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(line_of(buffer(), 0), "C");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("K:"));
}

TEST_F(ScriptViewTest, FindMatchesWholeCharactersAndWraps)
{
    // "\xD6\x61" is one character whose trail byte is 'a'.
    load("x \xD6"
         "a B\r\nab A");
    struct Case {
        const char* what;
        bool match_case;
        bool backward;
        text_position from;
        bool found;
        text_position start;
    } cases[] = {
        {"a", true, false, {0, 0}, true, {1, 0}},   // not the trail byte
        {"A", false, false, {0, 0}, true, {1, 0}},
        {"A", true, false, {0, 0}, true, {1, 3}},
        {"b", false, false, {1, 2}, true, {0, 5}},   // wraps to the top
        {"a", true, true, {0, 0}, true, {1, 0}},     // backward wraps to the bottom
        {"\xD6"
         "a",
         true,
         false,
         {1, 0},
         true,
         {0, 2}},
        {"zz", false, false, {0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The search starts at the caret, and setting it also drops the selection left by the
        // previous case's match.
        view->SetCursorPos(c.from);
        EXPECT_EQ(view->FindText(c.what, c.match_case, c.backward), c.found);
        if (c.found) {
            text_position s, e;
            view->GetSelection(s, e);
            EXPECT_EQ(s, c.start);
            // A match is left selected, and its length in bytes equals that of the search text.
            EXPECT_EQ(e.ch - s.ch, static_cast<int>(std::string_view(c.what).size()));
        }
    }
}

// The search goes on after the replaced text. With "aa" to "b" in "aaa" the first two letters are
// taken and one is left, giving "ba"; with "a" to "aa" the new letters are stepped over, so the
// count is 2 and the loop ends.
TEST_F(ScriptViewTest, ReplaceAllIsOneUndoStep)
{
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        bool match_case;
        int count;
        const char* result;
    } cases[] = {
        {"C D c\r\nc", "c", "e", false, 3, "e D e\r\ne"},
        {"C D c\r\nc", "c", "e", true, 2, "C D e\r\ne"},
        {"aaa", "aa", "b", true, 1, "ba"},    // matches do not overlap
        {"aa", "a", "aa", true, 2, "aaaa"},   // nor is a replacement searched again
        {"x\xD6"
         "a a",
         "a", "b", true, 1,
         "x\xD6"
         "a b"},   // not the trail byte
        {"a|b|c", "|", "\n", true, 2, "a\r\nb\r\nc"},
        {"ab", "z", "y", true, 0, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.find);
        load(c.text);
        EXPECT_EQ(view->ReplaceAll(c.find, c.with, c.match_case), c.count);
        EXPECT_EQ(buffer().GetWholeText(), c.result);
        if (c.count > 0) {
            EXPECT_EQ(buffer().GetUndoAction(), text_action::replace);
            // A single undo has to bring back the entire text, including the case with three hits
            // on two lines. With no hits there is no step to undo, so that case is left out.
            view->OnEditUndo();
            EXPECT_EQ(buffer().GetWholeText(), c.text);
        }
    }
}

TEST_F(ScriptViewTest, RandomEditingKeepsTheCaretOnCharacterBoundaries)
{
    // Lines with lone lead bytes, pairs whose trail byte is ASCII, tabs and bars.
    load("a\xB0\r\n\xD6"
         "a\tb|\xCE\xC4\r\n\r\n\xFF\r\n|: C D :|");
    view->show();
    // The fixed seed gives the same sequence of numbers on each run, so a reported step can be
    // reached again.
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken. The result lies in 0 to n - 1, and n must not be zero.
        return (seed >> 8) % n;
    };
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,        Qt::Key_Down,   Qt::Key_Home,
                            Qt::Key_End,  Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Tab};
    const char* texts[] = {"x", "\xD6\xD0", "|", "\xB0", "%"};
    for (int step = 0; step < 3000; ++step) {
        switch (next(10)) {
        case 0:
        case 1:
            // One key in four comes with Shift, which makes the arrow keys build selections for
            // the cut, copy and typing steps to work on.
            QTest::keyClick(view.get(), keys[next(std::size(keys))], next(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
            break;
        case 2:
            // Inserting a lone B0 before a letter turns that letter into its trail byte. The
            // position just after the inserted byte is then inside a character, and the caret has
            // to move off it.
            view->InsertAtCaret(texts[next(std::size(texts))], text_action::typing);
            break;
        case 3:
            view->OnEditUndo();
            break;
        case 4:
            view->OnEditRedo();
            break;
        case 5: {
            const QRect area = view->rect();
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(next(area.width() - 20), next(area.height())));
            break;
        }
        case 6:
            next(2) ? view->OnEditCut() : view->OnEditCopy();
            break;
        case 7:
            view->OnEditPaste();
            break;
        case 8:
            view->ReplaceAll(texts[next(std::size(texts))], texts[next(std::size(texts))], true);
            break;
        case 9:
            if (next(2))
                view->FindText(texts[next(std::size(texts))], false, next(2));
            else
                view->SetOverwriteMode(!view->GetOverwriteMode());
            break;
        }
        // The checks run after each step and stop the test at the first bad one, before later
        // steps can hide where it went wrong.
        const text_position caret = view->GetCursorPos();
        ASSERT_GE(caret.line, 0);
        ASSERT_LT(caret.line, buffer().GetLineCount());
        const std::string line = line_of(buffer(), caret.line);
        ASSERT_LE(caret.ch, static_cast<int>(line.size())) << "step " << step;
        // The end of the line is a valid caret position but is kept from the check below: after a
        // lone lead byte at the end, IsInsideDoubleByte is true there.
        if (caret.ch < static_cast<int>(line.size())) {
            ASSERT_FALSE(IsInsideDoubleByte(line, caret.ch)) << "step " << step;
        }
    }
    view->grab();   // and it still draws
}

TEST_F(ScriptViewTest, WheelScrollsOneLinePerMessage)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "abc\r\n";
    load(text);
    // Only the sign of the vertical delta counts: -120 and -1200 each scroll one line down, 960
    // and 1 each one line up. A zero delta scrolls down, unless the movement is sideways, which
    // leaves the top line alone. At the top a further step up does nothing.
    struct Step {
        int delta;
        int top;
        int sideways = 0;
    } steps[] = {{-120, 1}, {-1200, 2}, {0, 3}, {120, 2}, {960, 1}, {0, 1, -120}, {1, 0}, {120, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.delta << " " << s.sideways);
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(s.sideways, s.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &wheel);
        EXPECT_EQ(view->GetTopLine(), s.top);
    }
}

TEST_F(ScriptViewTest, SharedScrollBarIsSetOnlyInScriptMode)
{
    load(std::string(500, 'a'));
    QScrollBar shared(Qt::Horizontal);
    shared.setRange(0, 7);
    shared.setValue(3);
    int mode = 2;
    // The callback captures the local mode by reference, so assigning to it below changes what the
    // view is told at its next query.
    view->set_shared_scroll_bar(&shared, [&] { return mode; });
    view->ScrollToChar(40);
    // The view itself scrolls in either mode; only writing to the shared bar depends on the mode.
    EXPECT_EQ(view->GetOffsetChar(), 40);
    EXPECT_EQ(shared.maximum(), 7);   // the score views' settings stay
    EXPECT_EQ(shared.value(), 3);

    mode = 1;
    view->UpdateScrollInfo();
    // A line of 500 letters counts as 501 columns, and the range ends where the last of them is
    // just in view.
    EXPECT_EQ(shared.maximum(), 501 - view->GetScreenChars());
    EXPECT_EQ(shared.value(), 40);
    // The bar's messages scroll the view.
    view->OnMessage(kWmHScroll, make_scroll_wparam(0, scroll_code::line_right), 0);
    EXPECT_EQ(view->GetOffsetChar(), 41);
    // The slider is moved first so that the bar and the message carry the same position, 100, as
    // they would while the thumb is dragged.
    shared.setSliderPosition(100);
    view->OnMessage(kWmHScroll, make_scroll_wparam(100, scroll_code::thumb_track),
                    reinterpret_cast<lorv::MessageLParam>(&shared));
    EXPECT_EQ(view->GetOffsetChar(), 100);
    EXPECT_EQ(shared.value(), 100);
}

// Records what each paint event covered.
class RecordingView : public CCrystalEditView {
public:
    using CCrystalEditView::CCrystalEditView;
    // The union of the regions from all paint events since it was last cleared, as one key press
    // may cause more than one event.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        CCrystalEditView::paintEvent(event);
    }
};

TEST(ScriptViewRepaint, TypingInABigScriptRepaintsOneLine)
{
    CLorvDoc doc;
    doc.OnNewDocument();
    std::string text = "X:1\r\nT:big\r\nK:C\r\n";
    for (int i = 0; i < 5000; ++i)
        text += "|: C D E F | G A B c :|\r\n";
    ASSERT_TRUE(doc.GetTextBuffer().LoadFromText(text));
    RecordingView view(&doc.GetTextBuffer());
    view.resize(640, 480);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    view.SetCursorPos({10, 4});
    // Repaints asked for by showing the window and moving the caret are still queued. They are
    // delivered here, or they would be counted against the first key.
    QApplication::processEvents();
    struct Key {
        const char* name;
        std::function<void()> press;
    } keys[] = {
        {"letter", [&] { QTest::keyClicks(&view, "g"); }},
        {"backspace", [&] { QTest::keyClick(&view, Qt::Key_Backspace); }},
        {"delete", [&] { QTest::keyClick(&view, Qt::Key_Delete); }},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        view.painted = QRegion();
        key.press();
        QApplication::processEvents();
        const QRect line = view.LineRect(10);
        // Checked first, because an empty region would say nothing about which line was drawn.
        EXPECT_FALSE(view.painted.isEmpty());
        EXPECT_TRUE(line.contains(view.painted.boundingRect()))
            << "painted " << view.painted.boundingRect().y() << "+" << view.painted.boundingRect().height();
    }
}

}   // namespace

namespace {

// Whether some pixel of the cell range (columns first .. last of a line) passes.
template <typename Test>
bool any_pixel(const QImage& image, const CCrystalEditView& view, int line, int first, int last, Test test)
{
    // Columns are cells of one byte, counted from the text margin of 4 pixels. The last column is
    // included, so the range ends at the left edge of the cell after it. Widget coordinates are
    // used as image pixels, which holds for a device pixel ratio of 1.
    const QRect row = view.LineRect(line);
    const int x0 = row.left() + 4 + static_cast<int>(first * view.GetCharWidth());
    const int x1 = row.left() + 4 + static_cast<int>((last + 1) * view.GetCharWidth());
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = x0; x < x1 && x < image.width(); ++x)
            if (test(QColor(image.pixel(x, y))))
                return true;
    return false;
}

TEST(ScriptViewPicture, DrawsTheScriptColouredAndChineseText)
{
    CLorvDoc doc;
    doc.OnNewDocument();
    // The script is converted to GBK before loading, so each Chinese character takes two cells:
    // the title fills columns 2 to 7.
    ASSERT_TRUE(doc.GetTextBuffer().LoadFromText(lorv::utf8_to_gbk(
        "X:1\r\nT:茉莉花\r\nM: 6/8\r\nK:C % 江苏民歌\r\n|: C2 D E :| \"Am\" [V:1] 0x1F\r\nw: 好 一 朵\r\n")));
    CCrystalEditView view(&doc.GetTextBuffer());
    view.resize(520, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage picture = view.grab().toImage();
    // With the variable set, the picture is saved to that path for viewing; the checks do not
    // depend on it.
    if (const QByteArray out = qgetenv("LORV_SCRIPT_VIEW_PNG"); !out.isEmpty())
        picture.save(QString::fromLocal8Bit(out));

    // These tests accept ranges and not exact values, since smoothed glyph edges blend the ink
    // with the background.
    auto blue = [](QColor c) { return c.blue() > 160 && c.red() < 90 && c.green() < 90; };
    auto purple = [](QColor c) { return c.red() > 70 && c.blue() > 70 && c.green() < 60; };
    auto red = [](QColor c) { return c.red() > 120 && c.green() < 60 && c.blue() < 60; };
    auto green = [](QColor c) { return c.green() > 70 && c.red() < 60 && c.blue() < 60; };
    auto grey = [](QColor c) {
        // The three channels differ by at most 11, and the limit on red keeps the white background
        // from passing.
        return c.red() < 200 && std::abs(c.red() - c.blue()) < 12 && std::abs(c.red() - c.green()) < 12;
    };
    auto dark = [](QColor c) { return c.lightness() < 128; };
    struct Case {
        const char* what;
        int line, first, last;
        std::function<bool(QColor)> test;
        bool expected;
    } cases[] = {
        {"keyword T:", 1, 0, 0, purple, true}, {"Chinese title", 1, 2, 7, dark, true},
        {"number 6", 2, 3, 3, red, true},      {"slash is plain", 2, 4, 4, red, false},
        {"comment", 3, 4, 5, grey, true},      {"comment's Chinese", 3, 6, 13, grey, true},
        {"bar |", 4, 0, 0, blue, true},        {"note C is plain", 4, 3, 3, blue, false},
        {"string", 4, 13, 16, green, true},    {"hex number", 4, 24, 27, red, true},
        {"lyrics", 5, 3, 4, dark, true},       {"below the text", 7, 0, 30, dark, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(any_pixel(picture, view, c.line, c.first, c.last, c.test), c.expected);
    }

    // A selection from the middle of one line into the next is shaded to
    // its ends, and only there.
    view.SetSelection({4, 3}, {5, 2});
    const QImage selected = view.grab().toImage();
    if (const QByteArray out = qgetenv("LORV_SCRIPT_VIEW_PNG"); !out.isEmpty())
        selected.save(QString::fromLocal8Bit(out + ".selected.png"));
    // The shading is a flat fill, so it can be compared exactly, unlike the glyphs.
    auto shaded = [](QColor c) { return c == QColor(173, 214, 255); };
    EXPECT_FALSE(any_pixel(selected, view, 4, 0, 2, shaded));
    EXPECT_TRUE(any_pixel(selected, view, 4, 3, 3, shaded));
    EXPECT_TRUE(any_pixel(selected, view, 4, 28, 28, shaded));   // past the line's end
    EXPECT_TRUE(any_pixel(selected, view, 5, 0, 1, shaded));
    EXPECT_FALSE(any_pixel(selected, view, 5, 2, 10, shaded));
    EXPECT_FALSE(any_pixel(selected, view, 3, 0, 20, shaded));
}

}   // namespace
