// chord_head_session OUT_PREFIX
// In the editor's real main window, on a score of three-head chords in a
// staff, a jianpu and a tablature voice: clicks one head of a chord with the
// select tool, then Delete (or the tie command), then undo; at the end types
// notes with the editing keys of the program folder. Saves a picture
// of the window after each step (OUT_PREFIX-NN-step.png) and prints the
// step with the script's music lines after it. Exits 0, or 1 with a message.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <string>

#include "editing/edit_tool_state.h"
#include "editing/hit_tests.h"
#include "engine/edit_state.h"
#include "notation/format.h"
#include "render/layout_geometry.h"
#include "tests/tools/editor_session.h"

namespace {

int fail(const char* message)
{
    std::fprintf(stderr, "chord_head_session: %s\n", message);
    return 1;
}

const char* const score_text = "%LORV2\r\nX:1\r\nT:Chords\r\nM:4/4\r\nL:1/4\r\nK:C\r\n"
                               "V:1 style=staff\r\nV:2 style=jianpu\r\nV:3 style=tab\r\n"
                               "[V:1] [CEG] [CEG] [ceg] [ceg] |\r\n"
                               "[V:2] [CEG] [CEG] [ceg] [ceg] |\r\n"
                               "[V:3] [a3c2e0] [a3c2e0] z z |\r\n";

}   // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    if (argc != 2)
        return fail("usage: chord_head_session OUT_PREFIX");
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir settings, folder;
    qputenv("LORV_SETTINGS", settings.path().toLocal8Bit());
    const QString path = folder.path() + "/chords.vqx";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(score_text) < 0)
            return fail("cannot write the score");
    }
    CLorvApp app([](CLorvApp& a, CLorvDoc& doc) -> QWidget* { return new CMainFrame(a, doc); });
    const char* error = nullptr;
    const ScreenEditWindow window = start_in_screen_edit(app, path, QSize(1000, 700), error);
    if (!window.score)
        return fail(error);
    CMainFrame* main = window.main;
    CLorvView* view = window.view;
    CNotarionView* score = window.score;
    if (row_count() < 3)
        return fail("no score view with three rows");
    int step = 0;
    auto shot = [&](const std::string& name) {
        settle(250);
        save_step_picture(main, prefix, ++step, QString::fromStdString(name));
        const std::string text = app.GetDocument()->GetTextBuffer().GetWholeText();
        std::printf("== %02d %s (head %d)\n%s\n", step, name.c_str(), EditState.CaretHead,
                    text.substr(text.find("[V:1]")).c_str());
    };
    // Clicks the first chord of row at user height y (the drawn head's).
    auto click_chord = [&](int row, float y) {
        score->ApplyPlacement();
        const auto s = row_symbols(row);
        for (const SymbolRecord& sym : s)
            if (sym.type == NOTE) {
                int dx = 0, dy = 0;
                RowUserToDevice(row, sym.x, y, dx, dy);
                QTest::mouseClick(score, Qt::LeftButton, {}, QPoint(dx, dy));
                settle(150);
                return true;
            }
        return false;
    };
    score->OnCommand(palette_cmd::tool_select);
    const float jianpu = current_format.jianpufont.size;
    const struct {
        const char* name;
        int row;
        float y;       // the head's drawn height
        int command;   // 0: the Delete key
    } steps[] = {
        {"staff-top-head-G", 0, 6, 0},       // G: 3 * 20 - 54
        {"staff-bottom-head-C", 0, -6, 0},   // C: 3 * 16 - 54
        {"jianpu-bottom-digit-1-tie", 1, 0.5f * jianpu, 33006},
        {"tab-fifth-string", 2, current_format.tabstringsep * 1, 0},
    };
    for (const auto& s : steps) {
        if (!click_chord(s.row, s.y))
            return fail("no chord in the row");
        shot(std::string(s.name) + "-clicked");
        if (s.command == 0)
            QTest::keyClick(score, Qt::Key_Delete);
        else
            score->OnCommand(s.command);
        shot(std::string(s.name) + "-done");
        score->OnCommand(57643);
        // Screen editing entered again, so each step starts from the laid-out score.
        view->sheet_tab_bar()->ActivateTab(view->script_view());
        settle(150);
        view->sheet_tab_bar()->ActivateTab(view->screen_edit_view());
        shot(std::string(s.name) + "-undone");
        score->OnCommand(palette_cmd::tool_select);
    }
    // Notes typed with the keys of the program folder's key.def (1..7 the notes).
    score->OnCommand(palette_cmd::tool_select + 1);
    if (!click_chord(0, 30))
        return fail("no chord in the row");
    for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_BracketRight, Qt::Key_Period, Qt::Key_Up})
        QTest::keyClick(score, key);
    shot("typed-1-2-3-octave-dot-step");
    app.GetDocument()->SetModifiedFlag(false);   // closes without asking to save
    main->close();
    app.ExitInstance();
    return 0;
}
