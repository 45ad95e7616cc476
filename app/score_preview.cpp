/*
 * Draws the current score into one picture and shows it in a scroll area, as a continuous line or
 * as pages stacked on grey. Each layout_changed call renders afresh through the engine's image
 * functions, replaces the label's pixmap and returns to the top left.
 */
#include "app/score_preview.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>

#include "notation/score.h"
#include "render/page_images.h"

namespace {

constexpr float preview_zoom = 1.25f;   // device pixels per point
constexpr int page_gap = 16;
constexpr int most_pages = 12;          // pictures kept at once

// Quality 0 and unknown values give factor 1, without extra samples.
int factor_for(int quality)
{
    switch (quality) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    default: return 1;
    }
}

}  // namespace

ScorePreviewView::ScorePreviewView(Kind kind, std::function<int()> quality, QWidget* parent)
    : QScrollArea(parent), kind_(kind), quality_(std::move(quality)), canvas_(new QLabel)
{
    canvas_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    canvas_->setAutoFillBackground(true);
    QPalette p = canvas_->palette();
    p.setColor(QPalette::Window, kind == Kind::pages ? QColor(150, 150, 150) : QColor(255, 255, 255));
    canvas_->setPalette(p);
    // setWidget makes the scroll area the owner of the label.
    setWidget(canvas_);
    setWidgetResizable(true);
    setBackgroundRole(QPalette::Window);
    setPalette(p);
}

void ScorePreviewView::layout_changed()
{
    const int factor = factor_for(quality_ ? quality_() : 0);
    QImage picture;
    // Without voices the picture stays null, which clears the label below.
    if (voice_count <= 0) {
        pictures_ = 0;
    } else if (kind_ == Kind::continuous) {
        picture = render_continuous_image(preview_zoom, 30000, factor);
        pictures_ = picture.isNull() ? 0 : 1;
    } else {
        std::vector<QImage> pages = render_page_images(preview_zoom, factor);
        // Counted before the cut, so picture_count reports the full number of pages.
        pictures_ = static_cast<int>(pages.size());
        if (pages.size() > most_pages)
            pages.resize(most_pages);
        int width = 0, height = page_gap;
        for (const QImage& page : pages) {
            width = std::max(width, page.width());
            height += page.height() + page_gap;
        }
        if (!pages.empty()) {
            // Two pages of 800 by 1000 give 832 by 2048, with 16 pixels round and between them.
            picture = QImage(width + 2 * page_gap, height, QImage::Format_RGB32);
            picture.fill(QColor(150, 150, 150));
            QPainter painter(&picture);
            int y = page_gap;
            for (const QImage& page : pages) {
                // The black rectangle, 4 pixels right and down, shows past the page as its shadow.
                painter.fillRect(QRect(page_gap + 4, y + 4, page.width(), page.height()), Qt::black);
                painter.drawImage(page_gap, y, page);
                y += page.height() + page_gap;
            }
        }
    }
    canvas_->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}
