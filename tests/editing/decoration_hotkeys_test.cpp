// Decoration hotkeys and the decoration picker: keys bound, refused and
// removed, "default.acc" kept, and the two dialogs on the offscreen platform.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "editing/decoration_dialogs.h"
#include "editing/decoration_hotkeys.h"
#include "editing/edit_hotkey_dialog.h"
#include "editing/edit_hotkeys.h"
#include "notation/hook_guard.h"
#include "notation/user_decorations.h"
#include "tests/engine_state_fixture.h"

namespace {

// Fills just the text and the font; the other fields keep the defaults of HotkeyEntry, and the key
// is written later by assign_decoration_hotkey. An empty font makes the entry a symbol decoration
// such as "!STACC!", a font name makes it a text decoration.
HotkeyEntry text_entry(const char* text, const char* font = "")
{
    HotkeyEntry e;
    e.text = text;
    e.font = font;
    return e;
}

// Reads the first hotkey_count places in table order, so a freed or stale place beyond the count
// doesn't show up in a comparison.
std::vector<std::string> table_texts()
{
    std::vector<std::string> texts;
    for (int i = 0; i < hotkey_count; ++i)
        texts.push_back(hotkey_table[i].text);
    return texts;
}

// Starts each test with an empty hotkey table and with a recorder in place of the message box. A
// refusal can then be checked through messages_, and no box waits for a click.
class DecorationHotkeys : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        // Setting the count to zero is enough to empty the table, since places at or beyond
        // hotkey_count don't count as bound.
        hotkey_count = 0;
        // decoration_message_box() hands out the installed function by reference, so the old one
        // is copied before the next statement overwrites it.
        box_ = decoration_message_box();
        decoration_message_box() = [this](QWidget*, const QString& caption, const QString& text) {
            // Caption and text are joined with a bar so that one string comparison covers both.
            messages_.push_back(caption + "|" + text);
        };
    }
    void TearDown() override
    {
        // The recorder holds a pointer to this fixture. It has to go before the fixture is
        // destroyed, or a later message would write to a dead object.
        decoration_message_box() = box_;
        EngineStateTest::TearDown();
    }
    std::function<void(QWidget*, const QString&, const QString&)> box_;
    std::vector<QString> messages_;
};

