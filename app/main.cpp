// The lorv executable: the application object over the Qt event loop.
#include <QApplication>

#include "app/lorv_app.h"
#include "ui/toolkit_translation.h"
#if __has_include("app/main_frame.h")
#include "app/main_frame.h"
#define LORV_HAVE_MAIN_FRAME 1
#endif

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorv"));
    const ToolkitTranslation chinese;
    CLorvApp::FrameFactory frame;
#ifdef LORV_HAVE_MAIN_FRAME
    frame = [](CLorvApp& app, CLorvDoc& doc) -> QWidget* { return new CMainFrame(app, doc); };
#endif
    CLorvApp app(frame);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!app.InitInstance(arguments))
        return 1;
    // Without a main window there is nothing to run.
    const int code = app.GetMainWindow() ? QApplication::exec() : 0;
    app.ExitInstance();
    return code;
}
