#pragma once
// Drawing objects of a device context: pens, brushes, fonts and bitmaps.
// They behave like the platform's objects: a context selects one of each kind
// at a time, selecting returns the object it displaced, and an object that is
// still selected somewhere cannot be deleted.
#include <QFont>
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lorv {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
constexpr Rgb rgb_black{0, 0, 0};
constexpr Rgb rgb_white{255, 255, 255};

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Size {
    int cx = 0, cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
// Right and bottom are exclusive, as the platform's rectangles are.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};
Rect intersect(const Rect& a, const Rect& b);

enum class ObjectKind { Pen, Brush, Font, Bitmap };

class GdiObject {
public:
    explicit GdiObject(ObjectKind kind);
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    ObjectKind kind() const { return kind_; }
    // Unique per object, for logs.
    int id() const { return id_; }
    bool deleted() const { return deleted_; }
    bool stock() const { return stock_; }
    int selections() const { return selections_; }

private:
    friend class DeviceContext;
    friend bool delete_object(const std::shared_ptr<GdiObject>& object);
    friend void mark_stock(GdiObject& object);
    ObjectKind kind_;
    int id_;
    bool deleted_ = false;
    bool stock_ = false;
    int selections_ = 0;
};

enum class PenStyle { Solid, Dash, Dot, Null };

class Pen : public GdiObject {
public:
    Pen(PenStyle style, int width, Rgb colour) : GdiObject(ObjectKind::Pen), style(style), width(width), colour(colour)
    {
    }
    const PenStyle style;
    // 0 and 1 draw one device pixel; wider pens have round caps and joins.
    const int width;
    const Rgb colour;
};

enum class BrushStyle { Solid, Hollow, Pattern };

class Brush : public GdiObject {
public:
    Brush(BrushStyle style, Rgb colour) : GdiObject(ObjectKind::Brush), style(style), colour(colour) {}
    const BrushStyle style;
    const Rgb colour;
    // Pattern brushes: 8 rows of 8 pixels, most significant bit leftmost; a set
    // bit is a white (background) pixel, a clear bit takes the text colour.
    std::array<std::uint8_t, 8> pattern{};
};

// What a caller asks for; GBK face name. height > 0 is the cell height
// (ascent + descent) in device pixels, height < 0 the character (em) height,
// 0 a default size; width 0 the natural width, else the average character width.
struct FontRequest {
    std::string face;
    int height = 0;
    int width = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

class Font : public GdiObject {
public:
    Font(const FontRequest& request, const QFont& qfont) : GdiObject(ObjectKind::Font), request(request), qfont(qfont)
    {
    }
    const FontRequest request;
    const QFont qfont;   // resolved, pixel sized
};

// A device-dependent bitmap: 1 (mask), 16, 24 or 32 bits per pixel.
class Bitmap : public GdiObject {
public:
    Bitmap(int width, int height, int bits_per_pixel);
    int width() const { return image.width(); }
    int height() const { return image.height(); }
    int bits_per_pixel() const { return bpp_; }
    // Bytes per row of the platform's bitmap bits: rows padded to 16 bits.
    int row_bytes() const { return ((width() * bpp_ + 15) / 16) * 2; }
    // The bits, top row first, in the platform's layout (masks: most
    // significant bit leftmost, set = white; 16 bits: 5-6-5 red to blue;
    // 24 bits: blue, green, red bytes; 32 bits: blue, green, red, unused).
    std::vector<std::uint8_t> bits() const;
    // Fills from bits of that layout; a short buffer fills only the rows it holds.
    void set_bits(const std::uint8_t* data, std::size_t size);

    // The pixels. Masks use Format_Mono with colour 0 black and 1 white.
    QImage image;

private:
    int bpp_;
};

using GdiRef = std::shared_ptr<GdiObject>;
using PenRef = std::shared_ptr<Pen>;
using BrushRef = std::shared_ptr<Brush>;
using FontRef = std::shared_ptr<Font>;
using BitmapRef = std::shared_ptr<Bitmap>;

PenRef create_pen(PenStyle style, int width, Rgb colour);
BrushRef create_solid_brush(Rgb colour);
// From the top-left 8 x 8 pixels of a mask bitmap.
BrushRef create_pattern_brush(const Bitmap& mask);
BrushRef create_pattern_brush(const std::array<std::uint8_t, 8>& rows);
FontRef create_font(const FontRequest& request);
// bits_per_pixel 1, 16, 24 or 32; other values give 32.
BitmapRef create_bitmap(int width, int height, int bits_per_pixel);

enum class StockObject { BlackBrush, WhiteBrush, HollowBrush, BlackPen, WhitePen, NullPen, SystemFont };
GdiRef stock_object(StockObject which);
BrushRef stock_brush(StockObject which);
PenRef stock_pen(StockObject which);
FontRef stock_font();

// Deletes an object: false (and nothing happens) for stock objects, objects
// already deleted and objects still selected into a context.
bool delete_object(const GdiRef& object);

}   // namespace lorv
