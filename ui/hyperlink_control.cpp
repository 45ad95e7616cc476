/*
 * Acts as a clickable label: a left click checks the stored address, hands an accepted one to the
 * opener, and then either marks the link visited or beeps and reports an error code. Unless
 * auto-sizing is off, the widget is fitted to its text, so the clickable area is no larger than
 * the words. The opener and the message hook are shared by all instances, so replacing one affects
 * every link in the program.
 */
#include "ui/hyperlink_control.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

namespace {

CHyperlinkControl::Opener& opener()
{
    static CHyperlinkControl::Opener o = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return o;
}

CHyperlinkControl::MessageHook& message_hook()
{
    static CHyperlinkControl::MessageHook hook;
    return hook;
}

}   // namespace

CHyperlinkControl::CHyperlinkControl(QWidget* parent) : QLabel(parent)
{
    hover_colour_ = palette().color(QPalette::Highlight);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(underline_);
    setFont(f);
}

// An empty function restores the desktop's handler, so GotoURL can call opener() without testing
// for emptiness.
void CHyperlinkControl::set_opener(Opener o)
{
    opener() = o ? std::move(o) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void CHyperlinkControl::set_message_hook(MessageHook hook) { message_hook() = std::move(hook); }

void CHyperlinkControl::SetURL(const QString& address)
{
    url_ = address;
    setToolTip(url_);
    adjust_size();
}

void CHyperlinkControl::SetUnderline(bool underline)
{
    underline_ = underline;
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
    adjust_size();
    update();
}

void CHyperlinkControl::SetVisited(bool visited)
{
    visited_ = visited;
    update();
}

void CHyperlinkControl::PreSubclassWindow()
{
    // The address is filled from the text first and the text from the address second, so either
    // one alone is enough; with both empty, both stay empty.
    if (url_.isEmpty())
        url_ = text();
    if (text().isEmpty())
        setText(url_);
    QFont f = font();
    f.setUnderline(underline_);
    setFont(f);
    setToolTip(url_);
    adjust_size();
}

// Fits the widget to its text, keeping the edge or centre that the horizontal alignment names. A
// label at (100, 50) of 200 x 40, centred vertically and right-aligned, with a text of 60 x 16,
// gets top 50 + 12 = 62 and left 299 + 1 - 60 = 240. The + 1 is needed because QRect::right() is
// left + width - 1.
void CHyperlinkControl::adjust_size()
{
    if (!adjust_size_)
        return;
    const QSize text_size = fontMetrics().size(Qt::TextSingleLine, text());
    QRect r = geometry();
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignVCenter)
        r = QRect(r.left(), r.top() + (r.height() - text_size.height()) / 2, r.width(), text_size.height());
    else
        r.setHeight(text_size.height());
    if (a & Qt::AlignHCenter)
        r = QRect(r.left() + (r.width() - text_size.width()) / 2, r.top(), text_size.width(), r.height());
    else if (a & Qt::AlignRight)
        r.setLeft(r.right() + 1 - text_size.width());
    else
        r.setWidth(text_size.width());
    setGeometry(r);
}

// Accepts by list, so file addresses, other schemes and an address without a scheme are turned
// away. A mailto address has no host, hence the test of its path: a bare "mailto:" is refused.
bool CHyperlinkControl::may_open(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

int CHyperlinkControl::GotoURL(const QString& address)
{
    // Surrounding blanks are removed first, and strict parsing makes a malformed address invalid
    // where Qt's default mode would try to repair it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!may_open(url))
        return refused;
    return opener()(url) ? opened : open_failed;
}

// The numbers are those ShellExecute returns on Windows, where above 32 means success. GotoURL
// fails with 5 or 31 alone; other numbers can come from direct callers of ReportError.
QString CHyperlinkControl::error_text(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred. ");
    case 27:
        return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral(
            "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.");
    case 31:
        return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}

void CHyperlinkControl::ReportError(int code)
{
    const QString message = QStringLiteral("Unable to open hyperlink:\n\n") + error_text(code);
    if (message_hook())
        message_hook()(message);
    else
        QMessageBox::warning(this, QString(), message);
}

void CHyperlinkControl::OnClicked()
{
    const int result = GotoURL(url_);
    // A failure leaves an earlier visited mark in place.
    if (result > 32) {
        SetVisited(true);
    } else {
        QApplication::beep();
        ReportError(result);
    }
}

QColor CHyperlinkControl::current_colour() const
{
    return hovering_ ? hover_colour_ : visited_ ? visited_colour_ : link_colour_;
}

void CHyperlinkControl::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label does not count, so dragging off before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClicked();
    QLabel::mouseReleaseEvent(event);
}

void CHyperlinkControl::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QLabel::enterEvent(event);
}

void CHyperlinkControl::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QLabel::leaveEvent(event);
}

// QLabel's own painting is bypassed, so rich text, pixmaps and word wrap have no effect; the
// single-line flag matches the measurement in adjust_size.
void CHyperlinkControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(current_colour());
    p.drawText(rect(), int(alignment()) | Qt::TextSingleLine, text());
}
