#include "render/antialias.h"

#include "platform/device_context_painter.h"
#include "render/graphics.h"

#include <algorithm>
#include <cstring>

using lorv::BitmapRef;
using lorv::DeviceContext;
using lorv::Point;
using lorv::Rect;

namespace {

// Eight mask bytes at once (little-endian order: the first byte is the low one).
std::uint64_t load64(const std::uint8_t* p)
{
    // memcpy allows a read from an address of any alignment. The caller guarantees eight readable
    // bytes at p, which is why the row loops stop at the last full block and leave the rest to
    // byte-wise tails.
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr std::uint64_t all_ones = ~std::uint64_t{0};
constexpr std::uint64_t m55 = 0x5555555555555555ull;
constexpr std::uint64_t m33 = 0x3333333333333333ull;
constexpr std::uint64_t m0f = 0x0F0F0F0F0F0F0F0Full;

// Set bits of each bit pair, each nibble and each byte of v.
std::uint64_t pair_counts(std::uint64_t v) { return v - ((v >> 1) & m55); }
// Each nibble ends up holding 0 to 4, so nothing carries into its neighbour.
std::uint64_t nibble_counts(std::uint64_t v)
{
    v = pair_counts(v);
    return (v & m33) + ((v >> 2) & m33);
}
// Two nibble counts add up to at most 8, which still fits a nibble, so masking once after the
// addition is enough. The byte 0xFF becomes 0xAA as pair counts, 0x44 as nibble counts and 0x08
// here.
std::uint64_t byte_counts(std::uint64_t v)
{
    v = nibble_counts(v);
    return (v + (v >> 4)) & m0f;
}

int normal_bpp(int bpp) { return bpp == 16 || bpp == 24 ? bpp : 32; }

// A bitmap whose pixels the caller writes in full: the platform's bitmap of
// that depth with its pixels left unset, which spares a fill of up to 16 MB.
BitmapRef unfilled_bitmap(int width, int height, int bpp)
{
    // The one-pixel bitmap serves only to learn the format and colour table that create_bitmap
    // picks for this depth; its image is then replaced by the full-size one.
    BitmapRef bitmap = lorv::create_bitmap(1, 1, bpp);
    QImage image(width, height, bitmap->image.format());
    // QImage reports a failed allocation or an invalid size as a null image, so callers must check
    // for a null bitmap.
    if (image.isNull())
        return nullptr;
    image.setColorTable(bitmap->image.colorTable());
    bitmap->image = std::move(image);
    return bitmap;
}

// 4x: each mask byte holds two output pixels, the left one in the high nibble.
// Sixteen output pixels of four mask rows from byte at: false when all their
// sub-pixels are white, else the white counts of the left and right pixel of
// each byte, one count a byte.
bool four_row_counts(const std::uint8_t* const* rows, int at, std::uint64_t& left, std::uint64_t& right)
{
    std::uint64_t v[4];
    std::uint64_t all = all_ones;
    for (int k = 0; k < 4; ++k) {
        v[k] = load64(rows[k] + at);
        // A bit survives the AND only if it is set in all four rows, so one comparison finds a
        // blank block. In that case left and right are not written, and the caller must fill in
        // the full count itself.
        all &= v[k];
    }
    if (all == all_ones)
        return false;
    left = right = 0;   // at most 16 per byte
    for (int k = 0; k < 4; ++k) {
        // With 0xF3 in a byte of all four rows, the nibble counts are 0x42 each time, so that byte
        // of left sums to 16 and that byte of right to 8.
        const std::uint64_t n = nibble_counts(v[k]);
        left += (n >> 4) & m0f;
        right += n & m0f;
    }
    return true;
}

// Keeps the shifts valid for the int values they are applied to. A shift of 8 or more already
// removes all ink from an 8-bit channel.
int clamp_shift(int s) { return std::clamp(s, 0, 15); }

// Larger buffers (big pages at 8x) are released after each render as before.
constexpr qsizetype kept_bytes_limit = qsizetype{24} << 20;

// What the thread's last render left for the next one.
struct KeptBuffers {
    BitmapRef mask;
    lorv::PaperRows mask_paper;
    BitmapRef picture;   // shared with the caller until it lets go
    qint64 picture_key = 0;
    std::uint32_t picture_paper = 0;
    std::vector<std::uint8_t> picture_inked;
};

KeptBuffers& kept_buffers()
{
    thread_local KeptBuffers kept;
    return kept;
}

// Whether only we hold bitmap and it has the size and format asked for.
bool reusable(const BitmapRef& bitmap, int width, int height, QImage::Format format)
{
    return bitmap && bitmap.use_count() == 1 && bitmap->image.width() == width && bitmap->image.height() == height &&
        bitmap->image.format() == format && bitmap->image.isDetached();
}

}   // namespace

// Tabulates the set bits of every byte value, for the pixels at a row's end that do not fill a
// 64-bit block.
AntiAliasRenderer::AntiAliasRenderer()
{
    for (int i = 0; i < 256; ++i) {
        int n = 0;
        for (int b = i; b; b >>= 1)
            n += b & 1;
        bit_count_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n);
    }
}

