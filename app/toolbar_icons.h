#pragma once
// The toolbar and palette images: 16 x 15 pictures drawn for this program,
// one per command identifier.
#include <QIcon>
#include <QImage>

constexpr int toolbar_image_width = 16;
constexpr int toolbar_image_height = 15;

// The image of the command's button (transparent background); a plain
// framed square for a command that has no drawing of its own. At a device
// pixel ratio above 1 the image has that many device pixels per logical one
// and is drawn at that resolution.
QImage command_image(int command, qreal pixel_ratio = 1);
// The same as an icon, holding the image at the usual screen ratios; null
// for a menu-only command without a picture, so that its menu item shows no
// empty square.
QIcon command_icon(int command);

// The program's own window icon: a note on a staff.
QIcon application_icon();
