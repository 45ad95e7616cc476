#include "app/old_document.h"

#include <QFileInfo>

namespace {

OldDocumentResult not_an_old_document(const QString&) { return {}; }

OldDocumentConverter& converter()
{
    static OldDocumentConverter current = not_an_old_document;
    return current;
}

}  // namespace

OldDocumentResult convert_old_document(const QString& path) { return converter()(path); }

void set_old_document_converter(OldDocumentConverter next)
{
    converter() = next ? std::move(next) : OldDocumentConverter(not_an_old_document);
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