AntiAliasRenderer::~AntiAliasRenderer() = default;

// The shifts are read when a count pass builds its levels, so a change does not affect a picture
// already counted.
void AntiAliasRenderer::Set16BitShifts(int red, int green, int blue)
{
    red_shift_ = clamp_shift(red);
    green_shift_ = clamp_shift(green);
    blue_shift_ = clamp_shift(blue);
}

void AntiAliasRenderer::SetOutputRect(int left, int top, int right, int bottom)
{
    output_ = Rect{left, top, right, bottom};
}

void AntiAliasRenderer::Render(DeviceContext& target, BitmapRef& result, int /*use_background*/)
{
    // The caller's old picture is never handed back as if it were this one.
    result = nullptr;
    const int bpp = target.bits_per_pixel();
    if (bpp <= 15) {
        DrawScene(target);
        return;
    }
    if (output_.empty())
        return;
    FreeBuffers();
    switch (factor_) {
    case 2:
    case 4:
    case 8:
        if (!RenderMask(target)) {
            // No mask that large: draw at output size instead.
            result = RenderDirect(target);
            break;
        }
        if (factor_ == 2)
            Render2x(bpp);
        else if (factor_ == 4)
            Render4x(bpp);
        else
            Render8x(bpp);
        result = BuildResultBitmap(target);
        keep_mask();
        break;
    default:
        result = RenderDirect(target);
        break;
    }
    FreeBuffers();
}

BitmapRef AntiAliasRenderer::RenderDirect(DeviceContext& target)
{
    const int w = output_.width(), h = output_.height();
    if (w <= 0 || h <= 0)
        return nullptr;
    // The scene scales itself by GetFactor(): at output size that is 1,
    // whatever factor was asked for.
    struct FactorOne {
        int& factor;
        int saved;
        ~FactorOne() { factor = saved; }
    } factor_one{factor_, factor_};
    factor_ = 1;
    memory_dc_ = target.create_compatible_dc();
    // Filled with the background colour at once: a bitmap made filled black
    // would be filled twice.
    BitmapRef bitmap = unfilled_bitmap(w, h, target.bits_per_pixel());
    if (!bitmap)
        bitmap = target.create_compatible_bitmap(w, h);
    BitmapRef previous = memory_dc_->select_bitmap(bitmap);
    memory_dc_->fill_rect(Rect{0, 0, w, h}, lorv::create_solid_brush(target.bk_color()));
    memory_dc_->set_bk_mode(lorv::BkMode::Transparent);
    memory_dc_->set_viewport_org(Point{-output_.left, -output_.top});
    DrawScene(*memory_dc_);
    memory_dc_->set_viewport_org(Point{0, 0});
    if (previous)
        memory_dc_->select_bitmap(previous);
    memory_dc_.reset();
    return bitmap;
}

