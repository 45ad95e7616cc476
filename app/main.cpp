// The lorv executable: the application object over the Qt event loop.
#include <QApplication>

#include "app/lorv_app.h"
#include "app/main_frame.h"
#include "midi/playback.h"
#include "platform/midi_out.h"
#include "platform/midi_out_fluidsynth.h"
#include "ui/toolkit_translation.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorv"));
    const ToolkitTranslation chinese;
    const CLorvApp::FrameFactory frame = [](CLorvApp& app, CLorvDoc& doc) -> QWidget* {
        return new CMainFrame(app, doc);
    };
    CLorvApp app(frame);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!app.InitInstance(arguments))
        return 1;
    // The first play then finds the synthesizer ready.
    lorv::midi_out_prepare(midi_player.DeviceIndex());
    // Without a main window there is nothing to run.
    const int code = app.GetMainWindow() ? QApplication::exec() : 0;
    app.ExitInstance();
    lorv::close_built_in_synthesizer();
    return code;
}