TEST_F(DecorationHotkeys, KeysAreStoredByTheirDisplayNames)
{
    // The flags come in the order shift, ctrl, alt, but the name lists them as Ctrl, Alt, Shift.
    // Without a modifier the separator stays, so a plain K is " + K" with a leading space.
    const struct {
        int vk;
        bool shift, ctrl, alt;
        const char* key;
    } cases[] = {{'Z', true, true, false, "Ctrl+Shift + Z"},
                 {'1', true, false, true, "Alt+Shift + 1"},
                 {'K', false, false, false, " + K"},
                 {'A', false, true, false, "Ctrl + A"},
                 {'Q', true, true, true, "Ctrl+Alt+Shift + Q"},
                 {'W', false, true, true, "Ctrl+Alt + W"},
                 {'E', false, false, true, "Alt + E"},
                 {'R', true, false, false, "Shift + R"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(HotkeyDisplayName(c.vk, c.shift, c.ctrl, c.alt), c.key);
        // The same text is bound on every pass, which shows that a text may have several keys;
        // just the key has to be unique.
        ASSERT_EQ(assign_decoration_hotkey(text_entry("!STACC!"), c.vk, c.shift, c.ctrl, c.alt),
                  HotkeyAssignResult::added);
        // A new binding goes to the end of the table, so it is found at hotkey_count - 1 after the
        // call.
        EXPECT_EQ(hotkey_table[hotkey_count - 1].key, c.key);
    }
}

TEST_F(DecorationHotkeys, RefusalsLeaveTheTableAsItWas)
{
    // This one binding, Ctrl + A, is what the first case collides with and what must still be
    // alone in the table after each refusal.
    ASSERT_EQ(assign_decoration_hotkey(text_entry("!STACC!"), 'A', false, true, false), HotkeyAssignResult::added);
    const struct {
        const char* what;
        HotkeyEntry entry;
        int vk;
        bool ctrl;
        HotkeyAssignResult result;
    } cases[] = {
        {"same key", text_entry("!TRILL!"), 'A', true, HotkeyAssignResult::key_in_use},
        {"no key", text_entry("!TRILL!"), 0, true, HotkeyAssignResult::no_key},
        {"empty symbol text", text_entry(""), 'B', true, HotkeyAssignResult::no_text},
        {"empty text decoration", text_entry("", "MAESTRO"), 'C', false, HotkeyAssignResult::no_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(assign_decoration_hotkey(c.entry, c.vk, false, c.ctrl, false), c.result);
        // Checked after each case, because a refusal that still appended or overwrote an entry
        // would return the right code and pass the line above.
        EXPECT_EQ(table_texts(), std::vector<std::string>{"!STACC!"});
    }
    // The start value is read once, so the count growing inside the loop doesn't shorten it. The
    // key code moves with i, from 0x101 up, because a repeated key would give key_in_use before
    // the table is full.
    for (int i = hotkey_count; i < hotkey_capacity; ++i)
        ASSERT_EQ(assign_decoration_hotkey(text_entry("x"), 0x100 + i, false, false, false), HotkeyAssignResult::added);
    // Text and key are both acceptable here, so the lack of room is the one reason left for the
    // refusal.
    EXPECT_EQ(assign_decoration_hotkey(text_entry("y"), 'Z', true, true, false), HotkeyAssignResult::table_full);
    EXPECT_EQ(hotkey_count, hotkey_capacity);
}

TEST_F(DecorationHotkeys, DeletingTheFirstOfThreeMovesTheOthersUp)
{
    // The first element is spelled as std::pair so that the list has a type; the two braced ones
    // after it are converted to that type.
    for (const auto& [text, vk] : {std::pair{"!STACC!", 'A'}, {"!TRILL!", 'B'}, {"!CODA!", 'C'}})
        ASSERT_EQ(assign_decoration_hotkey(text_entry(text), vk, false, true, false), HotkeyAssignResult::added);
    // With three entries the valid indices are 0 to 2, so 3 is the first one past the end. Both
    // this and the negative index must be refused without touching the table.
    EXPECT_FALSE(delete_decoration_hotkey(3));
    EXPECT_FALSE(delete_decoration_hotkey(-1));
    ASSERT_TRUE(delete_decoration_hotkey(0));
    EXPECT_EQ(table_texts(), (std::vector<std::string>{"!TRILL!", "!CODA!"}));
    EXPECT_EQ(decoration_hotkey_keys(), (std::vector<std::string>{"Ctrl + B", "Ctrl + C"}));
    // Index 2 now lies beyond the count of two, so the raw table is read directly; table_texts()
    // would not reach it.
    EXPECT_EQ(hotkey_table[2].key, "") << "the freed place is cleared";
}

TEST_F(DecorationHotkeys, TheTableSurvivesDefaultAcc)
{
    // The backslashes are part of the text. The file must give back these eight characters and not
    // the characters they stand for.
    HotkeyEntry text = text_entry("\\065\\066", "MAESTRO");
    // The numbers differ from each other and one is negative, so swapped columns or a lost sign in
    // the file would show in the comparison.
    text.x_offset = -3;
    text.y_offset = 4;
    text.size = 40;
    text.position = 2;
    text.italic = 1;
    text.underline = 1;
    // All these bytes are above 0x7F and must come back byte for byte, whatever encoding the rest
    // of the program uses.
    HotkeyEntry chinese = text_entry("\xC7\xBF", "\xBA\xDA\xCC\xE5");   // 强 in 黑体
    chinese.size = 12;
    chinese.bold = 1;
    ASSERT_EQ(assign_decoration_hotkey(text, 'T', false, true, true), HotkeyAssignResult::added);
    ASSERT_EQ(assign_decoration_hotkey(text_entry("!breath!"), 'B', false, true, true), HotkeyAssignResult::added);
    ASSERT_EQ(assign_decoration_hotkey(chinese, 'Q', true, false, false), HotkeyAssignResult::added);
    // Loading writes into the same global table, so the expected values have to be copied out
    // first. The copy is made after the assignments and therefore includes the key names.
    std::vector<HotkeyEntry> saved(hotkey_table, hotkey_table + hotkey_count);
    ASSERT_TRUE(save_hotkey_file());
    // With the count cleared, the three entries found after loading can only have come from the
    // file.
    hotkey_count = 0;
    load_engine_data_files();
    ASSERT_EQ(hotkey_count, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const HotkeyEntry& a = saved[static_cast<std::size_t>(i)];
        const HotkeyEntry& b = hotkey_table[i];
        EXPECT_EQ(b.key, a.key);
        EXPECT_EQ(b.text, a.text);
        EXPECT_EQ(b.font, a.font);
        EXPECT_EQ(std::tuple(b.x_offset, b.y_offset, b.size, b.position, b.italic, b.bold, b.underline),
                  std::tuple(a.x_offset, a.y_offset, a.size, a.position, a.italic, a.bold, a.underline));
    }
}

// ---- The hotkey dialog --------------------------------------------------------------------

TEST_F(DecorationHotkeys, DialogAssignsRefusesAndDeletes)
{
    // Bound before the dialog exists, so the list has to pick it up from the table by itself. The
    // dialog isn't shown in this test.
    ASSERT_EQ(assign_decoration_hotkey(text_entry("!HOLD!"), 'F', false, true, true), HotkeyAssignResult::added);
    CDecoHotKeyDlg d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("快捷键"));
    ASSERT_EQ(d.used_list()->count(), 1);
    EXPECT_EQ(d.used_list()->item(0)->text(), "Ctrl+Alt + F");
    d.entry = text_entry("!TRILL!");
    // The control takes the key code in the low byte and the modifier flags in the byte above it.
    // The shift binds tighter than the bar, so the flags are moved up before the key is merged in.
    d.hotkey_control()->SetHotKey('Z' | (hotkey_ctrl | hotkey_shift) << 8);
    EXPECT_EQ(d.OnAssign(), HotkeyAssignResult::added);
    EXPECT_TRUE(messages_.empty());
    // Nothing has changed in the control or the entry, so the second call asks for the key that
    // the first one has just bound.
    EXPECT_EQ(d.OnAssign(), HotkeyAssignResult::key_in_use);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], QStringLiteral("提示|对不起，这个快捷键已经使用，请重新指定！"));
    d.entry.text.clear();
    // The refused attempt leaves Y in the control. The assignment further down sets only a new
    // entry and then succeeds with that same key, stored as " + Y".
    d.hotkey_control()->SetHotKey('Y');
    EXPECT_EQ(d.OnAssign(), HotkeyAssignResult::no_text);
    EXPECT_EQ(messages_.size(), 2u);
    d.entry = text_entry("!CODA!");
    EXPECT_EQ(d.OnAssign(), HotkeyAssignResult::added);
    ASSERT_EQ(d.used_list()->count(), 3);

    // Delete without a selection does nothing; with one the later entries move up.
    d.OnDelete();
    EXPECT_EQ(hotkey_count, 3);
    // Row 0 is "!HOLD!" on Ctrl+Alt + F, bound before the dialog was opened. List rows and table
    // indices run in step, so removing it must shift both.
    d.used_list()->setCurrentRow(0);
    d.OnDelete();
    EXPECT_EQ(table_texts(), (std::vector<std::string>{"!TRILL!", "!CODA!"}));
    ASSERT_EQ(d.used_list()->count(), 2);
    EXPECT_EQ(d.used_list()->item(0)->text(), "Ctrl+Shift + Z");
    EXPECT_EQ(d.used_list()->item(1)->text(), " + Y");

    // Closing keeps the table in "default.acc".
    d.OnClose();
    // The file itself is read, not the table, to prove that closing wrote it. Key names stand in
    // it as plain text, so a search finds the kept key and must miss the deleted one.
    std::ifstream file(home_folder() + "default.acc", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("Ctrl+Shift + Z"), std::string::npos);
    EXPECT_EQ(text.str().find("Ctrl+Alt + F"), std::string::npos);
}

