// edit_session SCRIPT OUT_PREFIX
// Edits a score in the editor's real main window as a user would: the
// screen-edit tab, note keys and the numeric pad typed into each voice, each
// mouse tool clicked on the score, undo and redo, save and reopen. Saves a
// picture of the window after each step (OUT_PREFIX-NN-step.png) and prints
// the step with the music lines of the script after it. Exits 0, or 1 with a
// message.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "editing/edit_hotkey_dialog.h"
#include "editing/edit_hotkeys.h"
#include "editing/edit_tool_state.h"
#include "editing/hit_tests.h"
#include "engine/edit_state.h"
#include "render/layout_geometry.h"
#include "tests/tools/editor_session.h"

namespace {

int fail(const char* message)
{
    std::fprintf(stderr, "edit_session: %s\n", message);
    return 1;
}

}   // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    if (argc != 3)
        return fail("usage: edit_session SCRIPT OUT_PREFIX");
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir settings, saved;
    qputenv("LORV_SETTINGS", settings.path().toLocal8Bit());
    CLorvApp app([](CLorvApp& a, CLorvDoc& doc) -> QWidget* { return new CMainFrame(a, doc); });
    const char* error = nullptr;
    const ScreenEditWindow window = start_in_screen_edit(app, QString::fromLocal8Bit(argv[1]), QSize(1200, 800), error);
    if (!window.score)
        return fail(error);
    CMainFrame* main = window.main;
    CLorvView* view = window.view;
    CNotarionView* score = window.score;
    // Keys a user binds in the hotkey dialog: 1..7 the notes, 0 the rest, \ the bar line.
    for (int i = 0; i < 7; ++i)
        EditHotKeys[static_cast<std::size_t>(i)] = 0x31 + i;
    EditHotKeys[edit_key::rest] = 0x30;
    EditHotKeys[edit_key::bar_line] = 0xDC;
    EditHotKeys[edit_key::longer] = 0xBB;   // =
    int step = 0;
    auto shot = [&](const char* name) {
        settle(250);
        save_step_picture(main, prefix, ++step, QString::fromUtf8(name));
        CLorvDoc* doc = app.GetDocument();
        std::printf("== %02d %s\n%s\n", step, name, doc->GetTextBuffer().GetWholeText().c_str());
    };
    // The device point of the caret place before display index d of row, at user height y.
    auto point = [&](int row, int d, float y) {
        score->ApplyPlacement();
        const auto s = row_symbols(row);
        const int n = static_cast<int>(s.size());
        d = std::clamp(d, 1, std::max(1, n - 1));
        const float x = (s[d - 1].x + s[d].x) / 2;
        int dx = 0, dy = 0;
        RowUserToDevice(row, x, y, dx, dy);
        return QPoint(dx, dy);
    };
    auto click = [&](int row, int d, float y) {
        QTest::mouseClick(score, Qt::LeftButton, {}, point(row, d, y));
        settle(150);
    };
    shot("screen-edit");
    if (row_count() < 1)
        return fail("no rows laid out");
    const int rows = row_count();
    // Each voice: the insert tool, a click before its second symbol of music, keys typed.
    score->OnCommand(palette_cmd::tool_select + 1);
    for (int row = 0; row < rows; ++row) {
        EditToolState.note_value = 32792;
        EditToolState.symbol_kind = tool_kind_note;
        click(row, DisplayOffset(row) + 1, 6);
        for (Qt::Key key : {Qt::Key_3, Qt::Key_5, Qt::Key_Equal, Qt::Key_0, Qt::Key_Backslash})
            QTest::keyClick(score, key);
        // The numeric pad: so an octave up, inserted with its Enter.
        QTest::keyClick(score, Qt::Key_5, Qt::KeypadModifier);
        QTest::keyClick(score, Qt::Key_Asterisk, Qt::KeypadModifier);
        QTest::keyClick(score, Qt::Key_Enter, Qt::KeypadModifier);
        shot(row == 0 ? "typed-voice1" : row == 1 ? "typed-voice2" : "typed-voice3");
    }
    // Modify: a click high above the first note of voice 1 adds a chord head.
    score->OnCommand(palette_cmd::tool_select + 2);
    click(0, DisplayOffset(0) + 1, 21);
    shot("modify");
    // Delete: the symbol after the first in voice 2 goes.
    score->OnCommand(palette_cmd::tool_select + 3);
    click(rows > 1 ? 1 : 0, DisplayOffset(rows > 1 ? 1 : 0) + 2, 0);
    shot("delete");
    // Select with a drag over voice 1, then the octave up command.
    score->OnCommand(palette_cmd::tool_select);
    const QPoint from = point(0, DisplayOffset(0) + 1, 0), to = point(0, DisplayOffset(0) + 5, 0);
    QTest::mousePress(score, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), score->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(score, &move);
    QTest::mouseRelease(score, Qt::LeftButton, {}, to);
    shot("drag-selected");
    score->OnCommand(33135);
    shot("octave-up");
    score->OnCommand(33132);
    shot("crescendo");
    // Lyrics tool on voice 1.
    score->OnCommand(palette_cmd::tool_lyrics);
    click(0, DisplayOffset(0) + 2, -30);
    shot("lyrics-caret");
    // The hotkey dialog as the user sees it, with the bindings above.
    {
        CEditHotKeyDlg dialog(main, (saved.path() + "/key.def").toStdString());
        dialog.show();
        settle(200);
        dialog.grab().toImage().save(QStringLiteral("%1-hotkey-dialog.png").arg(prefix));
        dialog.OnOK();
    }
    // Undo three times, redo once.
    for (int i = 0; i < 3; ++i)
        score->OnCommand(57643);
    shot("undo-3");
    score->OnCommand(57644);
    shot("redo-1");
    // Save, reopen.
    const QString file = saved.path() + "/edited.vqx";
    CLorvDoc* doc = app.GetDocument();
    const std::string before = doc->GetTextBuffer().GetWholeText();
    if (!doc->OnSaveDocument(file))
        return fail("save failed");
    if (!doc->OnOpenDocument(file))
        return fail("reopen failed");
    view->sheet_tab_bar()->ActivateTab(view->script_view());
    settle(200);
    view->sheet_tab_bar()->ActivateTab(view->screen_edit_view());
    shot("reopened");
    const bool same = doc->GetTextBuffer().GetWholeText() == before;
    std::printf("reopened script %s the saved one\n", same ? "equals" : "DIFFERS from");
    main->close();
    app.ExitInstance();
    return same ? 0 : 1;
}
