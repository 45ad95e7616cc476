// glyph_sheet OUT.png [ZOOM]: every music glyph on one labelled sheet, each on a grey
// staff (or at a grey cross at its point), for looking at the outlines.
#include "platform/device_context_painter.h"
#include "platform/numbers.h"
#include "render/glyphs.h"
#include "render/glyphs_catalogue.h"
#include "render/graphics.h"

#include <QGuiApplication>
#include <cstdio>

// Lays the glyph samples out in a grid ten cells wide and saves it as one picture. The ps_ calls
// draw through the global graphics state, which is pointed at a local bitmap context before the
// loop and detached after it. Each cell is drawn between a save and a restore, so its shift does
// not add to the next one's.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes the options it knows out of argc and argv, so the count below sees only what is
    // left.
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: glyph_sheet OUT.png [ZOOM]\n");
        return 2;
    }
    float zoom = 3;
    if (argc == 3) {
        const auto z = lorv::scan_double(argv[2]);
        if (!z || *z < 0.5 || *z > 16) {
            std::fprintf(stderr, "glyph_sheet: ZOOM must be a number from 0.5 to 16\n");
            return 2;
        }
        zoom = static_cast<float>(*z);
    }

    const auto& samples = glyph_samples();
    constexpr int columns = 10;
    constexpr float cell_w = 64, cell_h = 80;
    // Rounds up so that a part-filled last row gets its space: 23 samples give (23 + 9) / 10 = 3
    // rows.
    const int rows = (static_cast<int>(samples.size()) + columns - 1) / columns;
    const int width = static_cast<int>(columns * cell_w * zoom);
    const int height = static_cast<int>(rows * cell_h * zoom);

    auto bitmap = lorv::create_bitmap(width, height, 32);
    lorv::ImageDeviceContext dc(bitmap);
    dc.fill_rect(lorv::Rect{0, 0, width, height}, lorv::stock_brush(lorv::StockObject::WhiteBrush));
    dc.set_bk_mode(lorv::BkMode::Transparent);

    ps_init();
    graphics.dc = &dc;
    graphics.zoom = zoom;
    ps_reset_gdi_objects();

    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float cx = (static_cast<float>(i % columns) + 0.5f) * cell_w;
        // Heights grow upward, so lower rows have more negative bases. Sample 13 is column 3 of
        // row 1: cx = 3.5 * 64 = 224, base = -(80 + 48) = -128.
        const float base = -(static_cast<float>(i / columns) * cell_h + 48);
        ps_gsave();
        ps_translate(cx, base);
        ps_setrgbcolor(175, 175, 175);
        ps_setlinewidth(0.34f);
        if (samples[i].on_staff) {
            ps_moveto(-22, 0);
            draw_staff_lines(44);
        } else {
            ps_moveto(-4, 12);
            ps_rlineto(8, 0);
            ps_moveto(0, 8);
            ps_rlineto(0, 8);
        }
        ps_setrgbcolor(0, 0, 0);
        ps_setlinewidth(0.7f);
        samples[i].draw();
        ps_setfont(6, "DejaVu Sans");
        graphics.boxed = 0;
        ps_moveto(0, -24);
        ps_cshow(samples[i].name);
        ps_grestore();
    }
    // Done while graphics.dc is still set; the pointer is then cleared because dc is local to
    // main.
    ps_unselect_gdi_objects();
    graphics.dc = nullptr;

    if (!bitmap->image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "glyph_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%zu glyphs\n", samples.size());
    return 0;
}
