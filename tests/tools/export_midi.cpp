// export_midi SCRIPT OUT.mid
//
// Runs the engine over a script file as the screen editor does (one
// continuous line, the jianpu voices split into beats, the line laid out) and
// writes the score's Standard MIDI File through the export that the score
// view's "MIDI文件输出" command uses, so the file can be checked with any
// other program. Prints the number of tracks written.
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine_entry.h"
#include "midi/midi_export.h"
#include "notation/score.h"
#include "platform/device_context_painter.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: export_midi SCRIPT OUT.mid\n");
        return 2;
    }
    const std::string script = argv[1];
    std::error_code error;
    std::ifstream in;
    if (std::filesystem::is_regular_file(script, error))
        in.open(script, std::ios::binary);
    std::stringstream bytes;
    if (in)
        bytes << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        std::fprintf(stderr, "export_midi: cannot read %s\n", script.c_str());
        return 1;
    }
    if (run_script(bytes.str(), LineBreaking::one_line) != script_run_ok) {
        std::fprintf(stderr, "export_midi: the engine could not run %s\n", script.c_str());
        return 1;
    }
    // Playback and export read the rows of the screen editor's layout.
    {
        auto bitmap = lorv::create_bitmap(64, 64, 32);
        lorv::ImageDeviceContext dc(bitmap);
        draw_continuous(dc);
    }
    switch (export_midi_file(QString::fromLocal8Bit(argv[2]))) {
    case MidiExportResult::Written:
        break;
    case MidiExportResult::CannotOpen:
        std::fprintf(stderr, "export_midi: Can't open the file! (%s)\n", argv[2]);
        return 1;
    case MidiExportResult::WriteFailed:
        std::fprintf(stderr, "export_midi: writing %s failed; an old file is left as it was\n", argv[2]);
        return 1;
    }
    int tracks = 0;
    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        tracks += voice_table[v].play ? 1 : 0;
    std::printf("%d track%s\n", tracks, tracks == 1 ? "" : "s");
    return 0;
}