TEST_F(DecorationHotkeys, DialogPreviewDrawsTextDecorationsOnly)
{
    CDecoHotKeyDlg d;
    d.show();
    QWidget* frame = d.control(CDecoHotKeyDlg::IDC_PREVIEW);
    // An entry without a font gives the reference image. grab() paints the frame anew, so a
    // changed entry shows without asking for an update.
    d.entry = text_entry("!STACC!");
    const QImage empty = frame->grab().toImage();
    // The three digits are a decimal character code: 066 is 66, the letter B. Read as octal it
    // would be 54, the digit 6.
    d.entry = text_entry("\\066", "Liberation Sans");
    d.entry.size = 40;
    const QImage drawn = frame->grab().toImage();
    EXPECT_NE(drawn, empty);
    // Counts nearly black pixels, with a gray value below 80. Differing images alone could come
    // from a stray mark; more than 20 dark pixels need a real glyph, which the size of 40
    // provides.
    int dark = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            dark += qGray(drawn.pixel(x, y)) < 80 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the letter B is drawn";
}

// ---- The decoration picker ---------------------------------------------------------------

class DecorationPicker : public DecorationHotkeys {
protected:
    void SetUp() override
    {
        DecorationHotkeys::SetUp();
        use_shipped_data_files();
        // Zeroed a second time, after the data files are in place, so that the count of 1 expected
        // by the hotkey test comes from its own binding.
        hotkey_count = 0;
    }
};

