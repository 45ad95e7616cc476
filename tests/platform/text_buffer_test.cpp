#include "platform/text_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Lines = std::vector<std::string>;

void fill(CCrystalTextBuffer& buffer, const Lines& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    buffer.LoadFromText(text, crlf_style::dos);
}

// An owner that keeps the modified flag itself, as the document does.
class OwnedBuffer : public CCrystalTextBuffer {
public:
    void SetModified(bool modified) override
    {
        owner_flag = modified;
        ++calls;
    }
    bool IsModified() const override { return owner_flag; }
    bool owner_flag = false;
    int calls = 0;
};

}   // namespace

TEST(TextBuffer, InsertionSplitsLinesAtLineEnds)
{
    CCrystalTextBuffer b;
    ASSERT_TRUE(b.InitNew());
    EXPECT_EQ(b.GetLines(), Lines{""});

    int line = -1, ch = -1;
    ASSERT_TRUE(b.InsertText(0, 0, "%LORV2\r\nT: Title\r\n", line, ch, text_action::paste));
    EXPECT_EQ(b.GetLines(), (Lines{"%LORV2", "T: Title", ""}));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(ch, 0);

    // In the middle of a line: the tail moves behind the inserted text.
    ASSERT_TRUE(b.InsertText(1, 3, "X\r\nY\nZ", line, ch));
    EXPECT_EQ(b.GetLines(), (Lines{"%LORV2", "T: X", "Y", "ZTitle", ""}));
    EXPECT_EQ(line, 3);
    EXPECT_EQ(ch, 1);
    EXPECT_EQ(b.GetLineLength(3), 6);
    EXPECT_STREQ(b.GetLineChars(3), "ZTitle");

    // A lone CR stays in the line; a position past the end is the line's end.
    ASSERT_TRUE(b.InsertText(0, 99, "a\rb", line, ch));
    EXPECT_EQ(b.GetLines()[0], "%LORV2a\rb");
    EXPECT_EQ(ch, 9);

    EXPECT_FALSE(b.InsertText(5, 0, "x"));
    EXPECT_FALSE(b.InsertText(-1, 0, "x"));
    EXPECT_EQ(b.GetLineCount(), 5);
    EXPECT_EQ(b.GetText(1, 3, 3, 1), "X\r\nY\r\nZ");
    EXPECT_EQ(b.GetText(1, 3, 3, 1, "\n"), "X\nY\nZ");
}

TEST(TextBuffer, DeletionSpansLineEnds)
{
    CCrystalTextBuffer b;
    fill(b, {"abc", "def", "ghi", "jkl"});

    ASSERT_TRUE(b.DeleteText(0, 1, 2, 1, text_action::delete_selection));
    EXPECT_EQ(b.GetLines(), (Lines{"ahi", "jkl"}));

    // A whole line with its line end: (n, 0) to (n + 1, 0).
    fill(b, {"abc", "def", "ghi"});
    ASSERT_TRUE(b.DeleteText(1, 0, 2, 0));
    EXPECT_EQ(b.GetLines(), (Lines{"abc", "ghi"}));
    // The characters of a line only.
    ASSERT_TRUE(b.DeleteText(1, 0, 1, b.GetLineLength(1)));
    EXPECT_EQ(b.GetLines(), (Lines{"abc", ""}));
    // The last line as a whole goes with the line end before it.
    ASSERT_TRUE(b.DeleteText(1, 0, 2, 0));
    EXPECT_EQ(b.GetLines(), (Lines{"abc"}));
    ASSERT_TRUE(b.Undo());
    EXPECT_EQ(b.GetLines(), (Lines{"abc", ""}));
    // Otherwise an end beyond the last line is the end of the buffer.
    ASSERT_TRUE(b.DeleteText(0, 2, 7, 0));
    EXPECT_EQ(b.GetLines(), (Lines{"ab"}));
    ASSERT_TRUE(b.DeleteText(0, 0, 1, 0));
    EXPECT_EQ(b.GetLines(), (Lines{""}));
    fill(b, {"ab"});

    EXPECT_FALSE(b.DeleteText(0, 2, 0, 1));   // end before start
    EXPECT_FALSE(b.DeleteText(3, 0, 3, 1));
    EXPECT_EQ(b.GetLines(), (Lines{"ab"}));
}

