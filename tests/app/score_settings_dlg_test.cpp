// The score-parameters, track-settings and instrument dialogs: texts in and
// out of their edits, track edits stored only by Apply, and the instrument
// chosen by name.
#include "app/dialogs/score_settings_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>

#include "platform/gbk.h"

namespace {

// Fills either kind of edit with one call. Any other widget, or a null one, is passed over
// silently, so a wrong id shows up later as an unchanged field.
void type(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(text);
}

// Every control inside the dialog; LORV_DIALOG_PICTURES=<folder> keeps a picture.
void expect_fits(QDialog& dlg, const char* picture)
{
    // Only direct children are checked, because a widget's geometry counts from its own parent and
    // could not be compared with the dialog's rectangle further down.
    for (QWidget* child : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(dlg.rect().contains(child->geometry())) << child->metaObject()->className();
    if (const char* folder = std::getenv("LORV_DIALOG_PICTURES"))
        dlg.grab().save(QDir(folder).filePath(QString::fromUtf8(picture)));
}

TEST(ScoreParamDlg, FieldsThroughTheEdits)
{
    CScoreParamDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("曲谱参数"));
    // Fields set before OnInitDialog appear in the edits, and DoDataExchange brings the edits back
    // into the fields. Between the two calls, typing changes the edits alone.
    dlg.fields.title = lorv::utf8_to_gbk("茉莉花");
    dlg.fields.composers[1] = "Words";
    dlg.fields.info = "line 1\nline 2";
    dlg.OnInitDialog();
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(CScoreParamDlg::IDC_TITLE))->text(), QStringLiteral("茉莉花"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(CScoreParamDlg::IDC_LYRICIST))->text(), QStringLiteral("Words"));
    expect_fits(dlg, "score_parameters.png");

    type(dlg.control(CScoreParamDlg::IDC_KEY), QStringLiteral("EDor"));
    type(dlg.control(CScoreParamDlg::IDC_METER), QStringLiteral("6/8"));
    type(dlg.control(CScoreParamDlg::IDC_SOURCE), QString(150, QChar(0x4E2D)));   // 300 bytes and more
    // One byte plus 150 two-byte characters makes 301 bytes, one over the limit of 300 that the
    // source text just fills. The last character does not fit, which leaves 1 + 149 * 2 = 299.
    type(dlg.control(CScoreParamDlg::IDC_SUBTITLE), QStringLiteral("a") + QString(150, QChar(0x4E2D)));
    dlg.DoDataExchange();
    EXPECT_EQ(dlg.fields.key, "EDor");
    EXPECT_EQ(dlg.fields.meter, "6/8");
    // The title was not typed over, so it must come through the trip from GBK to the edit and back
    // unchanged.
    EXPECT_EQ(dlg.fields.title, lorv::utf8_to_gbk("茉莉花"));
    EXPECT_EQ(dlg.fields.info, "line 1 line 2");   // the remark is one header line
    EXPECT_EQ(dlg.fields.source.size(), 300u);
    EXPECT_EQ(dlg.fields.subtitle.size(), 299u);   // never half a character
}

// Enter in the remark box and a line break pasted into a one-line edit never
// reach the header: each text comes out as one line.
TEST(ScoreParamDlg, LineBreaksBecomeOneLine)
{
    CScoreParamDlg dlg;
    dlg.OnInitDialog();
    // The empty line and the blanks around the breaks all shrink to one blank between the parts,
    // while blanks inside a line stay.
    type(dlg.control(CScoreParamDlg::IDC_REMARK), QStringLiteral("first line\n\n  second line  \nthird"));
    auto* title = qobject_cast<QLineEdit*>(dlg.control(CScoreParamDlg::IDC_TITLE));
    title->setText(QString());
    // What takes the place of the break in a one-line edit is left open: the checks ask for no
    // line break and for both words to be there.
    title->insert(QStringLiteral("Spring\r\nsong"));
    // A break at the very end must leave nothing behind, not even a blank.
    type(dlg.control(CScoreParamDlg::IDC_ARRANGER), QStringLiteral("Li\n"));
    dlg.DoDataExchange();
    EXPECT_EQ(dlg.fields.info, "first line second line third");
    EXPECT_EQ(dlg.fields.title.find_first_of("\r\n"), std::string::npos) << dlg.fields.title;
    EXPECT_NE(dlg.fields.title.find("Spring"), std::string::npos);
    EXPECT_NE(dlg.fields.title.find("song"), std::string::npos);
    EXPECT_EQ(dlg.fields.composers[0], "Li");
}

// Opens the dialog on three tracks, the middle one without a name. The list is filled before
// OnInitDialog, which builds the tree and shows the first track. Both helpers read the controls
// and not the stored tracks, so a test can tell a pending edit from a saved one.
class TrackDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dlg.tracks = {{"Melody", "Mel", 40, 100, 1, 1, 1}, {"", "", 0, 50, 0, 0, 1}, {"Bass", "B", 33, 90, 1, 0, 0}};
        dlg.OnInitDialog();
    }
    int slider() { return static_cast<QSlider*>(dlg.control(CTrackDlg::IDC_VOLUME))->value(); }
    QString text(int id) { return qobject_cast<QLineEdit*>(dlg.control(id))->text(); }
    CTrackDlg dlg;
};

