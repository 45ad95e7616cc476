#pragma once
// The application's registry values (clean-exit flag, MIDI port, render
// quality, recent files) over QSettings under the organisation "Local
// AppWizard-Generated Applications" and the application "Lorv". Sections and
// entries keep their registry names ("REGSECTION"/"EXITCODE"). Every write
// reaches the disk at once: the clean-exit flag must be there when the
// program dies. LORV_SETTINGS=<folder> keeps them in <folder>/Lorv.ini.
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace lorv {

int profile_int(std::string_view section, std::string_view entry, int default_value);
bool write_profile_int(std::string_view section, std::string_view entry, int value);
// Texts are GBK bytes.
std::string profile_string(std::string_view section, std::string_view entry, std::string_view default_value);
bool write_profile_string(std::string_view section, std::string_view entry, std::string_view value);
// A text as stored (file names that GBK cannot hold); empty when missing.
QString profile_text(std::string_view section, std::string_view entry);

// The framework's recent-file list: section "Recent File List", entries
// "File1".."File<count>", newest first; missing entries are skipped.
QStringList recent_files(int count);
bool write_recent_files(const QStringList& files);

// While alive, the settings live in folder/Lorv.ini (tests).
class SettingsFolderOverride {
public:
    explicit SettingsFolderOverride(const QString& folder);
    ~SettingsFolderOverride();
    SettingsFolderOverride(const SettingsFolderOverride&) = delete;
    SettingsFolderOverride& operator=(const SettingsFolderOverride&) = delete;

private:
    QString previous_;
};

}   // namespace lorv
