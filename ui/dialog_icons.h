#pragma once
// The pictures of the dialogs, drawn for this program by resource id: the
// 16 x 16 button and tree icons and the page diagram of the page settings.
#include <QIcon>
#include <QPixmap>

namespace dialog_icon_ids {
constexpr int ok = 124, cancel = 121, save = 130, open = 244, clear = 177, add = 209, remove = 210;
constexpr int move_up = 126, move_down = 117, exit = 151, print = 155;
constexpr int tree_item = 119, tree_selected = 114;
constexpr int page_diagram = 140;
}   // namespace dialog_icon_ids

// The icon of a resource id (16 x 16); null for an id without a picture.
QIcon dialog_icon(int icon_id);
// The tree items' icon: icon 119 normally, 114 while the item is selected.
QIcon dialog_tree_icon();
// Bitmap 140: a page with its margins and the title, composer and music
// bands, in the given size.
QPixmap page_diagram_pixmap(QSize size);
