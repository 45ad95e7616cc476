/*
 * Fills a combo box with the font families reported for one Windows character set, dropping
 * repeats but keeping the order of the enumerator, which a caller can replace.
 */
#include "ui/font_combo.h"

#include <QFontDatabase>

namespace {

// Windows character-set numbers for the scripts the score texts use.
QFontDatabase::WritingSystem writing_system(int charset)
{
    switch (charset) {
    case 0:   // ANSI
        return QFontDatabase::Latin;
    case 134:   // GB2312
        return QFontDatabase::SimplifiedChinese;
    case 136:   // Big5
        return QFontDatabase::TraditionalChinese;
    case 128:
        return QFontDatabase::Japanese;
    case 129:
        return QFontDatabase::Korean;
    case 161:
        return QFontDatabase::Greek;
    case 204:
        return QFontDatabase::Cyrillic;
    default:   // 1, the default set: every face
        return QFontDatabase::Any;
    }
}

}   // namespace

QStringList CFontCombo::system_faces(int charset) { return QFontDatabase::families(writing_system(charset)); }

CFontCombo::CFontCombo(QWidget* parent, int charset, FaceEnumerator enumerate)
    : QComboBox(parent), charset_(charset), enumerate_(enumerate ? std::move(enumerate) : FaceEnumerator(system_faces))
{
    PreSubclassWindow();
}

void CFontCombo::PreSubclassWindow()
{
    faces_.clear();
    // The comparison respects case: Arial, Arial, arial leaves two entries.
    for (const QString& face : enumerate_(charset_))
        if (!faces_.contains(face, Qt::CaseSensitive))
            faces_ << face;
    // The old items go first, so a second call replaces the list instead of appending to it; the
    // selection is not kept.
    clear();
    addItems(faces_);
}
