// Jianpu pages through the whole road (engine run, beat split, paged layout,
// drawing): the music stays inside the margins, lyrics and octave dots ink
// where they belong.
#include <QImage>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "page_pixels.h"
#include "score_run.h"

namespace {

class JianpuPixels : public ScoreRun {
protected:
    std::vector<QImage> pages(const std::string& script)
    {
        run(script);
        std::vector<QImage> out = render_page_images(zoom);
        for (QImage& image : out)
            image = image.convertToFormat(QImage::Format_RGB32);
        return out;
    }
    QImage page(const std::string& music)
    {
        const std::vector<QImage> p = pages("X:1\nM:4/4\nL:1/8\nK:C\nV:1 style=jianpu\n[V:1] " + music);
        EXPECT_FALSE(p.empty());
        return p.empty() ? QImage() : p[0];
    }

    // Ink that belongs to a stroke or a glyph: the page emblem's pattern is
    // made of isolated pixels.
    static bool solid_ink(const QImage& image, int x, int y)
    {
        if (!ink(image, x, y))
            return false;
        return (x > 0 && ink(image, x - 1, y)) || (x + 1 < image.width() && ink(image, x + 1, y)) ||
            (y > 0 && ink(image, x, y - 1)) || (y + 1 < image.height() && ink(image, x, y + 1));
    }

    // Groups of consecutive rows with solid ink between the rows top and bottom.
    static int ink_bands(const QImage& image, int left, int right, int top, int bottom)
    {
        int bands = 0;
        bool inside = false;
        for (int y = top; y < bottom; ++y) {
            bool any = false;
            for (int x = left; x < right && !any; ++x)
                any = solid_ink(image, x, y);
            if (any && !inside)
                ++bands;
            inside = any;
        }
        return bands;
    }

    int px(float points) const { return static_cast<int>(points * zoom); }

    const float zoom = 3;
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}   // namespace

TEST_F(JianpuPixels, SongPageKeepsItsMusicInsideTheMarginsWithLyricsUnderEachLine)
{
    const std::string song = read_file(std::string(LORV_TEST_DATA) + "/jianpu/jasmine.abc");
    ASSERT_FALSE(song.empty());
    const std::vector<QImage> with_words = pages(song);
    ASSERT_EQ(with_words.size(), 1u);
    const QImage& image = with_words[0];
    const FormatParams& f = current_format;
    const int header = px(f.topmargin);
    const int footer = px(f.pageheight - f.botmargin);
    const int left = px(f.leftmargin) - 2;
    const int right = px(f.leftmargin + f.staffwidth) + 2;

    int inside = 0;
    for (int y = header; y < footer; ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!solid_ink(image, x, y))
                continue;
            if (x < left || x > right)
                ADD_FAILURE() << "ink outside the margins at " << x << "," << y;
            ++inside;
            if (::testing::Test::HasFailure())
                return;
        }
    EXPECT_GT(inside, 2000);

    // Without its lyric lines the same song has one band of ink fewer under
    // each of its lines.
    std::string words_removed;
    std::istringstream lines(song);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("w:", 0) != 0)
            words_removed += line + "\n";
    const std::vector<QImage> without = pages(words_removed);
    ASSERT_EQ(without.size(), 1u);
    // Below the heading: the heading's lines are the same in both.
    const int music_top = px(110);
    const int music_bottom = px(330);
    const int plain_bands = ink_bands(without[0], left, right, music_top, music_bottom);
    const int sung_bands = ink_bands(image, left, right, music_top, music_bottom);
    EXPECT_GE(plain_bands, 2);
    EXPECT_GE(sung_bands, plain_bands + 2) << plain_bands << " bands without lyrics";
}

TEST_F(JianpuPixels, OctaveDotsInkAboveHighDigitsAndBelowLowOnes)
{
    const QImage middle = page("C2 D2 E2 F2 | G2 A2 B2 C2 |]\n");
    const QImage high = page("c2 d2 e2 f2 | g2 a2 b2 c2 |]\n");
    const QImage low = page("C,2 D,2 E,2 F,2 | G,2 A,2 B,2 C,2 |]\n");
    ASSERT_EQ(middle.size(), high.size());
    ASSERT_EQ(middle.size(), low.size());
    int high_count = 0, low_count = 0;
    int high_lowest = -1, low_highest = middle.height();
    for (int y = 0; y < middle.height(); ++y)
        for (int x = 0; x < middle.width(); ++x) {
            if (middle.pixel(x, y) != high.pixel(x, y)) {
                ++high_count;
                high_lowest = std::max(high_lowest, y);
            }
            if (middle.pixel(x, y) != low.pixel(x, y)) {
                ++low_count;
                low_highest = std::min(low_highest, y);
            }
        }
    EXPECT_GT(high_count, 8 * 4);
    EXPECT_GT(low_count, 8 * 4);
    // The digits lie between the two rows of dots, a digit's height apart.
    const float S = current_format.jianpufont.size * current_format.scale;
    EXPECT_GT(low_highest - high_lowest, static_cast<int>(0.5f * S * zoom));
}
