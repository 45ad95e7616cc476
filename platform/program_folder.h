#pragma once
// The program's folder, where the data files live ("default.dec", "key.def",
// "autosave.vqx", ...). LORV_HOME overrides; otherwise the executable's folder
// when writable, else the per-user data folder seeded from the shipped files.
#include <string>
#include <string_view>

namespace lorv {

// The folder as GBK bytes, ending in '/'.
std::string program_folder();
// Forget the cached folder (tests change LORV_HOME).
void reset_program_folder();

// Copies each shipped data file ("default.dec", "default.acc", "UserLib.dat",
// "key.def") that target lacks from the shipped folder into target (GBK
// paths). Files already in target are left alone.
void seed_data_files(std::string_view shipped_folder, std::string_view target_folder);

// A GBK path as the bytes the operating system takes for a file name.
std::string native_path(std::string_view gbk_path);

}   // namespace lorv
