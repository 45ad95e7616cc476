#pragma once
// A static text that opens a web address when clicked: link, visited and
// hover colours, an underlined font, the address as its tooltip. Only http,
// https and mailto addresses are opened, by the desktop's own handler and
// never through a command line.
#include <QColor>
#include <QLabel>
#include <QUrl>
#include <functional>

class CHyperlinkControl : public QLabel {
    Q_OBJECT
public:
    // Result codes of GotoURL: above 32 is success.
    static constexpr int opened = 33;
    static constexpr int refused = 5;        // not an address this control opens
    static constexpr int open_failed = 31;   // the desktop has no handler for it

    explicit CHyperlinkControl(QWidget* parent = nullptr);

    void SetURL(const QString& address);
    QString GetURL() const { return url_; }
    void SetUnderline(bool underline);
    void SetVisited(bool visited);
    bool visited() const { return visited_; }
    bool hovering() const { return hovering_; }
    void SetAutoSize(bool adjust) { adjust_size_ = adjust; }
    // Takes the window text as the address when there is none, shows the
    // address when there is no text, sets the font, size, cursor and tooltip.
    void PreSubclassWindow();

    // Opens the address; above 32 on success.
    int GotoURL(const QString& address);
    // "Unable to open hyperlink:\n\n" and the code's text, in a warning box.
    void ReportError(int code);
    static QString error_text(int code);
    static bool may_open(const QUrl& url);

    // What opens an accepted address (the desktop's handler unless replaced;
    // tests) and where error messages go (a message box unless replaced).
    using Opener = std::function<bool(const QUrl&)>;
    static void set_opener(Opener opener);
    using MessageHook = std::function<void(const QString& text)>;
    static void set_message_hook(MessageHook hook);

    QColor current_colour() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();
    void adjust_size();

    QColor link_colour_{0, 0, 238};
    QColor visited_colour_{85, 26, 139};
    QColor hover_colour_;
    bool hovering_ = false;
    bool visited_ = false;
    bool underline_ = true;
    bool adjust_size_ = true;
    QString url_;
};
