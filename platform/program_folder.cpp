/*
 * Finds the folder once and keeps it as GBK bytes until it is reset. The first call tries the
 * environment variable, then the executable's folder, then the per-user folder, which it creates
 * and fills before returning it. Callers can append a file name directly, since the result ends in
 * a separator.
 */
#include "platform/program_folder.h"

#include "platform/gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <mutex>
#include <optional>

namespace lorv {

namespace {

// Held during the whole search, so two first callers cannot both seed the user folder. It is not
// recursive: nothing reached from resolve_folder may call program_folder.
std::mutex folder_mutex;
std::optional<std::string> cached_folder;

const char* const shipped_files[] = {"default.dec", "default.acc", "UserLib.dat", "key.def"};

QString with_separator(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Qt knows the path only once an application object exists; before that the process's own link is
// followed, and the current directory is the last resort.
QString executable_folder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.canonicalFilePath();
    return target.isEmpty() ? QDir::currentPath() : QFileInfo(target).absolutePath();
}

// Asks the file system rather than the permission bits, which say nothing
// about read-only mounts.
bool folder_is_writable(const QString& folder)
{
    QTemporaryFile probe(with_separator(folder) + QStringLiteral("lorv-probe-XXXXXX"));
    return probe.open();
}

std::string resolve_folder()
{
    // An override is taken as given: it is neither probed for writing nor seeded.
    const QByteArray home = qgetenv("LORV_HOME");
    if (!home.isEmpty())
        return qstring_to_gbk(with_separator(QFile::decodeName(home)));

    const QString exe = executable_folder();
    if (folder_is_writable(exe))
        return qstring_to_gbk(with_separator(exe));

    QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (user.isEmpty())
        user = QDir::homePath() + QStringLiteral("/.lorv");
    // The folder must exist before the files are copied into it.
    QDir().mkpath(user);
    const std::string user_gbk = qstring_to_gbk(with_separator(user));
    seed_data_files(qstring_to_gbk(with_separator(exe)), user_gbk);
    return user_gbk;
}

}   // namespace

// Returns a copy, so a later reset cannot invalidate what a caller holds.
std::string program_folder()
{
    std::lock_guard lock(folder_mutex);
    if (!cached_folder)
        cached_folder = resolve_folder();
    return *cached_folder;
}

void reset_program_folder()
{
    std::lock_guard lock(folder_mutex);
    cached_folder.reset();
}

// Missing shipped files are skipped, and a second run leaves the user's edited copies alone.
void seed_data_files(std::string_view shipped_folder, std::string_view target_folder)
{
    const QString from = with_separator(gbk_to_qstring(shipped_folder));
    const QString to = with_separator(gbk_to_qstring(target_folder));
    for (const char* name : shipped_files) {
        const QString source = from + QLatin1String(name);
        const QString target = to + QLatin1String(name);
        if (QFileInfo::exists(source) && !QFileInfo::exists(target)) {
            QFile::copy(source, target);
            // Shipped files may be read-only; the user's copies are edited.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        }
    }
}

std::string native_path(std::string_view gbk_path) { return QFile::encodeName(gbk_to_qstring(gbk_path)).toStdString(); }

}   // namespace lorv
