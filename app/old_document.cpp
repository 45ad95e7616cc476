#include "app/old_document.h"

#include "app/old_document_convert.h"
#include "app/old_document_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Old scores are small; a larger file with the right magic is refused
// rather than read into memory.
constexpr qint64 largest_old_document = 64 * 1024 * 1024;

OldDocumentResult read_and_convert(const QString& path)
{
    QByteArray bytes;
    {
        QFile file(path);   // closed on every way out
        if (!file.open(QIODevice::ReadOnly))
            return {};
        bytes = file.read(10);
        if (bytes.size() < 10 || bytes.mid(1, 9) != "tamrosvik")
            return {};
        if (file.size() > largest_old_document)
            return {OldDocumentResult::failed, {}};
        bytes += file.readAll();
    }
    OldDocument doc;
    switch (ReadOldDocument(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), doc)) {
    case OldReadResult::not_old:
    case OldReadResult::script:
        return {};
    case OldReadResult::broken:
        // Opened as text, the binary would be destroyed by the next Save.
        return {OldDocumentResult::failed, {}};
    case OldReadResult::read:
        break;
    }
    const std::string script = WriteOldDocumentScript(doc);
    const QString target = old_document_script_path(path);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(script.data(), static_cast<qint64>(script.size())) != static_cast<qint64>(script.size()) ||
        !out.commit())
        return {OldDocumentResult::failed, {}};
    return {OldDocumentResult::converted, target};
}

OldDocumentConverter& converter()
{
    static OldDocumentConverter current = read_and_convert;
    return current;
}

}   // namespace

OldDocumentResult convert_old_document(const QString& path) { return converter()(path); }

void set_old_document_converter(OldDocumentConverter next)
{
    converter() = next ? std::move(next) : OldDocumentConverter(read_and_convert);
}

QString old_document_script_path(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder name or leading a hidden file's name is no extension.
    if (dot <= slash + 1)
        dot = path.size();
    const QString stem = path.left(dot);
    const QString extension = path.mid(dot);
    for (int n = 2;; ++n) {
        const QString candidate = stem + QString::number(n) + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}
