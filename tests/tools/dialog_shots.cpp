// Pictures of the chord panel, the studio dialog, the decoration picker and
// the character decoration panel, for looking at them:
// dialog_shots OUT_FOLDER (run under xvfb-run or offscreen).
#include "app/dialogs/chord_dlg.h"
#include "app/dialogs/studio_dlg.h"
#include "chords/dictionary.h"
#include "chords/user_library.h"
#include "editing/decoration_dialogs.h"
#include "editing/decoration_hotkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QTreeWidget>
#include <cstdio>

// Opens each of four dialogs in its own block, sets some of them up through their controls and
// saves a grab of each as a PNG, so one dialog is destroyed before the next is built. The chord
// dictionary is filled and three user chords are added before any dialog exists. The exit code is
// 2 without a folder, 1 if a picture could not be saved, otherwise 0.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialog_shots OUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Missing parent folders are created too; if this fails, the saves below fail and are counted.
    QDir().mkpath(out);
    FillChordDictionary();
    for (const char* name : {"Am7", "Dsus4", "E7"}) {
        ChordShape s = *FindDictionaryChord(name);
        AppendUserChord(s);
    }
    int failures = 0;
    {
        CChordDlg dlg;
        dlg.show();
        auto* roots = static_cast<QListWidget*>(dlg.control(CChordDlg::IDC_ROOTS));
        roots->setCurrentRow(7);
        static_cast<QListWidget*>(dlg.control(CChordDlg::IDC_TYPES))->setCurrentRow(1);
        QApplication::processEvents();
        // A failed save adds 1 and the run goes on, so the remaining pictures are still tried.
        failures += !dlg.grab().save(out + "/chord_dlg.png");
        static_cast<QCheckBox*>(dlg.control(CChordDlg::IDC_SHOW_FINGERS))->click();
        dlg.OnVScroll(4, 3);
        QApplication::processEvents();
        failures += !dlg.grab().save(out + "/chord_dlg_fingers.png");
    }
    {
        CStudioInfoDlg dlg;
        dlg.show();
        // Direct calls give the credits 400 ticks without waiting for a real timer.
        for (int i = 0; i < 400; ++i)
            dlg.credits()->OnTimer();
        QApplication::processEvents();
        failures += !dlg.grab().save(out + "/studio_dlg.png");
    }
    {
        CDecorationDlg dlg;
        dlg.entries = decoration_picker_entries();
        dlg.show();
        dlg.tree()->setCurrentItem(dlg.tree()->topLevelItem(15));   // a user decoration
        QApplication::processEvents();
        failures += !dlg.grab().save(out + "/decoration_dlg.png");
    }
    {
        CCharDecorationDlg dlg(nullptr);
        dlg.show();
        QApplication::processEvents();
        failures += !dlg.grab().save(out + "/char_decoration_dlg.png");
    }
    return failures ? 1 : 0;
}
