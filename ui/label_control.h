#pragma once
// A static text with its own font and colours (the font previews of the
// settings dialogs). Every setter returns the control so calls chain.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>

class CLabelControl : public QWidget {
    Q_OBJECT
public:
    // How the text is placed, as the static's style says.
    enum class TextStyle { word_wrap, left, centre, right, centre_image };

    explicit CLabelControl(QWidget* parent = nullptr);

    CLabelControl& SetText(const QString& text);
    CLabelControl& SetTextColor(QColor colour);
    CLabelControl& SetFontName(const QString& face);   // at most 31 characters
    CLabelControl& SetFontSize(int points);
    CLabelControl& SetFontBold(bool bold);
    CLabelControl& SetFontItalic(bool italic);
    CLabelControl& SetFontUnderline(bool underline);
    CLabelControl& SetBkColor(QColor colour);
    CLabelControl& SetTextStyle(TextStyle style);

    QString text() const { return text_; }
    const QFont& label_font() const { return font_; }
    QColor text_colour() const { return text_colour_; }
    // The colour the background is filled with: the background colour when
    // one is set, else the button face.
    QColor fill_colour() const;
    // The QPainter text flags for a style and text.
    static int text_flags(TextStyle style, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
    QColor text_colour_;
    QColor face_colour_;
    std::optional<QColor> background_;
    QFont font_;
    TextStyle style_ = TextStyle::word_wrap;
};
