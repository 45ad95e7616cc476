/*
 * Moves a script between the line buffer and disk, and ties a snapshot copy to the document it
 * came from. Writers turn their lines into one byte string through joined() and hand it to
 * replace_file_contents. The origin record hashes that same string, so a copy and its record match
 * only when both were written from the same snapshot; snapshot_origin later checks the record
 * against the copy's bytes on disk.
 */
#include "app/document_file.h"

#include "platform/file_replace.h"

#include <QFileInfo>
#include <cstdint>

namespace {

// A line end goes between lines, not after the last, so a file's final line end survives only as
// an empty last line: {"a", ""} with CR LF gives "a\r\n".
std::string joined(const std::vector<std::string>& lines, int crlf)
{
    const std::string_view eol = CCrystalTextBuffer::LineEndSequence(crlf);
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + eol.size();
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += eol;
        bytes += lines[i];
    }
    return bytes;
}

// FNV-1a: a mismatch check, not a defence against anyone.
std::uint64_t text_hash(std::string_view bytes)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string origin_check(std::string_view copy)
{
    return std::to_string(copy.size()) + ' ' + std::to_string(text_hash(copy));
}

QString origin_path(const QString& copy_path) { return copy_path + QStringLiteral(".origin"); }

}   // namespace

bool load_document_file(CCrystalTextBuffer& buffer, const QString& path, LoadedFile* found)
{
    std::string bytes;
    // Taken before the read: if the file changes in between, the older stamp still differs from
    // the new file's. A stamp taken afterwards would pass for bytes that were not read.
    const lorv::FileStamp stamp = lorv::file_stamp(path);
    if (!lorv::read_file_contents(path, bytes))
        return false;
    if (found) {
        found->has_nul = bytes.find('\0') != std::string::npos;
        found->stamp = stamp;
    }
    buffer.LoadFromText(bytes);
    buffer.SetReadOnly(!QFileInfo(path).isWritable());
    buffer.SetUndoLimit(1024);
    return true;
}

bool save_document_file(CCrystalTextBuffer& buffer, const QString& path, int crlf, bool clear_modified)
{
    const int style = crlf == crlf_style::automatic ? buffer.GetCRLFMode() : crlf;
    if (!lorv::replace_file_contents(path, joined(buffer.GetLines(), style)))
        return false;
    if (clear_modified)
        buffer.MarkSaved();
    return true;
}

bool save_snapshot_file(const ScriptSnapshot& snapshot, const QString& path)
{
    return lorv::replace_file_contents(path, joined(snapshot.lines, snapshot.crlf));
}

bool save_snapshot_origin(const ScriptSnapshot& snapshot, const QString& copy_path)
{
    const std::string record =
        snapshot.origin.toUtf8().toStdString() + '\n' + origin_check(joined(snapshot.lines, snapshot.crlf)) + '\n';
    return lorv::replace_file_contents(origin_path(copy_path), record);
}

std::optional<QString> snapshot_origin(const QString& copy_path)
{
    std::string record, copy;
    if (!lorv::read_file_contents(origin_path(copy_path), record) || !lorv::read_file_contents(copy_path, copy))
        return std::nullopt;
    const std::size_t end = record.find('\n');
    // All that follows the first newline must equal the check exactly, so a truncated record,
    // trailing bytes or a path that itself contains a newline gives nullopt.
    if (end == std::string::npos || record.substr(end + 1) != origin_check(copy) + '\n')
        return std::nullopt;
    return QString::fromUtf8(record.data(), static_cast<qsizetype>(end));
}