TEST(TextBuffer, OneUndoStepTakesBackAWholeGroupAndRedoRepeatsIt)
{
    CCrystalTextBuffer b;
    const Lines original{"X:1", "K:C", "abc|", "def|"};
    fill(b, original);

    // A screen edit: rewrite line 2, drop line 3, add a line after line 1.
    b.BeginUndoGroup();
    ASSERT_TRUE(b.DeleteText(2, 0, 2, b.GetLineLength(2), text_action::delete_selection));
    ASSERT_TRUE(b.InsertText(2, 0, "a2 bc|", text_action::paste));
    ASSERT_TRUE(b.DeleteText(3, 0, 4, 0, text_action::delete_selection));
    ASSERT_TRUE(b.InsertText(1, b.GetLineLength(1), "\r\nV:1", text_action::paste));
    b.FlushUndoGroup();
    const Lines edited{"X:1", "K:C", "V:1", "a2 bc|"};
    ASSERT_EQ(b.GetLines(), edited);

    EXPECT_TRUE(b.CanUndo());
    EXPECT_EQ(b.GetUndoAction(), text_action::delete_selection);
    int line = -1, ch = -1;
    ASSERT_TRUE(b.Undo(&line, &ch));
    EXPECT_EQ(b.GetLines(), original);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(ch, 0);
    EXPECT_FALSE(b.CanUndo());
    EXPECT_FALSE(b.Undo());

    ASSERT_TRUE(b.CanRedo());
    ASSERT_TRUE(b.Redo());
    EXPECT_EQ(b.GetLines(), edited);
    EXPECT_FALSE(b.CanRedo());
    ASSERT_TRUE(b.Undo());
    EXPECT_EQ(b.GetLines(), original);
}

TEST(TextBuffer, StepsOutsideGroupsMergingAndNesting)
{
    CCrystalTextBuffer b;
    b.InitNew();
    b.InsertText(0, 0, "a");
    b.InsertText(0, 1, "b");
    ASSERT_TRUE(b.Undo());
    EXPECT_EQ(b.GetLines(), Lines{"a"});

    // Typing merges into the step before it.
    b.BeginUndoGroup(true);
    b.InsertText(0, 1, "c", text_action::typing);
    b.FlushUndoGroup();
    EXPECT_EQ(b.GetLines(), Lines{"ac"});
    EXPECT_FALSE(b.CanRedo());   // the new change dropped the redo step
    ASSERT_TRUE(b.Undo());
    EXPECT_EQ(b.GetLines(), Lines{""});
    ASSERT_TRUE(b.Redo());

    // A group opened inside a group joins it.
    b.BeginUndoGroup();
    b.InsertText(0, 2, "d");
    b.BeginUndoGroup();
    b.InsertText(0, 3, "e");
    b.FlushUndoGroup();
    b.InsertText(0, 4, "f");
    b.FlushUndoGroup();
    EXPECT_EQ(b.GetLines(), Lines{"acdef"});
    ASSERT_TRUE(b.Undo());
    EXPECT_EQ(b.GetLines(), Lines{"ac"});
}

TEST(TextBuffer, UndoRestoresBytesExactly)
{
    CCrystalTextBuffer b;
    fill(b, {"a\rb", "\xBA\xDA\xCC\xE5", "", "c\n"});
    const Lines before = b.GetLines();
    ASSERT_TRUE(b.DeleteText(0, 0, 3, 1));
    ASSERT_TRUE(b.Undo());
    EXPECT_EQ(b.GetLines(), before);
}

TEST(TextBuffer, ModifiedFlagGoesToTheOwnerAndFollowsTheSavedPoint)
{
    OwnedBuffer b;
    b.LoadFromText("K:C\r\nabc");
    EXPECT_FALSE(b.IsModified());
    b.InsertText(1, 3, "d", text_action::typing);
    EXPECT_TRUE(b.owner_flag);
    b.MarkSaved();
    EXPECT_FALSE(b.owner_flag);
    b.InsertText(1, 4, "e");
    EXPECT_TRUE(b.owner_flag);
    b.Undo();
    EXPECT_FALSE(b.owner_flag);   // back at the saved text
    b.Undo();
    EXPECT_TRUE(b.owner_flag);
    b.Redo();
    EXPECT_FALSE(b.owner_flag);
    // A new change after undoing past the save makes the saved text unreachable.
    b.Undo();
    b.InsertText(0, 0, "%");
    b.Undo();
    EXPECT_TRUE(b.owner_flag);
    EXPECT_GT(b.calls, 0);
}