bool AntiAliasRenderer::RenderMask(DeviceContext& target)
{
    FreeBuffers();
    const int f = factor_;
    const int w = output_.width(), h = output_.height();
    if (w <= 0 || h <= 0 || f <= 0)
        return false;
    const long long mw = static_cast<long long>(w) * f, mh = static_cast<long long>(h) * f;
    if (mw > 0x7FFFFFF || mh > 0x7FFFFFF)
        return false;
    KeptBuffers& kept = kept_buffers();
    lorv::PaperRows paper;
    if (reusable(kept.mask, static_cast<int>(mw), static_cast<int>(mh), QImage::Format_Mono)) {
        mask_ = std::move(kept.mask);
        paper = std::move(kept.mask_paper);
    } else {
        mask_ = unfilled_bitmap(static_cast<int>(mw), static_cast<int>(mh), 1);
    }
    kept.mask.reset();
    kept.mask_paper = lorv::PaperRows();
    if (!mask_)
        return false;
    memory_dc_ = target.create_compatible_dc();
    BitmapRef previous = memory_dc_->select_bitmap(mask_);
    auto* image_dc = dynamic_cast<lorv::ImageDeviceContext*>(memory_dc_.get());
    if (image_dc) {
        // White: every bit set. A kept mask is cleared only where the last
        // scene drew, and the context notes where this one draws.
        image_dc->adopt_paper(std::move(paper));
        memory_dc_->fill_rect(Rect{0, 0, static_cast<int>(mw), static_cast<int>(mh)},
                              lorv::create_solid_brush(lorv::rgb_white));
    } else {
        std::memset(mask_->image.bits(), 0xFF, static_cast<std::size_t>(mask_->image.sizeInBytes()));
    }
    memory_dc_->set_bk_mode(lorv::BkMode::Transparent);
    memory_dc_->set_viewport_org(Point{-f * output_.left, -f * output_.top});
    DrawScene(*memory_dc_);
    memory_dc_->set_viewport_org(Point{0, 0});
    if (image_dc)
        mask_paper_ = image_dc->take_paper();
    // Deselecting finishes any drawing still pending on the mask's pixels.
    if (previous)
        memory_dc_->select_bitmap(previous);
    const int bits = w * f;
    mask_row_bytes_ = ((bits + 7) / 8 + 1) & ~1;
    return true;
}

void AntiAliasRenderer::build_levels(int factor, int bits_per_pixel)
{
    // A cell has factor squared sub-pixels, so counts run from 0 to 4, 16 or 64, and the largest
    // just fits the 65 entries of levels_.
    const int n = factor * factor;
    for (int c = 0; c <= n && c < static_cast<int>(levels_.size()); ++c) {
        std::uint32_t value = 0;
        if (bits_per_pixel == 16) {
            int v = 31;   // ink, 0..31
            // Each formula falls from 31 at no white to 0 at a full cell. For a half-white cell,
            // factor 4 with c = 8 gives 31 - 15 = 16, and factor 2 with c = 2 gives the same.
            if (factor == 8)
                v = c <= 1 ? 31 : 31 - (c - 1) / 2;
            else if (factor == 4)
                v = c <= 1 ? 31 : 31 - (2 * c - 1);
            else
                v = c == 0 ? 31 : 31 - (8 * c - 1);
            v = std::max(v, 0);
            // Five bits per channel, with green placed at bit 6, so bit 5 stays clear here and is
            // set after the inversion: full ink 31 packs to 0xFFDF and becomes 0x0020, while no
            // ink becomes 0xFFFF.
            const int ink = ((v >> red_shift_) * 2048 + (v >> green_shift_) * 64 + (v >> blue_shift_)) & 0xFFFF;
            value = static_cast<std::uint32_t>(~ink & 0xFFFF);
        } else {
            int white = 0;
            // Count 0 must bypass the formulas: at factor 8, (4 * 0 - 1) & 0xFF would be 255 and
            // turn a solid black cell white. A full cell gives 255 at factor 8 and 254 at factors
            // 2 and 4.
            if (c > 0) {
                if (factor == 8)
                    white = (4 * c - 1) & 0xFF;
                else if (factor == 4)
                    white = 16 * c - 2;
                else
                    white = 64 * c - 2;
            }
            white = std::clamp(white, 0, 255);
            const int ink = 255 - white;
            // The shift weakens the ink, not the white: ink 255 with shift 1 leaves 127, so the
            // channel becomes 128.
            const std::uint32_t b = static_cast<std::uint32_t>(255 - (ink >> blue_shift_));
            const std::uint32_t g = static_cast<std::uint32_t>(255 - (ink >> green_shift_));
            const std::uint32_t r = static_cast<std::uint32_t>(255 - (ink >> red_shift_));
            value = b | (g << 8) | (r << 16) | 0xFF000000u;
        }
        levels_[static_cast<std::size_t>(c)] = value;
    }
}

