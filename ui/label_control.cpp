/*
 * Paints a block of text in its own font over a filled background. The setters store a value and
 * call update(), which only schedules a repaint, so a chain of them doesn't paint once per call.
 * paintEvent later reads all the stored state together.
 */
#include "ui/label_control.h"

#include <QEvent>
#include <QPainter>

CLabelControl::CLabelControl(QWidget* parent) : QWidget(parent), font_(font())
{
    text_colour_ = palette().color(QPalette::WindowText);
    face_colour_ = palette().color(QPalette::Button);
}

CLabelControl& CLabelControl::SetText(const QString& text)
{
    text_ = text;
    update();
    return *this;
}

CLabelControl& CLabelControl::SetTextColor(QColor colour)
{
    text_colour_ = colour;
    update();
    return *this;
}

CLabelControl& CLabelControl::SetFontName(const QString& face)
{
    // A longer name is cut without notice, so label_font() may report another family than the one
    // passed in.
    font_.setFamily(face.left(31));
    update();
    return *this;
}

CLabelControl& CLabelControl::SetFontSize(int points)
{
    // QFont takes only sizes above zero; any other value keeps the previous size.
    if (points > 0)
        font_.setPointSize(points);
    update();
    return *this;
}

CLabelControl& CLabelControl::SetFontBold(bool bold)
{
    font_.setWeight(bold ? QFont::Bold : QFont::Normal);
    update();
    return *this;
}

CLabelControl& CLabelControl::SetFontItalic(bool italic)
{
    font_.setItalic(italic);
    update();
    return *this;
}

CLabelControl& CLabelControl::SetFontUnderline(bool underline)
{
    font_.setUnderline(underline);
    update();
    return *this;
}

CLabelControl& CLabelControl::SetBkColor(QColor colour)
{
    background_ = colour;
    update();
    return *this;
}

CLabelControl& CLabelControl::SetTextStyle(TextStyle style)
{
    style_ = style;
    update();
    return *this;
}

QColor CLabelControl::fill_colour() const { return background_ ? *background_ : face_colour_; }

int CLabelControl::text_flags(TextStyle style, const QString& text)
{
    switch (style) {
    case TextStyle::centre_image:
        // TextSingleLine would turn line breaks into spaces, so it is dropped for text with
        // "\r\n": "A\r\nB" is centred as two lines, "A B" as one.
        return text.contains(QLatin1String("\r\n")) ? int(Qt::AlignCenter) : int(Qt::AlignCenter | Qt::TextSingleLine);
    case TextStyle::centre:
        return Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    case TextStyle::right:
        return Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
    case TextStyle::left:
        return Qt::AlignLeft | Qt::AlignTop;
    case TextStyle::word_wrap:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

void CLabelControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);   // Qt paints widgets into a back buffer
    p.fillRect(rect(), fill_colour());
    p.setFont(font_);
    p.setPen(text_colour_);
    QString shown = text_;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The flags come from text_, not shown, because the test for "\r\n" would fail on the
    // converted copy.
    p.drawText(rect(), text_flags(style_, text_), shown);
}

void CLabelControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        // The text colour is left alone, so one given to SetTextColor survives a palette change.
        face_colour_ = palette().color(QPalette::Button);
        update();
    }
    QWidget::changeEvent(event);
}
