#pragma once
// Documents of the older binary format are converted into a script before
// they open (app/old_document_reader.h, app/old_document_convert.h). A file
// with the old magic that is broken, or whose script cannot be written, is
// failed: opened as text, the binary would be destroyed by the next Save.
#include <QString>
#include <functional>

struct OldDocumentResult {
    enum Kind { not_old, converted, failed } kind = not_old;
    QString script_path;   // the converted script, for converted
};

// Seam for the old-document reader: looks at path and, for an old binary
// document, writes the converted script to old_document_script_path(path).
using OldDocumentConverter = std::function<OldDocumentResult(const QString& path)>;
OldDocumentResult convert_old_document(const QString& path);
// Replaces the converter (tests); an empty one restores the reader.
void set_old_document_converter(OldDocumentConverter converter);

// Where the script of a converted document goes: "2" before the extension
// ("song.vqx" gives "song2.vqx", "notes" gives "notes2"), or 3, 4, ... when
// that file exists already, so no file is ever overwritten.
QString old_document_script_path(const QString& path);
