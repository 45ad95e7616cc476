// The MIDI import options dialog: its controls, the boxes that enable their
// inputs, and the range checks that keep it open.
#include "app/dialogs/midi_import_dlg.h"

#include "app/app_prompts.h"
#include "app/lorv_doc.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Both helpers cast without a runtime check, so the id must name a control of exactly that kind.
QCheckBox* check(CMidiImportDlg& d, int id) { return static_cast<QCheckBox*>(d.control(id)); }
QLineEdit* edit(CMidiImportDlg& d, int id) { return static_cast<QLineEdit*>(d.control(id)); }

TEST(MidiImportDlg, ControlsAndCaptions)
{
    CMidiImportDlg d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("MIDI导入设置对话框"));
    EXPECT_EQ(check(d, CMidiImportDlg::IDC_KEY_CHECK)->text(), QStringLiteral("调式K:"));
    EXPECT_EQ(check(d, CMidiImportDlg::IDC_METER_CHECK)->text(), QStringLiteral("节拍M:"));
    EXPECT_EQ(check(d, CMidiImportDlg::IDC_TEMPO_CHECK)->text(), QStringLiteral("节奏Q:"));
    // The list runs from six sharps at index 0 through C at 6 to six flats at 12. A flat key's
    // index is 6 plus its number of flats, so Eb with three is 9.
    auto* key = static_cast<QComboBox*>(d.control(CMidiImportDlg::IDC_KEY));
    ASSERT_EQ(key->count(), 13);
    EXPECT_EQ(key->itemText(0), QStringLiteral("6个升号即F#"));
    EXPECT_EQ(key->itemText(6), QStringLiteral("C"));
    EXPECT_EQ(key->itemText(9), QStringLiteral("3个降号即Eb"));
    EXPECT_EQ(key->itemText(12), QStringLiteral("6个降号即Gb"));
    EXPECT_EQ(key->currentIndex(), 6);
    // findChildren returns children in the order they were added, so the joined string pins the
    // number, order and text of the labels in one comparison. Check box captions are not QLabels
    // and do not appear in it.
    QStringList labels;
    for (QLabel* l : d.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels.join('|'), QStringLiteral("/|例如：120|如果不设定，系统会根据旋律自动判断。"));
    // Numerator left of the slash, denominator right of it.
    EXPECT_LT(d.control(CMidiImportDlg::IDC_METER_NUM)->x(), d.control(CMidiImportDlg::IDC_METER_DEN)->x());
    EXPECT_EQ(edit(d, CMidiImportDlg::IDC_METER_NUM)->text(), "4");
    EXPECT_EQ(edit(d, CMidiImportDlg::IDC_TEMPO)->text(), "120");
    QStringList buttons;
    for (QPushButton* b : d.findChildren<QPushButton*>())
        buttons << b->text();
    EXPECT_EQ(buttons.join('|'), QStringLiteral("确定|取消"));
    // Every control lies inside the dialog.
    for (QWidget* w : d.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(w->metaObject()->className());
        // A widget's geometry is relative to its parent, so only direct children can be compared
        // with the dialog's own rectangle.
        EXPECT_TRUE(d.rect().contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y();
    }
}

TEST(MidiImportDlg, BoxesEnableTheirInputs)
{
    CMidiImportDlg d;
    // Pairs a box with the inputs it governs; the meter box is the one with two.
    struct Case {
        int box;
        std::vector<int> inputs;
    } cases[] = {
        {CMidiImportDlg::IDC_KEY_CHECK, {CMidiImportDlg::IDC_KEY}},
        {CMidiImportDlg::IDC_METER_CHECK, {CMidiImportDlg::IDC_METER_NUM, CMidiImportDlg::IDC_METER_DEN}},
        {CMidiImportDlg::IDC_TEMPO_CHECK, {CMidiImportDlg::IDC_TEMPO}},
    };
    // All inputs have to start disabled, before a first click, or the enabling below would prove
    // nothing.
    for (const Case& c : cases)
        for (int id : c.inputs)
            EXPECT_FALSE(d.control(id)->isEnabled()) << id;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // A check box reacts only to clicks on its indicator or text. The default click point is
        // the widget's centre, which can miss both in a wide box, so the click goes near the left
        // edge at half height.
        QTest::mouseClick(check(d, c.box), Qt::LeftButton, {}, QPoint(4, check(d, c.box)->height() / 2));
        for (int id : c.inputs)
            EXPECT_TRUE(d.control(id)->isEnabled()) << id;
        QTest::mouseClick(check(d, c.box), Qt::LeftButton, {}, QPoint(4, check(d, c.box)->height() / 2));
        for (int id : c.inputs)
            EXPECT_FALSE(d.control(id)->isEnabled()) << id;
    }
}

