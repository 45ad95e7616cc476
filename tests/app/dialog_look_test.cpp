// Every dialog as the user sees it: icon buttons raised and carrying their
// pictures, and every text whole inside its control, measured with the
// control's font against its size. LORV_DIALOG_PICTURES=<folder> keeps a
// picture of each view.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "app/dialogs/chord_dlg.h"
#include "app/dialogs/display_param_dlg.h"
#include "app/dialogs/midi_device_dlg.h"
#include "app/dialogs/midi_import_dlg.h"
#include "app/dialogs/new_score_wizard.h"
#include "app/dialogs/ringtone_dlg.h"
#include "app/dialogs/score_settings_dlg.h"
#include "app/dialogs/studio_dlg.h"
#include "editing/annotation_dialog.h"
#include "editing/decoration_dialogs.h"
#include "editing/edit_hotkey_dialog.h"
#include "editing/tab_import_dialog.h"
#include "notation/format.h"
#include "platform/console.h"
#include "ui/icon_button.h"
#include "ui/label_control.h"

namespace {

// A dialog put into one of its states (a page shown).
struct View {
    // Doubles as the key into iconless and as the picture's file name, so renaming a view means
    // changing the exemption list with it.
    const char* name;
    // A factory rather than a ready dialog: the widget is built when the loop reaches its view,
    // after SetUp has put the standard format in place.
    std::function<std::unique_ptr<QWidget>()> make;
    // Runs after the dialog is shown and before it is measured; left empty by views that are
    // checked as they open.
    std::function<void(QWidget&)> step = {};
};

// Buttons the dialogs raise without a picture: the ring-tone dialog's
// convert button and the wizard's Back button have none of their own.
const std::set<std::pair<std::string, QString>> iconless = {
    {"ring tone", QStringLiteral("1011")},
    {"wizard header", QString::number(CWizardDlg::IDC_BACK)},
    {"wizard track", QString::number(CWizardDlg::IDC_BACK)},
};

// Names a widget in failure messages by class, object name and geometry, the position being
// relative to its parent.
std::string describe(const QWidget* w)
{
    const QRect g = w->geometry();
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " at " +
        std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
        std::to_string(g.height());
}

// The text's extent in the font against the room the control gives it.
void expect_text_fits(const QWidget* w, const QFont& font, const QString& text, QRect room, bool wrap)
{
    // The metrics come from the font passed in, not from the widget, so a control that draws with
    // a font of its own can be measured too.
    const QFontMetrics m(font);
    if (wrap) {
        // The width is fixed and the height of 10000 is far more than a label needs, so the result
        // is the height the wrapped text really takes.
        const QRect needed = m.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text);
        EXPECT_LE(needed.height(), room.height()) << describe(w) << " \"" << text.toStdString() << "\"";
    } else {
        // Unwrapped text needs width and height apart: a text can be short enough and still be cut
        // at the top or bottom by a font too tall for the control.
        EXPECT_LE(m.horizontalAdvance(text), room.width()) << describe(w) << " \"" << text.toStdString() << "\"";
        EXPECT_LE(m.height(), room.height()) << describe(w) << " \"" << text.toStdString() << "\"";
    }
}

// Goes through the dialog's widgets twice: first each visible control by its kind, then the check
// boxes and radio buttons against one another.
void check_view(const View& view, QWidget& dialog)
{
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        // Widgets on pages that are not showing are skipped here; they are measured in the view
        // whose step selects their page.
        if (!w->isVisibleTo(&dialog))
            continue;
        if (auto* b = qobject_cast<CIconButton*>(w)) {
            EXPECT_FALSE(b->is_flat()) << describe(b);
            // The key pairs the view with the button's object name, so a button exempt in one view
            // must still carry a picture in another.
            if (!iconless.count({view.name, b->objectName()})) {
                EXPECT_TRUE(b->has_icon()) << describe(b);
            }
            // The picture takes its own width and 3 pixels of gap; the room then loses 3 more at
            // either side. A 16-pixel picture in an 80-pixel button leaves 80 - 22 - 3 = 55 pixels
            // for the text, and without a picture 74.
            const int icon = b->has_icon() ? b->icon_pixels().width() + 3 : 0;
            if (!b->text().isEmpty())
                expect_text_fits(b, b->font(), QString(b->text()).remove(QLatin1Char('&')),
                                 b->rect().adjusted(icon + 3, 2, -3, -2), false);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            // The room is contentsRect, which leaves out frame and margins, and the label's own
            // word-wrap setting decides which measurement applies.
            if (!l->text().isEmpty())
                expect_text_fits(l, l->font(), l->text(), l->contentsRect(), l->wordWrap());
        } else if (auto* preview = qobject_cast<CLabelControl*>(w)) {
            // Measured with label_font(), not the widget's font().
            expect_text_fits(preview, preview->label_font(), preview->text(), preview->rect(), false);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w);
                   b && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))) {
            // The size hint takes in the indicator and its spacing as well as the text, so it is
            // compared with the full width instead of going through expect_text_fits.
            EXPECT_LE(b->sizeHint().width(), b->width()) << describe(b) << " \"" << b->text().toStdString() << "\"";
        }
    }
    // Check boxes and radio buttons side by side keep their labels apart.
    std::vector<QWidget*> choices;
    // A second pass, because overlaps can be judged only once the visible choices have been
    // gathered.
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (w->isVisibleTo(&dialog) && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)))
            choices.push_back(w);
    // Starting j after i takes each pair once: three choices give (0,1), (0,2) and (1,2).
    for (std::size_t i = 0; i < choices.size(); ++i)
        for (std::size_t j = i + 1; j < choices.size(); ++j)
            if (choices[i]->parentWidget() == choices[j]->parentWidget()) {
                // Geometries are relative to the parent, which is why only siblings are compared.
                // Touching is allowed: a box 50 wide at x 0 does not intersect one at x 50.
                EXPECT_FALSE(choices[i]->geometry().intersects(choices[j]->geometry()))
                    << describe(choices[i]) << " and " << describe(choices[j]);
            }
}

