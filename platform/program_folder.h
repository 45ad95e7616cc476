#pragma once
// The program's folder, where the data files live ("default.dec", "key.def",
// "autosave.vqx", ...). LORV_HOME overrides; otherwise the executable's folder
// when writable, else the per-user data folder seeded from the shipped files.
#include <string>

namespace lorv {

// The folder as GBK bytes, ending in '/'.
std::string program_folder();
// Forget the cached folder (tests change LORV_HOME).
void reset_program_folder();

}  // namespace lorv
