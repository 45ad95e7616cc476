// app_shots SCRIPT OUT_PREFIX [--check]
// app_shots --first-paint SCRIPT
// Starts the editor's real main window on SCRIPT (on whatever display the Qt
// platform gives), shows the script, screen-edit and page views in turn and
// saves a picture of the window in each: OUT_PREFIX-script.png, -edit.png,
// -page.png. With --check it also fails unless every picture shows the menu
// bar, a toolbar, the status bar and the sheet tabs with something drawn in
// them, and the three pictures differ. Exits 0, or 1 with a message.
// --first-paint only starts the editor and prints the milliseconds from the
// start of the process to the window's first paint, then exits.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/lorv_app.h"
#include "app/lorv_view.h"
#include "app/main_frame.h"
#include "app/sheet_tab_bar.h"

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "app_shots: %s\n", message.toLocal8Bit().constData());
    return 1;
}

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    } while (timer.elapsed() < milliseconds);
}

// True when the picture's part under the widget holds more than one colour.
bool shows_something(const QImage& picture, const QWidget* frame, const QWidget* part)
{
    if (!part || !part->isVisible() || part->width() <= 0 || part->height() <= 0)
        return false;
    const QRect area(part->mapTo(frame, QPoint(0, 0)) * picture.devicePixelRatio(),
                     part->size() * picture.devicePixelRatio());
    const QRect r = area.intersected(picture.rect());
    if (r.isEmpty())
        return false;
    const QRgb first = picture.pixel(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (picture.pixel(x, y) != first)
                return true;
    return false;
}

// Milliseconds since the process started (Linux: its start time in clock
// ticks since boot against the system's uptime), -1 when unknown.
double process_age_ms()
{
    std::ifstream stat("/proc/self/stat"), uptime("/proc/uptime");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    double up = 0;
    if (close == std::string::npos || !(uptime >> up))
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            return up * 1000.0 - std::stod(field) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    return -1;
}

class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

}   // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    const bool first_paint = args.removeAll(QStringLiteral("--first-paint")) > 0;
    if (args.size() != (first_paint ? 1 : 2))
        return fail(QStringLiteral("usage: app_shots SCRIPT OUT_PREFIX [--check] | app_shots --first-paint SCRIPT"));
    const QString script = args[0], prefix = first_paint ? QString() : args[1];
    if (!QFileInfo(script).isReadable())
        return fail(QStringLiteral("cannot read %1").arg(script));

    // Never the user's settings.
    QTemporaryDir settings;
    if (qEnvironmentVariableIsEmpty("LORV_SETTINGS"))
        qputenv("LORV_SETTINGS", settings.path().toLocal8Bit());

    FirstPaint paint;
    CLorvApp app([&paint](CLorvApp& a, CLorvDoc& doc) -> QWidget* {
        auto* frame = new CMainFrame(a, doc);
        frame->installEventFilter(&paint);
        return frame;
    });
    if (!app.InitInstance({script}))
        return fail(QStringLiteral("the application did not start"));
    auto* frame = qobject_cast<QMainWindow*>(app.GetMainWindow());
    auto* main = dynamic_cast<CMainFrame*>(frame);
    if (!main)
        return fail(QStringLiteral("no main window"));
    if (first_paint) {
        QElapsedTimer limit;
        limit.start();
        while (!paint.painted && limit.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!paint.painted)
            return fail(QStringLiteral("the window was not painted within 10 s"));
        std::printf("first paint after %.1f ms\n", process_age_ms());
        main->close();
        app.ExitInstance();
        return 0;
    }
    main->resize(1100, 760);
    main->show();
    settle(300);
    if (main->view_mode() != view_mode_script)
        return fail(QStringLiteral("the editor did not start in the script view (mode %1)").arg(main->view_mode()));

    CLorvView* view = main->lorv_view();
    struct Shot {
        int mode;
        QWidget* tab;
        const char* suffix;
    };
    const Shot shots[] = {{view_mode_script, view->script_view(), "script"},
                          {view_mode_screen_edit, view->screen_edit_view(), "edit"},
                          {view_mode_page, view->page_view(), "page"}};
    std::vector<QImage> pictures;
    int status = 0;
    for (const Shot& shot : shots) {
        view->sheet_tab_bar()->ActivateTab(shot.tab);
        settle(250);
        if (main->view_mode() != shot.mode) {
            status = fail(QStringLiteral("choosing the %1 tab gave mode %2").arg(shot.suffix).arg(main->view_mode()));
            break;
        }
        const QImage picture = main->grab().toImage();
        const QString path = QStringLiteral("%1-%2.png").arg(prefix, QLatin1String(shot.suffix));
        if (!picture.save(path)) {
            status = fail(QStringLiteral("cannot write %1").arg(path));
            break;
        }
        std::printf("%s\n", QDir::toNativeSeparators(path).toLocal8Bit().constData());
        if (check) {
            QToolBar* bar = nullptr;
            for (QToolBar* t : main->findChildren<QToolBar*>())
                if (t->isVisible() && t->parentWidget() == main)
                    bar = t;
            const std::pair<const char*, QWidget*> parts[] = {{"menu bar", main->menuBar()},
                                                              {"toolbar", bar},
                                                              {"status bar", main->statusBar()},
                                                              {"sheet tabs", view->sheet_tab_bar()}};
            for (const auto& [name, part] : parts)
                if (!shows_something(picture, main, part))
                    status = fail(QStringLiteral("%1: the %2 shows nothing").arg(path, QLatin1String(name)));
        }
        pictures.push_back(picture);
    }
    if (status == 0 && check)
        for (size_t i = 0; i < pictures.size(); ++i)
            for (size_t j = i + 1; j < pictures.size(); ++j)
                if (pictures[i] == pictures[j])
                    status = fail(QStringLiteral("the %1 and %2 pictures are the same")
                                      .arg(QLatin1String(shots[i].suffix), QLatin1String(shots[j].suffix)));
    main->close();
    app.ExitInstance();
    return status;
}
