#pragma once
// A caption bar drawn as a colour gradient from teal to purple with white
// text: the left part bold, a part after a tab right-aligned in the normal
// font (the wizard's title).
#include <QColor>
#include <QPushButton>

class CGradientCaptionButton : public QPushButton {
    Q_OBJECT
public:
    explicit CGradientCaptionButton(QWidget* parent = nullptr);
    CGradientCaptionButton(const QString& text, QWidget* parent = nullptr);

    // The colour of pixel column x (0 .. width - 1): each component grows from
    // the start colour's by (end - start) / width per column, cut to an integer.
    static QColor column_colour(int x, int width, QColor start, QColor end);
    // The text before the first tab after the first character, and after it
    // (empty when there is none).
    static std::pair<QString, QString> split_caption(const QString& text);

    QColor start_colour() const { return start_; }
    QColor end_colour() const { return end_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor start_{0, 128, 128};
    QColor end_{128, 0, 128};
    QColor text_{255, 255, 255};
};