TEST(MidiImportDlg, OkChecksTheRangesAndTakesTheFields)
{
    // The refused numbers sit just outside their ranges: 65 above 64, 0 below 1, 301 above 300.
    // Tempo 0 is accepted because its range begins at 0, unlike the meter fields.
    struct Case {
        const char* name;
        const char *numerator, *denominator, *tempo;
        QString message;   // empty: accepted
    } cases[] = {
        {"defaults", "4", "4", "120", {}},
        {"six eight, tempo 0", "6", "8", "0", {}},
        {"numerator 65", "65", "4", "120", QStringLiteral("请输入一个介于 1 和 64 之间的整数。")},
        {"denominator 0", "4", "0", "120", QStringLiteral("请输入一个介于 1 和 64 之间的整数。")},
        {"tempo 301", "4", "4", "301", QStringLiteral("请输入一个介于 0 和 300 之间的整数。")},
        {"no number", "4", "4", "x", QStringLiteral("请输入一个整数。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the prompts because the lambda writes to it by reference, and inside the
        // loop so that an accepted case really starts and ends with an empty text.
        QString shown;
        AppPrompts prompts;
        prompts.message = [&shown](const QString& text, MessageKind) { shown = text; };
        ScopedAppPrompts scoped(std::move(prompts));
        CMidiImportDlg d;
        // Only the meter box is ticked. The tempo cases are still refused with the tempo box
        // clear, so the range check applies to the field whether or not its box is on.
        check(d, CMidiImportDlg::IDC_METER_CHECK)->setChecked(true);
        static_cast<QComboBox*>(d.control(CMidiImportDlg::IDC_KEY))->setCurrentIndex(9);
        edit(d, CMidiImportDlg::IDC_METER_NUM)->setText(c.numerator);
        edit(d, CMidiImportDlg::IDC_METER_DEN)->setText(c.denominator);
        edit(d, CMidiImportDlg::IDC_TEMPO)->setText(c.tempo);
        d.OnOK();
        EXPECT_EQ(shown, c.message);
        // A fresh dialog's result is already 0, so 0 here means that OnOK refused the input and
        // did not finish the dialog.
        EXPECT_EQ(d.result(), c.message.isEmpty() ? QDialog::Accepted : 0);
        if (!c.message.isEmpty())
            continue;
        const MidiImportOptions o = d.options();
        // The fields are carried over even when their box is clear: the key index is 9 while
        // use_key is 0. Code that reads the options must look at the use flags before the values.
        EXPECT_EQ(o.key_index, 9);
        EXPECT_EQ(o.meter_numerator, std::stoi(c.numerator));
        EXPECT_EQ(o.meter_denominator, std::stoi(c.denominator));
        EXPECT_EQ(o.tempo, std::stoi(c.tempo));
        EXPECT_EQ(o.use_key, 0);
        EXPECT_EQ(o.use_meter, 1);
        EXPECT_EQ(o.use_tempo, 0);
    }
}

}   // namespace

namespace {

class MidiImportIntoDocument : public AppFolders {};

// The document opens the written script as its score, under the script's
// name; a failed conversion is shown and leaves the document as it was.
TEST_F(MidiImportIntoDocument, OpensTheScriptOrShowsTheFailure)
{
    CLorvDoc doc;
    doc.OnNewDocument();
    const QString midi = in_home("tune.mid");
    // C D E F as quarter notes, division 480.
    static const char track[] = "\x00\x90\x3C\x40\x83\x60\x80\x3C\x00\x00\x90\x3E\x40\x83\x60\x80\x3E\x00"
                                "\x00\x90\x40\x40\x83\x60\x80\x40\x00\x00\x90\x41\x40\x83\x60\x80\x41\x00"
                                "\x00\xFF\x2F\x00";
    // The data contains zero bytes, so the length is given explicitly; the minus 1 drops the
    // terminator the compiler adds to the literal.
    const std::string notes(track, sizeof track - 1);
    std::string file("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0MTrk\x00\x00\x00", 21);
    // A track chunk's length is four bytes, high byte first. The literal above ends with the three
    // high zero bytes and this adds the low one, 40 here, so the track has to stay below 256
    // bytes.
    file += static_cast<char>(notes.size());
    file += notes;
    write_bytes(midi, file);

    MidiImportSteps steps = midi_import_steps(doc, nullptr);
    // This step and the two below are replaced so the run needs no user; the remaining steps stay
    // as midi_import_steps bound them to the document. The same steps object serves both runs, and
    // the path stays the same while the file's content changes.
    steps.choose_midi_file = [&midi] { return midi; };
    steps.options = [](MidiImportOptions& o) {
        o.use_tempo = 1;
        return true;
    };
    steps.save_modified = [] { return true; };
    EXPECT_EQ(run_midi_import(steps), MidiImportOutcome::opened);
    EXPECT_EQ(doc.GetPathName(), in_home("tune.vqx"));
    EXPECT_FALSE(doc.IsModified());
    const std::vector<std::string> lines = doc.GetTextBuffer().GetLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "%LORV2");
    // The buffer may end with an empty line, in which case the last music line is the one before
    // it.
    EXPECT_EQ(lines.back().empty() ? lines[lines.size() - 2] : lines.back(), "C2 D2 E2 F2|");
    EXPECT_TRUE(messages.empty());

    // Overwrites the input with the 14-byte file header alone, with no track chunk, so the
    // conversion finds no notes.
    write_bytes(midi, std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14));
    EXPECT_EQ(run_midi_import(steps), MidiImportOutcome::conversion_failed);
    // The successful run left the list empty, so the single message belongs to the failed one.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("MIDI文件转换失败：\nMIDI file has no notes!"));
    // The path still names the score from the first run, which shows the failure did not replace
    // the open document.
    EXPECT_EQ(doc.GetPathName(), in_home("tune.vqx"));
}

}   // namespace