TEST_F(DecorationPicker, EntriesFollowTheDecorationCodes)
{
    // The checks below read user_decorations[0] and entries[15], which exist only if there is at
    // least one user decoration.
    ASSERT_GT(user_decoration_count, 0);
    const std::vector<UserDecoration> entries = decoration_picker_entries();
    // Fifteen fixed entries come first and the user decorations follow from index 15. The code of
    // an entry is its index plus one, so "!SLIDE!" at index 2 has code 3 and the first user
    // decoration has code 16.
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(15 + user_decoration_count));
    EXPECT_EQ(entries[0].name, "delete decoration");
    const struct {
        std::size_t index;
        const char* name;
    } cases[] = {{1, "!STACC!"}, {2, "!SLIDE!"}, {12, "!(!"}, {14, "!CODA!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entries[c.index].name, c.name);
        EXPECT_EQ(entries[c.index].height, 10);
        EXPECT_EQ(entries[c.index].width, 10);
    }
    // User decorations are stored with bare names; the picker adds the exclamation marks that the
    // script needs.
    EXPECT_EQ(entries[15].name, "!" + user_decorations[0].name + "!");
    EXPECT_EQ(entries[15].description, user_decorations[0].description);

    // The argument is a decoration code, not an index into the entries: 16 is the entry at index
    // 15. The result is a single-headed note carrying that code, while code 1, the delete entry,
    // gives a note with none.
    const SymbolRecord quarter = decoration_preview_symbol(16);
    EXPECT_EQ(quarter.type, NOTE);
    EXPECT_EQ(quarter.length, 48);
    ASSERT_EQ(quarter.heads.size(), 1u);
    EXPECT_EQ(quarter.decorations.codes, std::vector<int>{16});
    EXPECT_TRUE(decoration_preview_symbol(1).decorations.codes.empty());
}

TEST_F(DecorationPicker, TreeShowsPropertiesAndPreview)
{
    CDecorationDlg d;
    // The entries arrive after construction, so the constructor can't fill the tree from them.
    // They and the selection are set before show().
    d.entries = decoration_picker_entries();
    // selected_index counts from 1 like the codes, tree rows count from 0: 3 selects row 2, which
    // is "!SLIDE!".
    d.selected_index = 3;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("装饰符号"));
    ASSERT_EQ(d.tree()->topLevelItemCount(), static_cast<int>(d.entries.size()));
    // The cast is unchecked, so this helper may be used only with ids of line edits. The
    // description is a QPlainTextEdit and is read separately.
    auto text = [&](int id) { return static_cast<QLineEdit*>(d.control(id))->text(); };
    EXPECT_EQ(d.tree()->indexOfTopLevelItem(d.tree()->currentItem()), 2);
    EXPECT_EQ(text(CDecorationDlg::IDC_MARK), "!SLIDE!");
    EXPECT_EQ(text(CDecorationDlg::IDC_HEIGHT), "10");
    EXPECT_EQ(d.preview_symbol().decorations.codes, std::vector<int>{3});
    QWidget* preview = d.control(CDecorationDlg::IDC_PREVIEW);
    const QImage slide = preview->grab().toImage();

    // Changing the current item must by itself update selected_index, the property fields and the
    // preview; no other call is made in between.
    d.tree()->setCurrentItem(d.tree()->topLevelItem(0));
    EXPECT_EQ(d.selected_index, 1);
    EXPECT_EQ(text(CDecorationDlg::IDC_MARK), "");
    EXPECT_EQ(static_cast<QPlainTextEdit*>(d.control(CDecorationDlg::IDC_DESCRIPTION))->toPlainText(),
              "delete decoration");
    EXPECT_EQ(text(CDecorationDlg::IDC_WIDTH), "0");
    EXPECT_TRUE(d.preview_symbol().decorations.codes.empty());
    // With no decoration code the preview is down to its background, which makes this the
    // reference for both the slide and the user decoration.
    const QImage cross = preview->grab().toImage();
    EXPECT_NE(cross, slide) << "the decoration is drawn over the cross";

    // A user decoration: its name and size, and a hotkey naming it.
    d.tree()->setCurrentItem(d.tree()->topLevelItem(15));
    EXPECT_EQ(d.selected_index, 16);
    EXPECT_EQ(text(CDecorationDlg::IDC_HEIGHT).toInt(), user_decorations[0].height);
    EXPECT_NE(preview->grab().toImage(), cross);
    // Replaces the step that runs the dialog, so the test can press its buttons without a modal
    // loop. The entry isn't set here: OnHotKey has to fill it from the selected decoration.
    d.run_hotkey_dialog = [](CDecoHotKeyDlg& h) {
        h.hotkey_control()->SetHotKey('B' | (hotkey_ctrl | hotkey_alt) << 8);
        EXPECT_EQ(h.OnAssign(), HotkeyAssignResult::added);
    };
    d.OnHotKey();
    ASSERT_EQ(hotkey_count, 1);
    EXPECT_EQ(hotkey_table[0].text, "!" + user_decorations[0].name + "!");
    EXPECT_EQ(hotkey_table[0].font, "");
    EXPECT_EQ(hotkey_table[0].key, "Ctrl+Alt + B");
}

