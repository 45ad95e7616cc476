#pragma once
// The studio introduction dialog (template 123): a panel on which credit
// lines and pictures rise without end over a tiled picture, and the home
// page and mail links under it. The panel knows nothing of its texts: each
// item's last character says how it is drawn.
#include <QDialog>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QTimer;

enum class CreditsKind { empty, title, line_feed, heading, picture, plain };

struct CreditsStyle {
    int pixel_height;   // font height, also the ticks the item rises before the next
    bool bold;
    int colour_index;   // into CCreditsStatic's colours; -1 for pictures
};

// The kind of an item from its last character: tab a title, line feed a
// line-feed item, carriage return a heading, "^" a picture, else plain.
CreditsKind credits_kind(const QString& item);
CreditsStyle credits_style(CreditsKind kind);
// The item without its marker (a picture's name for pictures).
QString credits_text(const QString& item);

class CCreditsStatic : public QWidget {
public:
    static constexpr int timer_id = 150;
    // Our pictures by name; a null image when there is none.
    using PictureSource = std::function<QImage(const QString& name)>;

    explicit CCreditsStatic(QWidget* parent = nullptr);

    void SetCredits(const QString& text, QChar separator);
    void SetSpeed(int index, int interval_ms);
    void SetColor(int index, QColor colour);
    void SetTransparent(bool transparent);
    // 1 when the picture exists (it is then tiled behind the items), else 0.
    int SetBackgroundBitmap(const QString& name);
    int StartScrolling();
    void SetPictureSource(PictureSource source) { pictures_ = std::move(source); }

    // One timer tick: the column rises by a logical pixel (on a high-density
    // screen by the device pixels that make it, the panel's picture being
    // in device pixels).
    void OnTimer();

    const QStringList& items() const { return items_; }
    const QString& current_text() const { return current_; }
    int next_item() const { return next_; }   // index of the item to begin next
    int interval() const { return intervals_[static_cast<std::size_t>(speed_)]; }
    int ticks_per_item() const { return ticks_per_item_; }
    int column_width() const { return column_width_; }
    bool first_pass() const { return first_pass_; }
    bool picture_showing() const { return picture_showing_; }
    bool scrolling() const { return timer_ != nullptr; }
    QColor colour(int index) const { return colours_[static_cast<std::size_t>(index)]; }
    // What the panel shows now.
    const QImage& shown() const { return composite_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_colour() const;
    QColor key_colour() const;
    QRect column_rect() const;
    // Device pixels per logical pixel of the panel's pictures.
    qreal ratio() const;
    // Device rows the column has risen after n ticks.
    int risen_rows(int ticks) const;
    void scroll_step(bool measure);
    void compose();
    void render_first_page();
    void rewind();

    std::array<QColor, 5> colours_;
    std::array<int, 3> intervals_{70, 40, 10};
    int speed_ = 1;
    QStringList items_;
    QString current_;
    int tick_ = 1;
    int next_ = 0;
    int scrolled_ = 0;
    int ticks_per_item_ = 15;
    QImage picture_, work_, composite_, tile_;
    int picture_x_ = 0, picture_y_ = 0;
    bool picture_showing_ = false;
    bool first_pass_ = true;
    bool transparent_ = false;
    int column_width_ = 0;
    QTimer* timer_ = nullptr;
    PictureSource pictures_;
};

class CHyperlinkControl;
class CIconButton;

class CStudioInfoDlg : public QDialog {
public:
    enum : int { IDC_CREDITS = 1014, IDC_HOME = 989, IDC_MAIL = 1009, IDOK = 1 };
    explicit CStudioInfoDlg(QWidget* parent = nullptr);
    QWidget* control(int id) const;
    CCreditsStatic* credits() const { return credits_; }

private:
    CCreditsStatic* credits_ = nullptr;
    CHyperlinkControl* home_ = nullptr;
    CHyperlinkControl* mail_ = nullptr;
    CIconButton* ok_ = nullptr;
};

// Our own pictures for the credits: "guitar", "staff" and the tile "tile",
// drawn at the device pixel ratio (their size stays the logical one times it).
QImage studio_picture(const QString& name, qreal pixel_ratio = 1);
// The credits text of the dialog, items separated by "|".
QString studio_credits_text();
