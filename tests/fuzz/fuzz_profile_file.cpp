// The profile files: a private profile (".ini") read through ProfileFile by
// the section and key names the program uses and a few from the input itself,
// written and read again; and the settings file read through the application
// settings (the values and the recent-file list start-up reads).
#include <QDir>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/app_settings.h"
#include "platform/profile_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_application(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > fuzz::max_input_bytes)
        return -1;
    const std::string path = fuzz::scratch_file("fuzz.ini", data, size);
    const std::string_view text = fuzz::bytes(data, size);
    // A name taken from the input: the bytes before its first '='.
    const std::string own(text.substr(0, std::min<std::size_t>(text.find('='), 40)));
    {
        lorv::ProfileFile file(path, false);
        const char* sections[] = {"Lorv", "REGSECTION", "MIDISECTION", own.c_str()};
        for (const char* s : sections) {
            (void)file.ReadString("Key0", "", s);
            (void)file.ReadString(own, "default", s);
            (void)file.ReadInt("Key22", -1);
            (void)file.ReadInt(own, 7);
        }
        // What is written reads back.
        if (file.WriteString("Key1", "value=1", "Lorv") && file.ReadString("Key1", "", "Lorv") != "value=1")
            __builtin_trap();
        file.WriteInt("Key2", static_cast<int>(size), own.c_str());
    }
    {
        const QString folder = QString::fromStdString(fuzz::home() + "/settings");
        QDir().mkpath(folder);
        QFile ini(folder + "/Lorv.ini");
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ini.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
            ini.close();
        }
        lorv::SettingsFolderOverride override_folder(folder);
        (void)lorv::profile_int("REGSECTION", "EXITCODE", 0);
        (void)lorv::profile_string("Lorv", "ANTIDEGREE", "0");
        (void)lorv::profile_string("MIDISECTION", "MIDIPORT", "0");
        (void)lorv::profile_text("Lorv", own);
        (void)lorv::recent_files(4);
    }
    return 0;
}
