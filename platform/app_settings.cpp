/*
 * Reads and writes named settings through QSettings, opening a new object in each call so that a
 * changed folder takes effect at the next access. Section and entry are joined into one key, and
 * GBK bytes are converted to and from QString on the way. The write functions sync before they
 * check the status, since a failure to store the values may show only then.
 */
#include "platform/app_settings.h"

#include "platform/gbk.h"
#include "platform/numbers.h"

#include <QFile>
#include <QSettings>
#include <memory>

namespace lorv {

namespace {

QString override_folder;

std::unique_ptr<QSettings> open_settings()
{
    // The override comes first, then the environment variable; with neither set, the platform's
    // native store is used.
    QString folder = override_folder;
    if (folder.isEmpty())
        folder = QFile::decodeName(qgetenv("LORV_SETTINGS"));
    if (!folder.isEmpty())
        return std::make_unique<QSettings>(folder + QStringLiteral("/Lorv.ini"), QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Local AppWizard-Generated Applications"),
                                       QStringLiteral("Lorv"));
}

QString key_of(std::string_view section, std::string_view entry)
{
    // QSettings treats "/" as the group separator, so the section becomes a group: "REGSECTION"
    // and "EXITCODE" give "REGSECTION/EXITCODE".
    return gbk_to_qstring(section) + u'/' + gbk_to_qstring(entry);
}

}   // namespace

int profile_int(std::string_view section, std::string_view entry, int default_value)
{
    const QVariant value = open_settings()->value(key_of(section, entry));
    if (!value.isValid())
        return default_value;
    // The registry stores integers as numbers; a text there reads as 0.
    return parse_int(value.toString().toStdString());
}

bool write_profile_int(std::string_view section, std::string_view entry, int value)
{
    auto settings = open_settings();
    settings->setValue(key_of(section, entry), value);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

std::string profile_string(std::string_view section, std::string_view entry, std::string_view default_value)
{
    const QVariant value = open_settings()->value(key_of(section, entry));
    if (!value.isValid())
        return std::string(default_value);
    return qstring_to_gbk(value.toString());
}

bool write_profile_string(std::string_view section, std::string_view entry, std::string_view value)
{
    auto settings = open_settings();
    settings->setValue(key_of(section, entry), gbk_to_qstring(value));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QString profile_text(std::string_view section, std::string_view entry)
{
    return open_settings()->value(key_of(section, entry)).toString();
}

QStringList recent_files(int count)
{
    auto settings = open_settings();
    QStringList files;
    for (int i = 1; i <= count; ++i) {
        const QString file = settings->value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
        if (!file.isEmpty())
            files << file;
    }
    return files;
}

bool write_recent_files(const QStringList& files)
{
    auto settings = open_settings();
    // The whole group goes first; otherwise saving two files over a list of four would leave the
    // old File3 and File4 behind.
    settings->remove(QStringLiteral("Recent File List"));
    for (int i = 0; i < files.size(); ++i)
        settings->setValue(QStringLiteral("Recent File List/File%1").arg(i + 1), files[i]);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

// Keeps the folder in force before, so overrides can be nested. They must end in reverse order, or
// an outdated folder is restored.
SettingsFolderOverride::SettingsFolderOverride(const QString& folder) : previous_(override_folder)
{
    override_folder = folder;
}

SettingsFolderOverride::~SettingsFolderOverride() { override_folder = previous_; }

}   // namespace lorv
