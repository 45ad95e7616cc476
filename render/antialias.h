#pragma once
// Supersampled rendering of a scene for targets of 16, 24 and 32 bits per
// pixel: the scene is drawn black on white into a one-bit mask 2, 4 or 8 times
// larger in each direction, the white sub-pixels of each output pixel's cell
// are counted and the count becomes the pixel's grey level. Factor 1 (and any
// factor other than 2, 4 or 8) draws the scene at output size; a target of 15
// bits or fewer gets the scene drawn onto itself and no picture.
//
// The renderer owns everything it allocates during a render (work context,
// mask, coverage row) and releases it before Render returns; only the result
// bitmap survives, and it belongs to the caller. Frames follow each other at
// one size, so the thread keeps the last mask (at most 24 MB) with what its
// scene drew on, and the last 32-bit 4x picture once its caller has let it
// go unchanged: the next render clears and counts only where either scene drew.
#include "platform/device_context.h"
#include "platform/device_context_image_paper.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AntiAliasRenderer {
public:
    AntiAliasRenderer();
    virtual ~AntiAliasRenderer();
    AntiAliasRenderer(const AntiAliasRenderer&) = delete;
    AntiAliasRenderer& operator=(const AntiAliasRenderer&) = delete;

    // Draws the whole scene onto dc. Device lengths are GetFactor() times those
    // of the output, so the scene multiplies its zoom by it.
    virtual void DrawScene(lorv::DeviceContext& dc) = 0;
    // Never called by the renderer.
    virtual void DrawBackground(lorv::DeviceContext& dc) = 0;
    // Draws over the finished supersampled picture at output resolution.
    virtual void DrawOverlay(lorv::DeviceContext& dc) = 0;

    void SetFactor(int factor) { factor_ = factor; }
    int GetFactor() const { return factor_; }
    // Ink colour: each channel's ink is shifted right by its shift (0 = black).
    void Set16BitShifts(int red, int green, int blue);
    // The part of the target to render, in target pixels; right and bottom excluded.
    void SetOutputRect(int left, int top, int right, int bottom);
    const lorv::Rect& OutputRect() const { return output_; }

    // Renders the output rectangle of target. result receives the picture (the
    // output rectangle's size, the target's bits per pixel), or null when the
    // target has 15 bits per pixel or fewer (the scene is then drawn straight
    // onto target) or the output rectangle is empty. use_background is not used.
    void Render(lorv::DeviceContext& target, lorv::BitmapRef& result, int use_background);

    // The steps of Render, public so that they can be timed apart.
    // Draws the scene into a fresh mask of the factor; false when no mask of
    // that size could be made.
    bool RenderMask(lorv::DeviceContext& target);
    // Count the mask into a fresh picture for bits_per_pixel (16, 24, else 32).
    void Render2x(int bits_per_pixel);
    void Render4x(int bits_per_pixel);
    void Render8x(int bits_per_pixel);
    // Draws the overlay onto the picture and hands it over.
    lorv::BitmapRef BuildResultBitmap(lorv::DeviceContext& target);
    // The picture of the output size drawn without supersampling; the scene
    // sees GetFactor() 1 meanwhile.
    lorv::BitmapRef RenderDirect(lorv::DeviceContext& target);
    // Releases the mask, the coverage row, the picture not handed over and the
    // work context. Safe to call at any time, any number of times.
    void FreeBuffers();

    // Bytes per mask row of the current render (0 when there is no mask).
    int MaskRowBytes() const { return mask_row_bytes_; }

private:
    template <int F>
    void count_pass(int bits_per_pixel);
    void count_row_2x(const std::uint8_t* const* rows, int w);
    void count_row_4x(const std::uint8_t* const* rows, int w);
    void count_row_4x_32(const std::uint8_t* const* rows, int x, int end, std::uint32_t* px,
                         const std::uint8_t* was_inked, std::uint8_t* inked);
    void count_picture_4x_32();
    void keep_mask();
    void count_tail_4x(const std::uint8_t* const* rows, int x, int w);
    void count_row_8x(const std::uint8_t* const* rows, int w);
    void build_levels(int factor, int bits_per_pixel);

    int mask_row_bytes_ = 0;
    int factor_ = 1;
    int red_shift_ = 0, green_shift_ = 0, blue_shift_ = 0;
    std::array<std::uint8_t, 256> bit_count_{};
    lorv::Rect output_;
    std::unique_ptr<lorv::DeviceContext> memory_dc_;
    lorv::BitmapRef mask_;                     // the scene's mask, set bits white
    lorv::PaperRows mask_paper_;               // where the scene drew on the white mask
    std::vector<std::uint8_t> coverage_;       // white sub-pixels per output pixel of the row
    std::array<std::uint32_t, 65> levels_{};   // pixel value per count
    lorv::BitmapRef picture_;                  // the picture being built
    // Per block of sixteen pixels of a row (row by row): 1 when it may hold
    // other than paper (only when picture_tracked_).
    std::vector<std::uint8_t> picture_inked_;
    bool picture_tracked_ = false;
};

// A scene as a function: draws onto dc with device lengths multiplied by factor.
using AntiAliasScene = std::function<void(lorv::DeviceContext& dc, int factor)>;

// One render of scene over output (target pixels) at factor; see
// AntiAliasRenderer::Render for what comes back. With factor 1 the scene
// draws at output size.
lorv::BitmapRef render_antialiased(lorv::DeviceContext& target, const lorv::Rect& output, int factor,
                                   const AntiAliasScene& scene);

// A scene drawn through the graphics layer, as the score view draws it: for
// the time of draw the layer targets dc, its zoom and window width (set by
// the caller beforehand, at output resolution) are multiplied by the factor,
// its state is saved and restored around draw, and its pen and font are
// unselected from dc afterwards. draw must not set the zoom itself.
AntiAliasScene graphics_layer_scene(std::function<void(lorv::DeviceContext& dc)> draw);
