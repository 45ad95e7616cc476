/*
 * Carries a MIDI import from the choice of the file to the opened script, asking the user through
 * callbacks. The chosen options become an argument list that is parsed back into converter
 * options. An error text, empty until something fails, guards the later steps, and the output is
 * written only when the whole script is in memory.
 */
#include "midi/midi_import.h"

#include "midi/midi_to_script.h"
#include "platform/file_replace.h"
#include "platform/gbk.h"

#include <QFileInfo>

std::vector<std::string> midi_import_arguments(const std::string& midi_path, const std::string& output_path,
                                               const MidiImportOptions& options)
{
    std::vector<std::string> a = {"midi2vqx", "-f", midi_path, "-o", output_path, "-s"};
    if (options.use_key) {
        a.push_back("-k");
        // Entries 0, 6 and 12 give 6, 0 and -6.
        a.push_back(std::to_string(6 - options.key_index));
    }
    if (options.use_meter) {
        a.push_back("-m");
        a.push_back(std::to_string(options.meter_numerator) + "/" + std::to_string(options.meter_denominator));
    }
    if (options.use_tempo) {
        a.push_back("-Q");
        a.push_back(std::to_string(options.tempo));
    }
    return a;
}

QString midi_import_output_path(const QString& midi_path)
{
    const QFileInfo info(midi_path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place does not start an extension: ".mid" becomes ".mid.vqx", while "a.b.mid"
    // becomes "a.b.vqx".
    const QString base = dot > 0 ? name.left(dot) : name;
    // Cut from the path by length, so the separator stays; a bare file name gives an empty folder.
    const QString folder = midi_path.left(midi_path.size() - name.size());
    return folder + base + QStringLiteral(".vqx");
}

MidiImportOutcome run_midi_import(const MidiImportSteps& steps)
{
    const QString midi_path = steps.choose_midi_file();
    if (midi_path.isEmpty())
        return MidiImportOutcome::cancelled;
    const QString output_path = midi_import_output_path(midi_path);
    MidiImportOptions options;
    if (!steps.options(options))
        return MidiImportOutcome::cancelled;
    // Asked before anything is converted or written, so a cancel leaves the
    // disk as it was.
    if (!steps.save_modified())
        return MidiImportOutcome::cancelled;

    MidiToScriptOptions converter_options;
    std::string input, output;
    const std::vector<std::string> arguments =
        midi_import_arguments(midi_path.toLocal8Bit().toStdString(), output_path.toLocal8Bit().toStdString(), options);
    std::string error = parse_midi_to_script_arguments(arguments, converter_options, input, output);
    MidiToScriptResult result;
    if (error.empty()) {
        std::string bytes;
        // Opened by the chosen QString path, not by the 8-bit copy in the arguments, which may not
        // hold every character.
        if (!lorv::read_file_contents(midi_path, bytes))
            error = "Error - Cannot open file " + lorv::qstring_to_gbk(midi_path);
        else
            result = convert_midi_to_script(bytes, lorv::qstring_to_gbk(midi_path), converter_options);
        if (error.empty() && !result.ok)
            error = result.message;
    }
    if (!error.empty()) {
        steps.report_failure(lorv::gbk_to_qstring(error));
        return MidiImportOutcome::conversion_failed;
    }
    // Asked only after a successful conversion, so a file that fails to convert never raises this
    // question.
    if (QFileInfo::exists(output_path) && !steps.confirm_replace(output_path))
        return MidiImportOutcome::cancelled;
    if (!lorv::replace_file_contents(output_path, result.script)) {
        steps.report_failure(QStringLiteral("Error - Cannot open file ") + output_path);
        return MidiImportOutcome::write_failed;
    }
    // The script is already on the disk here, so open_failed does not mean that nothing was
    // written.
    return steps.open_script(output_path) ? MidiImportOutcome::opened : MidiImportOutcome::open_failed;
}