std::unique_ptr<QWidget> display_dialog()
{
    auto dlg = std::make_unique<CDisplayParamDlg>();
    // The style page takes its values from current_format before OnInitDialog runs; SetUp has made
    // that the standard format.
    dlg->style_page()->values = style_values_from_format(current_format);
    dlg->OnInitDialog();
    return dlg;
}

std::unique_ptr<QWidget> wizard()
{
    // Opens on the header page, as the "wizard header" view measures it; the "wizard track" view
    // calls OnOK to get to the second page.
    auto w = std::make_unique<CWizardDlg>();
    w->AddPage(QStringLiteral("曲谱基本信息"), new CScoreHeaderPage, 165);
    w->AddPage(QStringLiteral("添加一个音轨"), new CFirstTrackPage, 193);
    w->OnInitDialog();
    return w;
}

class DialogLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // current_format is a global the display dialog writes to, as OnDefaultSettings does, so
        // it is kept here and put back in TearDown for the tests that follow.
        saved_ = current_format;
        set_standard_format(current_format);
    }
    void TearDown() override { current_format = saved_; }
    FormatParams saved_;
    lorv::ConsoleCapture console_;
};

TEST_F(DialogLookTest, IconButtonsRaisedAndTextsWhole)
{
    const View views[] = {
        {"chord panel", [] { return std::make_unique<CChordDlg>(); }},
        {"display page", display_dialog, [](QWidget& d) { static_cast<CDisplayParamDlg&>(d).select_page(0); }},
        {"display fonts", display_dialog, [](QWidget& d) { static_cast<CDisplayParamDlg&>(d).select_page(1); }},
        {"display style", display_dialog, [](QWidget& d) { static_cast<CDisplayParamDlg&>(d).select_page(2); }},
        {"display render", display_dialog, [](QWidget& d) { static_cast<CDisplayParamDlg&>(d).select_page(3); }},
        {"display after default", display_dialog,
         [](QWidget& d) {
             // Default rewrites the controls, so a page is measured after it as well as on
             // opening.
             auto& dlg = static_cast<CDisplayParamDlg&>(d);
             dlg.OnDefaultSettings();
             dlg.select_page(1);
         }},
        {"midi device",
         [] {
             // The loop itself makes no call to OnInitDialog, so views that want it run make the
             // call in their factory, before show.
             auto d = std::make_unique<CMidiDeviceDlg>();
             d->OnInitDialog();
             return d;
         }},
        {"midi import", [] { return std::make_unique<CMidiImportDlg>(); }},
        {"ring tone", [] { return std::make_unique<CRingToneDlg>(); }},
        {"ring text",
         [] {
             auto d = std::make_unique<CRingTextDlg>();
             d->OnInitDialog();
             return d;
         }},
        {"score parameters", [] { return std::make_unique<CScoreParamDlg>(); }},
        {"instrument",
         [] {
             auto d = std::make_unique<CInstrumentDlg>();
             d->OnInitDialog();
             return d;
         }},
        {"tracks",
         [] {
             auto d = std::make_unique<CTrackDlg>(nullptr);
             // One filled track and one left at its defaults, both in place before OnInitDialog.
             d->tracks = {TrackInfo{"Melody", "M", 0, 100, 1, 1, 1}, TrackInfo{}};
             d->OnInitDialog();
             return d;
         }},
        {"wizard header", wizard},
        {"wizard track", wizard, [](QWidget& d) { static_cast<CWizardDlg&>(d).OnOK(); }},
        {"studio", [] { return std::make_unique<CStudioInfoDlg>(); }},
        {"decoration hotkey", [] { return std::make_unique<CDecoHotKeyDlg>(); }},
        {"character decoration", [] { return std::make_unique<CCharDecorationDlg>(nullptr); }},
        {"decoration picker",
         [] {
             auto d = std::make_unique<CDecorationDlg>();
             d->entries = decoration_picker_entries();
             return d;
         }},
        {"tab import", [] { return std::make_unique<CTabImportDlg>(); }},
        {"annotation above", [] { return std::make_unique<CAnnotationDlg>(CAnnotationDlg::above, "Allegro"); }},
        {"annotation below", [] { return std::make_unique<CAnnotationDlg>(CAnnotationDlg::below, QString()); }},
        {"edit hotkeys",
         [] {
             auto d = std::make_unique<CEditHotKeyDlg>();
             d->OnInitDialog();
             return d;
         }},
    };
    // Null when the variable is unset, and then no pictures are written. QPixmap::save creates no
    // folders, so the folder has to exist beforehand.
    const char* folder = std::getenv("LORV_DIALOG_PICTURES");
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        std::unique_ptr<QWidget> dialog = view.make();
        dialog->show();
        if (view.step)
            view.step(*dialog);
        // Delivers pending layout and show events, including those the step caused, so that the
        // geometries measured next are the final ones.
        QApplication::processEvents();
        check_view(view, *dialog);
        // Spaces become underscores: "wizard track" is saved as wizard_track.png.
        if (folder)
            dialog->grab().save(QDir(folder).filePath(QString::fromUtf8(view.name).replace(' ', '_') + ".png"));
        dialog->hide();
    }
}

}   // namespace
