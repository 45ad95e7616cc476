#pragma once
// Everything the document and the application ask the user through a window:
// message boxes, the save prompt, file choosers and the dialogs that other
// parts of the shell provide. Tests replace them with ScopedAppPrompts.
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The fields of the new-score wizard (GBK texts); track_type 0 jianpu, 1
// staff, 2 tablature.
struct NewScoreFields {
    std::string title, subtitle, arranger, lyricist, other_author, source;
    std::string meter, unit_length, key;
    int track_type = 0;
};

// The score-parameters dialog's fields (GBK texts).
struct ScoreParamFields {
    std::string title, subtitle, composers[3], source, meter, key, info;
};

// One voice in the track-settings dialog.
struct TrackInfo {
    std::string name, short_name;
    int instrument = 0, volume = 0, play = 0, selected = 0, shown_on_line = 0;
};

enum class MessageKind { plain, information, warning, error };
enum class SaveAnswer { yes, no, cancel };

struct AppPrompts {
    std::function<void(const QString& text, MessageKind kind)> message;
    // "Save changes to <title>?"
    std::function<SaveAnswer(const QString& title)> ask_save;
    // The open file was changed or replaced by another program since it was
    // read: yes overwrites it, no saves under another name, cancel stops.
    std::function<SaveAnswer(const QString& path)> ask_overwrite_changed;
    // A path to open (save false) or to save to; empty when cancelled.
    std::function<QString(bool save, const QString& suggested)> choose_file;
    // The PDF file that printing without a printer writes; empty when
    // cancelled.
    std::function<QString(const QString& suggested)> choose_print_file;
    // The dialogs below come from other parts of the shell; until they are
    // there, the defaults answer "cancelled".
    std::function<std::optional<NewScoreFields>()> new_score_wizard;
    std::function<bool(ScoreParamFields& fields)> score_parameters;
    std::function<bool(std::vector<TrackInfo>& tracks)> track_settings;
    std::function<bool(int& render_quality)> display_parameters;
    std::function<bool(int& device)> midi_device;
    std::function<void()> studio_info;
    std::function<void()> about;
};

// The prompts in force: window-based ones unless a test replaced them.
AppPrompts& app_prompts();

class ScopedAppPrompts {
public:
    explicit ScopedAppPrompts(AppPrompts prompts);
    ~ScopedAppPrompts();
    ScopedAppPrompts(const ScopedAppPrompts&) = delete;
    ScopedAppPrompts& operator=(const ScopedAppPrompts&) = delete;

private:
    AppPrompts previous_;
};