TEST(TextBuffer, ReadOnlyAndUninitialisedBuffersRefuseChanges)
{
    CCrystalTextBuffer b;
    EXPECT_EQ(b.GetLineCount(), 0);
    EXPECT_FALSE(b.InsertText(0, 0, "x"));
    EXPECT_STREQ(b.GetLineChars(0), "");
    EXPECT_EQ(b.GetWholeText(), "");

    b.LoadFromText("abc");
    b.InsertText(0, 3, "d");
    b.SetReadOnly();
    EXPECT_FALSE(b.InsertText(0, 0, "x"));
    EXPECT_FALSE(b.DeleteText(0, 0, 0, 1));
    EXPECT_FALSE(b.Undo());
    b.SetReadOnly(false);
    EXPECT_TRUE(b.Undo());
    EXPECT_EQ(b.GetLines(), Lines{"abc"});

    b.FreeAll();
    EXPECT_FALSE(b.IsInitialized());
    EXPECT_EQ(b.GetLineCount(), 0);
    EXPECT_FALSE(b.CanUndo());
}

TEST(TextBuffer, UndoLimitDropsTheOldestSteps)
{
    CCrystalTextBuffer b;
    b.InitNew();
    b.SetUndoLimit(2);
    b.InsertText(0, 0, "a");
    b.InsertText(0, 1, "b");
    b.InsertText(0, 2, "c");
    EXPECT_TRUE(b.Undo());
    EXPECT_TRUE(b.Undo());
    EXPECT_FALSE(b.Undo());
    EXPECT_EQ(b.GetLines(), Lines{"a"});
    EXPECT_TRUE(b.IsModified());   // the saved (empty) text was dropped from the history
}

TEST(TextBuffer, DocumentBytesLoadAndSaveByTheirLineEndStyle)
{
    struct Case {
        std::string bytes;
        int style;
        Lines lines;
    };
    const Case cases[] = {
        {"", crlf_style::dos, {""}},
        {"a\r\nb\r\n", crlf_style::dos, {"a", "b", ""}},
        {"a\r\nb", crlf_style::dos, {"a", "b"}},
        {"a\n\rb", crlf_style::lf_cr, {"a", "b"}},
        {"a\nb\n", crlf_style::lf, {"a", "b", ""}},
        // The first LF decides; later lone LFs stay in their lines.
        {"x\r\ny\nz\r\n", crlf_style::dos, {"x", "y\nz", ""}},
        // CR CR LF: the second CR breaks the match and LF does not restart it.
        {"p\r\r\nq", crlf_style::dos, {"p\r\r\nq"}},
        {"lone\rcr", crlf_style::dos, {"lone\rcr"}},
    };
    for (const Case& c : cases) {
        CCrystalTextBuffer b;
        ASSERT_TRUE(b.LoadFromText(c.bytes));
        EXPECT_EQ(b.GetCRLFMode(), c.style) << c.bytes;
        EXPECT_EQ(b.GetLines(), c.lines) << c.bytes;
        EXPECT_EQ(b.GetWholeText(), c.bytes);
        EXPECT_FALSE(b.IsModified());
        EXPECT_FALSE(b.CanUndo());
    }

    CCrystalTextBuffer b;
    b.LoadFromText(std::string("ab\0cd\r\nef", 9));
    EXPECT_EQ(b.GetLines(), (Lines{"ab", "ef"}));   // a NUL cuts its line
    EXPECT_EQ(b.GetWholeText(crlf_style::lf), "ab\nef");

    // No LF in the first 32768 bytes: CR LF, even though an LF comes later.
    const std::string late = std::string(32768, 'x') + "\ny";
    b.LoadFromText(late);
    EXPECT_EQ(b.GetCRLFMode(), crlf_style::dos);
    EXPECT_EQ(b.GetLineCount(), 1);
}

TEST(TextBuffer, ListenersHearEveryChange)
{
    CCrystalTextBuffer b;
    b.InitNew();
    std::vector<CCrystalTextBuffer::Change> seen;
    const int id = b.AddChangeListener([&](const CCrystalTextBuffer::Change& c) { seen.push_back(c); });
    b.InsertText(0, 0, "ab\r\ncd");
    b.DeleteText(0, 1, 1, 1);
    b.Undo();
    b.RemoveChangeListener(id);
    b.Redo();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, CCrystalTextBuffer::Change::Insert);
    EXPECT_EQ(seen[0].end_line, 1);
    EXPECT_EQ(seen[0].end_char, 2);
    EXPECT_EQ(seen[1].kind, CCrystalTextBuffer::Change::Delete);
    EXPECT_EQ(seen[2].kind, CCrystalTextBuffer::Change::Insert);
    EXPECT_EQ(seen[2].start_char, 1);
}