// 8x: one mask byte per output pixel and row.
void AntiAliasRenderer::count_row_8x(const std::uint8_t* const* rows, int w)
{
    std::uint8_t* cov = coverage_.data();
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        std::uint64_t v[8];
        std::uint64_t all = all_ones;
        for (int k = 0; k < 8; ++k) {
            v[k] = load64(rows[k] + x);
            all &= v[k];
        }
        if (all == all_ones) {
            std::memset(cov + x, 64, 8);
            continue;
        }
        std::uint64_t sum = 0;
        // Eight rows of at most 8 bits each reach 64, so the byte lanes never carry into each
        // other and can be stored as eight coverage values at once.
        for (int k = 0; k < 8; ++k)
            sum += byte_counts(v[k]);   // at most 64 per byte
        std::memcpy(cov + x, &sum, 8);
    }
    for (; x < w; ++x) {
        int c = 0;
        for (int k = 0; k < 8; ++k)
            c += bit_count_[rows[k][x]];
        cov[x] = static_cast<std::uint8_t>(c);
    }
}

void AntiAliasRenderer::count_row_4x(const std::uint8_t* const* rows, int w)
{
    std::uint8_t* cov = coverage_.data();
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        std::uint64_t left, right;
        // Sixteen pixels of four bits take eight mask bytes, hence the byte offset x / 2.
        if (!four_row_counts(rows, x / 2, left, right)) {
            std::memset(cov + x, 16, 16);
            continue;
        }
        for (int j = 0; j < 8; ++j) {
            cov[x + 2 * j] = static_cast<std::uint8_t>(left >> (8 * j));
            cov[x + 2 * j + 1] = static_cast<std::uint8_t>(right >> (8 * j));
        }
    }
    count_tail_4x(rows, x, w);
}

// The screen editor's render: counts pixels [x, end) of a row straight into
// 32-bit pixels, the paper (most of a score) sixteen pixels at a time; x is
// a multiple of 16. Blocks of sixteen pixels are flagged in inked when they
// may hold other than paper; blank ones get paper only where was_inked says
// the picture may not hold it yet.
void AntiAliasRenderer::count_row_4x_32(const std::uint8_t* const* rows, int x, int end, std::uint32_t* px,
                                        const std::uint8_t* was_inked, std::uint8_t* inked)
{
    const std::uint32_t* levels = levels_.data();
    const std::uint32_t paper = levels[16];
    for (; x + 16 <= end; x += 16) {
        const std::size_t block = static_cast<std::size_t>(x / 16);
        std::uint64_t left, right;
        if (!four_row_counts(rows, x / 2, left, right)) {
            if (was_inked[block])
                std::fill_n(px + x, 16, paper);
            continue;
        }
        inked[block] = 1;
        for (int j = 0; j < 8; ++j) {
            px[x + 2 * j] = levels[(left >> (8 * j)) & 0xFF];
            px[x + 2 * j + 1] = levels[(right >> (8 * j)) & 0xFF];
        }
    }
    if (x < end)
        inked[static_cast<std::size_t>(x / 16)] = 1;
    const int tail = x;
    count_tail_4x(rows, tail, end);
    for (; x < end; ++x)
        px[x] = levels[coverage_[static_cast<std::size_t>(x)]];
}

