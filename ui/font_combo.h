#pragma once
// A drop-down list of the installed font faces for one character set, each
// face once.
#include <QComboBox>
#include <QStringList>
#include <functional>

class CFontCombo : public QComboBox {
public:
    static constexpr int default_charset = 1;
    // The faces the system reports for a character set, possibly with a face
    // more than once (once per script it covers).
    using FaceEnumerator = std::function<QStringList(int charset)>;

    explicit CFontCombo(QWidget* parent = nullptr, int charset = default_charset, FaceEnumerator enumerate = {});
    // Fills the list again (the control was attached).
    void PreSubclassWindow();
    int charset() const { return charset_; }
    const QStringList& faces() const { return faces_; }

    static QStringList system_faces(int charset);

private:
    int charset_;
    FaceEnumerator enumerate_;
    QStringList faces_;
};
