#pragma once
// What the screen-edit and page-view tabs show until the score views take
// them over: the score the last engine run left, drawn once per layout as
// the continuous line or as the pages, in a scrolled area. It reads the
// engine's tables only while painting and changes nothing.
#include <QScrollArea>
#include <functional>

class QLabel;

class ScorePreviewView : public QScrollArea {
public:
    enum class Kind { continuous, pages };
    // quality: the render quality 0..3 (no anti-aliasing, 2, 4, 8 samples).
    ScorePreviewView(Kind kind, std::function<int()> quality, QWidget* parent = nullptr);

    // The engine ran or the layout changed: draws the score again (the frame
    // calls it for the view of the mode it has just entered).
    void layout_changed();
    // Pictures in the last drawing (pages, or 1 for the line); 0 before any.
    int picture_count() const { return pictures_; }

private:
    Kind kind_;
    std::function<int()> quality_;
    QLabel* canvas_;
    int pictures_ = 0;
};