// The 4x count into a 32-bit picture. Cells the scene never drew on are white
// and come out as paper without being read; a kept picture needs paper written
// only in the blocks where the last frame may have had ink.
void AntiAliasRenderer::count_picture_4x_32()
{
    const int w = output_.width(), h = output_.height();
    const int blocks = (w + 15) / 16;   // per row, the last one maybe partial
    const std::size_t flags = static_cast<std::size_t>(blocks) * static_cast<std::size_t>(h);
    const std::uint32_t paper = levels_[16];
    KeptBuffers& kept = kept_buffers();
    const bool reuse = reusable(kept.picture, w, h, QImage::Format_RGB32) &&
        kept.picture->image.cacheKey() == kept.picture_key && kept.picture_paper == paper &&
        kept.picture_inked.size() == flags;
    std::vector<std::uint8_t> was_inked;
    if (reuse) {
        picture_ = std::move(kept.picture);
        was_inked = std::move(kept.picture_inked);
    } else {
        picture_ = unfilled_bitmap(w, h, 32);
        was_inked.assign(flags, 1);
    }
    kept.picture.reset();
    if (!picture_ || picture_->image.format() != QImage::Format_RGB32) {
        picture_.reset();
        return;
    }
    QImage& out = picture_->image;
    std::uint8_t* out_bits = out.bits();
    const qsizetype out_stride = out.bytesPerLine();
    const std::uint8_t* mask_bits = mask_->image.constBits();
    const qsizetype mask_stride = mask_->image.bytesPerLine();
    const bool mask_known = mask_paper_.holds(mask_->image, lorv::rgb_white);
    picture_inked_.assign(flags, 0);
    const std::uint8_t* rows[4];
    for (int y = 0; y < h; ++y) {
        for (int k = 0; k < 4; ++k)
            rows[k] = mask_bits + (static_cast<qsizetype>(y) * 4 + k) * mask_stride;
        // The output columns to count: those over mask columns drawn on, out
        // to whole blocks.
        int start = 0, end = w;
        if (mask_known) {
            int left = w * 4, right = 0;
            for (int k = 0; k < 4; ++k) {
                int x0, x1;
                mask_paper_.drawn_columns(4 * y + k, x0, x1);
                if (x0 < x1) {
                    left = std::min(left, x0);
                    right = std::max(right, x1);
                }
            }
            if (left < right) {
                start = (left / 4) & ~15;
                end = std::min(w, ((right + 3) / 4 + 15) & ~15);
            } else {
                start = end = 0;
            }
        }
        auto* px = reinterpret_cast<std::uint32_t*>(out_bits + static_cast<qsizetype>(y) * out_stride);
        const std::uint8_t* was = was_inked.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(blocks);
        std::uint8_t* inked = picture_inked_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(blocks);
        const int first = start / 16, last = (end + 15) / 16;   // the blocks counted: [first, last)
        // Blocks not counted: paper where the last frame may have had ink
        // (memchr, as a row's flags are mostly clear).
        auto paper_where_inked = [&](int from, int to) {
            const std::uint8_t* at = was + from;
            const std::uint8_t* const stop = was + to;
            while (at < stop) {
                at = static_cast<const std::uint8_t*>(std::memchr(at, 1, static_cast<std::size_t>(stop - at)));
                if (!at)
                    return;
                const int b = static_cast<int>(at - was);
                std::fill(px + 16 * b, px + std::min(w, 16 * b + 16), paper);
                ++at;
            }
        };
        if (first < last) {
            paper_where_inked(0, first);
            paper_where_inked(last, blocks);
        } else {
            paper_where_inked(0, blocks);
        }
        if (start < end)
            count_row_4x_32(rows, start, end, px, was, inked);
    }
    picture_tracked_ = true;
}

