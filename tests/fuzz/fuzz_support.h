#pragma once
// What every fuzz target shares: the application object that fonts and
// pictures need, a program folder of its own (the data files are copied in
// once), and a scratch file for the readers that take a path.
#include <QGuiApplication>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/program_folder.h"

namespace fuzz {

// A folder under the temporary folder, one per process (the fuzzer's workers
// run side by side); the shipped data files are copied in when shipped is set.
inline const std::string& home()
{
    // Kept to the end of the process: the exit handler that removes the
    // folder runs after the static objects are gone.
    static const std::string* folder = [] {
        namespace fs = std::filesystem;
        const fs::path p = fs::temp_directory_path() / ("lorv_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(p);
        auto* name = new std::string(p.string());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(home(), ignored);
        });
        return name;
    }();
    return *folder;
}

inline void start_application(bool shipped_data = true)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "lorv_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    ::setenv("LORV_HOME", home().c_str(), 1);
    lorv::reset_program_folder();
    if (shipped_data)
        lorv::seed_data_files(LORV_DATA_FOLDER, home());
}

// Writes bytes to name in the home folder and returns its path.
inline std::string scratch_file(std::string_view name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = home() + "/" + std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// Inputs past this many bytes are refused: the large inputs that matter are
// run by hand through run_corpus, and small ones find faults faster.
constexpr std::size_t max_input_bytes = 64 * 1024;

inline std::string_view bytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

}   // namespace fuzz
