#pragma once
// The editor's real main window for the session tools, which drive it as a
// user would and save a picture of it after each step.
#include <QApplication>
#include <QElapsedTimer>
#include <QSize>
#include <QString>
#include <QThread>

#include "app/lorv_app.h"
#include "app/lorv_view.h"
#include "app/main_frame.h"
#include "app/sheet_tab_bar.h"
#include "editing/score_view.h"

// Lets the window handle its events (timers, repaints) for that long.
inline void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    } while (timer.elapsed() < milliseconds);
}

struct ScreenEditWindow {
    CMainFrame* main = nullptr;
    CLorvView* view = nullptr;
    CNotarionView* score = nullptr;
};

// Starts app's main window on file at that size and shows the screen-edit
// tab; no score view, and why in error, when that fails.
inline ScreenEditWindow start_in_screen_edit(CLorvApp& app, const QString& file, QSize size, const char*& error)
{
    ScreenEditWindow w;
    if (!app.InitInstance({file})) {
        error = "the application did not start";
        return w;
    }
    w.main = dynamic_cast<CMainFrame*>(app.GetMainWindow());
    if (!w.main) {
        error = "no main window";
        return w;
    }
    w.main->resize(size);
    w.main->show();
    settle(300);
    w.view = w.main->lorv_view();
    w.view->sheet_tab_bar()->ActivateTab(w.view->screen_edit_view());
    settle(400);
    w.score = dynamic_cast<CNotarionView*>(w.view->screen_edit_view());
    if (!w.score)
        error = "the screen-edit tab holds no score view";
    return w;
}

// Saves a picture of the window as PREFIX-NN-NAME.png.
inline void save_step_picture(QWidget* window, const QString& prefix, int step, const QString& name)
{
    window->grab().toImage().save(QStringLiteral("%1-%2-%3.png").arg(prefix).arg(step, 2, 10, QChar('0')).arg(name));
}