// On a screen of ratio 2 the preview draws the symbol in device pixels: at
// twice the logical place and size, with edges inside the 2 x 2 blocks.
TEST_F(DecorationPicker, PreviewDrawsInDevicePixels)
{
    CDecorationDlg d;
    d.entries = decoration_picker_entries();
    d.show();
    QWidget* preview = d.control(CDecorationDlg::IDC_PREVIEW);
    // The index is a code counted from 1, hence the row index - 1. The image has ratio times the
    // preview's size in pixels, and its pixel ratio is set before rendering so that the widget
    // still paints in logical coordinates.
    auto paint_at = [&](int index, qreal ratio) {
        d.tree()->setCurrentItem(d.tree()->topLevelItem(index - 1));
        QImage image(preview->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels. Without the fill, two renderings could differ where
        // nothing was painted.
        image.fill(Qt::white);
        preview->render(&image);
        image.setDevicePixelRatio(1);
        return image;
    };
    struct Symbol {
        // A default QRect is null, and joining it with a block gives that block, so the box needs
        // no first-block case.
        QRect box;
        int inked = 0, flat = 0;
    };
    // The symbol: the 2 x 2 blocks that differ from the preview with none.
    auto symbol_at = [&](qreal ratio) {
        // Code 1 has no decoration and code 3 is "!SLIDE!". Everything else in the two images is
        // the same, so a difference marks the symbol alone.
        const QImage none = paint_at(1, ratio), slide = paint_at(3, ratio);
        Symbol s;
        // The + 1 in both loop conditions keeps the block inside the image; with an odd size the
        // last row or column is left out.
        for (int y = 0; y + 1 < slide.height(); y += 2)
            for (int x = 0; x + 1 < slide.width(); x += 2) {
                const QRgb p[4] = {slide.pixel(x, y), slide.pixel(x + 1, y), slide.pixel(x, y + 1),
                                   slide.pixel(x + 1, y + 1)};
                if (p[0] == none.pixel(x, y) && p[1] == none.pixel(x + 1, y) && p[2] == none.pixel(x, y + 1) &&
                    p[3] == none.pixel(x + 1, y + 1))
                    continue;
                s.box |= QRect(x, y, 2, 2);
                ++s.inked;
                // A block is flat when its four pixels have one colour; the comparison adds 1 or
                // 0.
                s.flat += p[1] == p[0] && p[2] == p[0] && p[3] == p[0];
            }
        return s;
    };
    const Symbol one = symbol_at(1), two = symbol_at(2);
    // An empty symbol would make the share below divide by zero and leave the boxes without
    // meaning, so both counts are asserted first.
    ASSERT_GT(one.inked, 3);
    ASSERT_GT(two.inked, 3);
    // A symbol drawn at logical size and then doubled would have only flat blocks, a share of 1.
    // Edges drawn in device pixels cut through blocks and bring it below 0.7.
    EXPECT_LT(static_cast<double>(two.flat) / two.inked, 0.7) << two.flat << " of " << two.inked;
    // Blocks are two pixels wide and the measure at ratio 1 is doubled, so the places can agree
    // only to within a few pixels.
    EXPECT_NEAR(two.box.center().x(), 2 * one.box.center().x(), 4);
    EXPECT_NEAR(two.box.center().y(), 2 * one.box.center().y(), 4);
    EXPECT_NEAR(two.box.width(), 2 * one.box.width(), 5);
}

TEST_F(DecorationPicker, ChoiceOnlyAfterDone)
{
    CDecorationDlg d;
    d.entries = decoration_picker_entries();
    d.selected_index = 2;
    d.show();
    // Row 14 is code 15. The dialog starts at 2, so the 15 read after the click shows that the new
    // choice was kept.
    d.tree()->setCurrentItem(d.tree()->topLevelItem(14));
    static_cast<QPushButton*>(d.control(CDecorationDlg::IDOK_DONE))->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.selected_index, 15);
    // A fresh dialog, because result() of the first one is already Accepted.
    CDecorationDlg cancelled;
    cancelled.entries = decoration_picker_entries();
    cancelled.show();
    static_cast<QPushButton*>(cancelled.control(CDecorationDlg::IDCANCEL_BUTTON))->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

}   // namespace
