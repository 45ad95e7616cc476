// The dialogs' pictures: every icon the dialogs ask for is drawn, each one
// differs from the others, and an unknown id has none.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "ui/dialog_icons.h"

namespace {

// Draws the dialog pictures into memory and judges them by their pixels, with no reference images.
// The counter here adds one for each pixel whose alpha is above 0, so faint pixels count and a
// null image gives 0. Images are converted to one format before they are compared, because QImage
// equality also looks at the format.
int inked_pixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

TEST(DialogIcons, EveryIdDrawnAndDistinct)
{
    namespace ids = dialog_icon_ids;
    const int all[] = {ids::ok,    ids::cancel,    ids::save,         ids::open,      ids::clear,
                       ids::add,   ids::remove,    ids::move_up,      ids::move_down, ids::exit,
                       ids::print, ids::tree_item, ids::tree_selected};
    std::vector<QImage> drawn;
    for (int id : all) {
        SCOPED_TRACE(id);
        const QIcon icon = dialog_icon(id);
        // A null icon ends the test at once, before any pixels are counted.
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_GT(inked_pixels(image), 16);
        // Only earlier images are in the list, as the new one joins it afterwards; 13 ids make 78
        // comparisons.
        for (const QImage& other : drawn)
            EXPECT_NE(image, other);
        drawn.push_back(image);
    }
    EXPECT_TRUE(dialog_icon(0).isNull());
    EXPECT_TRUE(dialog_icon(9999).isNull());
}

TEST(DialogIcons, TreeItemsLightUpWhenSelected)
{
    const QIcon tree = dialog_tree_icon();
    const QImage normal = tree.pixmap(16, 16, QIcon::Normal).toImage();
    const QImage selected = tree.pixmap(16, 16, QIcon::Selected).toImage();
    EXPECT_EQ(normal.convertToFormat(QImage::Format_ARGB32),
              dialog_icon(dialog_icon_ids::tree_item).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(normal.convertToFormat(QImage::Format_ARGB32), selected.convertToFormat(QImage::Format_ARGB32));
}

TEST(DialogIcons, PageDiagramFillsItsSize)
{
    const QPixmap diagram = page_diagram_pixmap(QSize(120, 150));
    EXPECT_EQ(diagram.size(), QSize(120, 150));
    // More than 9000 of the 18000 pixels must be drawn.
    EXPECT_GT(inked_pixels(diagram.toImage().convertToFormat(QImage::Format_ARGB32)), 120 * 150 / 2);
    // A null pixmap also counts 0, as its image has no rows.
    EXPECT_EQ(inked_pixels(page_diagram_pixmap(QSize(4, 4)).toImage().convertToFormat(QImage::Format_ARGB32)), 0);
}

}   // namespace