// Pixels [x, w) one by one into the coverage row.
void AntiAliasRenderer::count_tail_4x(const std::uint8_t* const* rows, int x, int w)
{
    for (; x < w; ++x) {
        // An even pixel is the high nibble of its byte: x = 5 reads the low nibble of byte 2.
        const std::uint8_t part = (x & 1) ? 0x0F : 0xF0;
        int c = 0;
        for (int k = 0; k < 4; ++k)
            c += bit_count_[rows[k][x / 2] & part];
        coverage_[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(c);
    }
}

// 2x: each mask byte holds four output pixels, the leftmost in the top bit pair.
void AntiAliasRenderer::count_row_2x(const std::uint8_t* const* rows, int w)
{
    std::uint8_t* cov = coverage_.data();
    int x = 0;
    for (; x + 32 <= w; x += 32) {
        // Four pixels share a mask byte, so 32 pixels are exactly one 64-bit load per row.
        const int at = x / 4;
        const std::uint64_t v0 = load64(rows[0] + at), v1 = load64(rows[1] + at);
        if ((v0 & v1) == all_ones) {
            std::memset(cov + x, 4, 32);
            continue;
        }
        // Counts of alternate bit pairs spread to nibbles, so that two rows add
        // without overflow (at most 4 a nibble).
        const std::uint64_t p0 = pair_counts(v0), p1 = pair_counts(v1);
        // With 0xC1 in both rows the pair counts are 0x81 each; even becomes 0x40 and odd 0x02, so
        // the four pixels get 4, 0, 0 and 2.
        const std::uint64_t even = ((p0 >> 2) & m33) + ((p1 >> 2) & m33);   // pixels 0 and 2 of a byte
        const std::uint64_t odd = (p0 & m33) + (p1 & m33);                  // pixels 1 and 3
        for (int j = 0; j < 8; ++j) {
            const int s = 8 * j;
            cov[x + 4 * j] = static_cast<std::uint8_t>((even >> (s + 4)) & 0xF);
            cov[x + 4 * j + 1] = static_cast<std::uint8_t>((odd >> (s + 4)) & 0xF);
            cov[x + 4 * j + 2] = static_cast<std::uint8_t>((even >> s) & 0xF);
            cov[x + 4 * j + 3] = static_cast<std::uint8_t>((odd >> s) & 0xF);
        }
    }
    for (; x < w; ++x) {
        // Moves the two-bit window right with the pixel: x = 6 reads byte 1 through 0x0C.
        const std::uint8_t part = static_cast<std::uint8_t>(0xC0 >> (2 * (x & 3)));
        cov[x] = static_cast<std::uint8_t>(bit_count_[rows[0][x / 4] & part] + bit_count_[rows[1][x / 4] & part]);
    }
}

template <int F>
void AntiAliasRenderer::count_pass(int bits_per_pixel)
{
    picture_.reset();
    if (!mask_ || factor_ != F)
        return;
    const int w = output_.width(), h = output_.height();
    const int bpp = normal_bpp(bits_per_pixel);
    build_levels(F, bpp);
    coverage_.assign(static_cast<std::size_t>(w), 0);
    if constexpr (F == 4) {
        if (bpp == 32) {
            count_picture_4x_32();
            return;
        }
    }
    picture_ = unfilled_bitmap(w, h, bpp);
    if (!picture_)
        return;
    QImage& out = picture_->image;
    std::uint8_t* out_bits = out.bits();
    const qsizetype out_stride = out.bytesPerLine();
    const std::uint8_t* mask_bits = mask_->image.constBits();
    const qsizetype mask_stride = mask_->image.bytesPerLine();
    const std::uint32_t* levels = levels_.data();
    const std::uint8_t* rows[F];
    for (int y = 0; y < h; ++y) {
        for (int k = 0; k < F; ++k)
            rows[k] = mask_bits + (static_cast<qsizetype>(y) * F + k) * mask_stride;
        std::uint8_t* line = out_bits + static_cast<qsizetype>(y) * out_stride;
        if constexpr (F == 8)
            count_row_8x(rows, w);
        else if constexpr (F == 4)
            count_row_4x(rows, w);
        else
            count_row_2x(rows, w);
        const std::uint8_t* cov = coverage_.data();
        if (bpp == 32) {
            // Most of a score is paper: runs of sixteen white pixels are
            // filled without looking each one up.
            auto* px = reinterpret_cast<std::uint32_t*>(line);
            constexpr std::uint64_t full = 0x0101010101010101ull * (F * F);
            const std::uint32_t paper = levels[F * F];
            int x = 0;
            for (; x + 16 <= w; x += 16) {
                if (load64(cov + x) == full && load64(cov + x + 8) == full) {
                    std::fill_n(px + x, 16, paper);
                    continue;
                }
                for (int k = 0; k < 16; ++k)
                    px[x + k] = levels[cov[x + k]];
            }
            for (; x < w; ++x)
                px[x] = levels[cov[x]];
        } else if (bpp == 24) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = levels[cov[x]];
                line[3 * x] = static_cast<std::uint8_t>(v);
                line[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                line[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
            }
        } else {
            auto* px = reinterpret_cast<std::uint16_t*>(line);
            for (int x = 0; x < w; ++x)
                px[x] = static_cast<std::uint16_t>(levels[cov[x]]);
        }
    }
}

void AntiAliasRenderer::Render2x(int bits_per_pixel) { count_pass<2>(bits_per_pixel); }
void AntiAliasRenderer::Render4x(int bits_per_pixel) { count_pass<4>(bits_per_pixel); }
void AntiAliasRenderer::Render8x(int bits_per_pixel) { count_pass<8>(bits_per_pixel); }

BitmapRef AntiAliasRenderer::BuildResultBitmap(DeviceContext& target)
{
    BitmapRef picture = std::move(picture_);
    picture_.reset();
    if (!picture)
        return nullptr;
    if (!memory_dc_)
        memory_dc_ = target.create_compatible_dc();
    const qint64 counted = picture->image.cacheKey();
    BitmapRef previous = memory_dc_->select_bitmap(picture);
    memory_dc_->set_viewport_org(Point{-output_.left, -output_.top});
    DrawOverlay(*memory_dc_);
    memory_dc_->set_viewport_org(Point{0, 0});
    if (previous)
        memory_dc_->select_bitmap(previous);
    memory_dc_.reset();
    // Kept only when the overlay left it alone: where it drew is not known.
    if (picture_tracked_ && picture->image.cacheKey() == counted && picture->image.sizeInBytes() <= kept_bytes_limit) {
        KeptBuffers& kept = kept_buffers();
        kept.picture = picture;
        kept.picture_key = counted;
        kept.picture_paper = levels_[16];
        kept.picture_inked = std::move(picture_inked_);
    }
    picture_tracked_ = false;
    return picture;
}

void AntiAliasRenderer::keep_mask()
{
    if (!mask_ || mask_->image.sizeInBytes() > kept_bytes_limit)
        return;
    KeptBuffers& kept = kept_buffers();
    kept.mask = std::move(mask_);
    kept.mask_paper = std::move(mask_paper_);
}

void AntiAliasRenderer::FreeBuffers()
{
    mask_.reset();
    mask_paper_ = lorv::PaperRows();
    picture_inked_.clear();
    picture_tracked_ = false;
    coverage_.clear();
    coverage_.shrink_to_fit();
    picture_.reset();
    memory_dc_.reset();
    mask_row_bytes_ = 0;
}

namespace {

// Adapts a callable to the renderer's virtual interface. It keeps only a reference to the scene,
// so the callable must outlive it.
class FunctionRenderer : public AntiAliasRenderer {
public:
    explicit FunctionRenderer(const AntiAliasScene& scene) : scene_(scene) {}
    void DrawScene(DeviceContext& dc) override
    {
        // Calling an empty std::function would throw; an empty scene simply draws nothing.
        if (scene_)
            scene_(dc, GetFactor());
    }
    void DrawBackground(DeviceContext&) override {}
    void DrawOverlay(DeviceContext&) override {}

private:
    const AntiAliasScene& scene_;
};

}   // namespace

BitmapRef render_antialiased(DeviceContext& target, const Rect& output, int factor, const AntiAliasScene& scene)
{
    FunctionRenderer renderer(scene);
    renderer.SetFactor(factor);
    // Zero shifts keep the full ink in all three channels, so the scene comes out in greys.
    renderer.Set16BitShifts(0, 0, 0);
    renderer.SetOutputRect(output.left, output.top, output.right, output.bottom);
    BitmapRef result;
    renderer.Render(target, result, 0);
    return result;
}

AntiAliasScene graphics_layer_scene(std::function<void(DeviceContext& dc)> draw)
{
    return [draw = std::move(draw)](DeviceContext& dc, int factor) {
        struct Restore {
            DeviceContext* dc = graphics.dc;
            float zoom = graphics.zoom;
            int width = graphics.window_width;
            int grid = graphics.pixel_grid;
            ~Restore()
            {
                ps_grestore();
                ps_unselect_gdi_objects();
                // The context goes with the render: nothing of the layer may stay in it.
                ps_reset_gdi_objects();
                graphics.dc = dc;
                graphics.zoom = zoom;
                graphics.window_width = width;
                graphics.pixel_grid = grid;
            }
        } restore;
        const int f = factor > 0 ? factor : 1;
        graphics.dc = &dc;
        dc.set_bk_mode(lorv::BkMode::Transparent);
        ps_reset_gdi_objects();
        graphics.zoom = restore.zoom * static_cast<float>(f);
        graphics.window_width = restore.width * f;
        graphics.pixel_grid = restore.grid * f;
        ps_gsave();
        if (draw)
            draw(dc);
    };
}
