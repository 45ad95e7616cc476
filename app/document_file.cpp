/*
 * Moves text between a CCrystalTextBuffer or a ScriptSnapshot and a file, joining the lines with
 * the chosen line ending in memory before the file is replaced.
 */
#include "app/document_file.h"

#include "platform/file_replace.h"

#include <QFileInfo>

namespace {

std::string joined(const std::vector<std::string>& lines, int crlf)
{
    const std::string_view eol = CCrystalTextBuffer::LineEndSequence(crlf);
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + eol.size();
    std::string bytes;
    bytes.reserve(size);
    // The ending goes between lines, not after the last: "a" and "b" give one ending, and a final
    // empty line gives a trailing one.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += eol;
        bytes += lines[i];
    }
    return bytes;
}

}  // namespace

bool load_document_file(CCrystalTextBuffer& buffer, const QString& path)
{
    std::string bytes;
    // A failed read returns before the buffer is touched.
    if (!lorv::read_file_contents(path, bytes))
        return false;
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
    // Reached after a successful replacement, so a failed save leaves the modified state alone.
    if (clear_modified)
        buffer.MarkSaved();
    return true;
}

bool save_snapshot_file(const ScriptSnapshot& snapshot, const QString& path)
{
    return lorv::replace_file_contents(path, joined(snapshot.lines, snapshot.crlf));
}
