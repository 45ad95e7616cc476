#pragma once
// The system's reason for a failed file operation, in the interface's
// language, for the messages that report it.
#include <QString>

// error: an errno value; 0 gives an unknown reason.
QString file_error_text(int error);
