#pragma once
// Score documents on disk: the script's bytes as they stand, lines separated
// by one line-end sequence (CR LF, LF CR or LF, detected from the first 32768
// bytes on reading and kept on writing), none after the last line.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/text_buffer.h"

// A copy of the script's lines and line-end style at one moment, and the
// document file the text belongs to (empty: untitled).
struct ScriptSnapshot {
    std::vector<std::string> lines;
    int crlf = crlf_style::dos;
    QString origin;
};

// What a load found in the file besides its lines.
struct LoadedFile {
    // A NUL byte: no script but binary data (a picture, an archive), which
    // the cut lines would destroy if saved over it.
    bool has_nul = false;
    lorv::FileStamp stamp;
};

// Fills the buffer from the file: style detected, a NUL cuts its line, the
// read-only flag from the file, not modified, empty undo history with a limit
// of 1024 steps. The file is read completely before the buffer changes, so a
// missing or unreadable file leaves the buffer (and its lines) as they were.
bool load_document_file(CCrystalTextBuffer& buffer, const QString& path, LoadedFile* found = nullptr);

// Writes the lines joined by the style's sequence (crlf_style::automatic: the
// buffer's own) through a temporary file beginning "CRE" beside the target,
// which then replaces it. On failure the target is unchanged and no temporary
// file is left. With clear_modified, a success leaves the buffer unmodified
// and its undo history's saved position here.
bool save_document_file(CCrystalTextBuffer& buffer, const QString& path, int crlf = crlf_style::automatic,
                        bool clear_modified = true);
bool save_snapshot_file(const ScriptSnapshot& snapshot, const QString& path);

// The autosave copy's companion "<copy>.origin": the snapshot's document
// path with the size and a hash of the copy it was written with, so that a
// copy and a record from different moments are never taken for each other.
bool save_snapshot_origin(const ScriptSnapshot& snapshot, const QString& copy_path);
// The document path recorded for the copy as it is now on disk; nothing when
// there is no record or it belongs to another state of the copy. An empty
// path: the copy was of an untitled document.
std::optional<QString> snapshot_origin(const QString& copy_path);