TEST_F(TrackDlgTest, ListAndFirstTrackShown)
{
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("音轨设置"));
    // A track without a name is listed by its index, counted from 0, so the second one appears as
    // Track1. That label is for the list alone: the edit and the stored name stay empty.
    const char* names[] = {"Melody", "Track1", "Bass"};
    ASSERT_EQ(dlg.tree()->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dlg.tree()->topLevelItem(i)->text(0), QString::fromUtf8(names[i]));
    EXPECT_EQ(text(CTrackDlg::IDC_NAME), QStringLiteral("Melody"));
    EXPECT_EQ(text(CTrackDlg::IDC_REMARK), QStringLiteral("Mel"));
    EXPECT_EQ(slider(), 100);
    EXPECT_EQ(static_cast<QPushButton*>(dlg.control(CTrackDlg::IDC_INSTRUMENT))->text(), QStringLiteral("小提琴"));
    EXPECT_FALSE(dlg.control(CTrackDlg::IDC_EDIT)->isEnabled());
    EXPECT_FALSE(dlg.control(CTrackDlg::IDC_PRINT)->isEnabled());
    expect_fits(dlg, "track_settings.png");
    dlg.select_track(1);
    EXPECT_EQ(text(CTrackDlg::IDC_NAME), QString());   // the empty name stays empty
    EXPECT_EQ(dlg.tracks[1].name, "");
}

// OK stores the shown track's fields; a track left before stays as it was.
TEST_F(TrackDlgTest, OkStoresTheShownTrack)
{
    static_cast<QSlider*>(dlg.control(CTrackDlg::IDC_VOLUME))->setValue(10);
    // Moving to another track drops the volume of 10 that was set but not stored, which is why
    // track 0 still has 100 at the end.
    dlg.select_track(2);
    type(dlg.control(CTrackDlg::IDC_NAME), QStringLiteral("Low"));
    static_cast<QCheckBox*>(dlg.control(CTrackDlg::IDC_PLAY))->setChecked(true);
    // A real mouse click also tests that the button is connected, which a direct call to its
    // handler would miss.
    QTest::mouseClick(dlg.control(CTrackDlg::IDOK), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.tracks[2].name, "Low");
    EXPECT_EQ(dlg.tracks[2].play, 1);
    EXPECT_EQ(dlg.tracks[0].volume, 100);
}

TEST_F(TrackDlgTest, OnlyApplyStores)
{
    static_cast<QSlider*>(dlg.control(CTrackDlg::IDC_VOLUME))->setValue(10);
    dlg.select_track(2);
    EXPECT_EQ(dlg.tracks[0].volume, 100);   // left without Apply: dropped
    // The slider now shows the new track's stored volume and keeps nothing of the 10 set before.
    EXPECT_EQ(slider(), 90);

    static_cast<QSlider*>(dlg.control(CTrackDlg::IDC_VOLUME))->setValue(20);
    static_cast<QCheckBox*>(dlg.control(CTrackDlg::IDC_PLAY))->setChecked(false);
    // Both texts come to 101 bytes and are cut to whole characters. The name keeps 40 two-byte
    // characters, or 80 bytes, as one more would make 82. The remark keeps its single byte and 40
    // characters, or 81.
    type(dlg.control(CTrackDlg::IDC_NAME), QString(50, QChar(0x4E2D)) + QStringLiteral("x"));
    type(dlg.control(CTrackDlg::IDC_REMARK), QStringLiteral("a") + QString(50, QChar(0x4E2D)));
    dlg.OnApply();
    EXPECT_EQ(dlg.tracks[2].volume, 20);
    EXPECT_EQ(dlg.tracks[2].play, 0);
    EXPECT_EQ(dlg.tracks[2].name.size(), 80u);
    EXPECT_EQ(dlg.tracks[2].short_name.size(), 81u);
    EXPECT_EQ(dlg.tracks[0].volume, 100);
}

TEST_F(TrackDlgTest, InstrumentStoredAtOnce)
{
    dlg.select_track(2);
    dlg.ChooseInstrument(128);   // a family: nothing
    EXPECT_EQ(dlg.tracks[2].instrument, 33);
    // No OnApply follows: unlike the name, volume and play box, the instrument goes straight into
    // the track, and the button's caption changes with it.
    dlg.ChooseInstrument(127);
    EXPECT_EQ(dlg.tracks[2].instrument, 127);
    EXPECT_EQ(static_cast<QPushButton*>(dlg.control(CTrackDlg::IDC_INSTRUMENT))->text(), QStringLiteral("枪声"));
}

TEST(InstrumentDlg, ChosenByName)
{
    CInstrumentDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("乐器选择"));
    dlg.program = 40;
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.tree()->topLevelItemCount(), 16);
    // The tree opens with no current item, so closing the dialog without a choice keeps the
    // program it was given.
    EXPECT_EQ(dlg.tree()->currentItem(), nullptr);
    EXPECT_EQ(dlg.program, 40);   // nothing selected: the preset stays
    for (int f = 0; f < 16; ++f)
        EXPECT_FALSE(dlg.tree()->topLevelItem(f)->isExpanded());
    expect_fits(dlg, "instrument.png");

    struct Case {
        int family, child;
        int program;
    };
    // A program is the family's index times 8 plus the child's index: 15 * 8 + 7 = 127 and 11 * 8
    // + 1 = 89. A child of -1 stands for the family row itself, which gives 128, the value that
    // ChooseInstrument ignores.
    const Case cases[] = {{15, 7, 127}, {0, 0, 0}, {11, 1, 89}, {0, -1, 128}, {9, 4, 76}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        QTreeWidgetItem* family = dlg.tree()->topLevelItem(c.family);
        // Making an item current is enough to update the program; no further call is needed.
        dlg.tree()->setCurrentItem(c.child < 0 ? family : family->child(c.child));
        EXPECT_EQ(dlg.program, c.program);
    }
    EXPECT_EQ(dlg.tree()->topLevelItem(11)->child(1)->text(0), QStringLiteral("合成音色2 （温暖）"));
}

}   // namespace
