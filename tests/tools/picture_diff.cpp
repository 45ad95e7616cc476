// picture_diff OLD.png NEW.png OUT.png
//
// Compares two pictures pixel by pixel. When they differ, writes OUT.png: the
// new picture faded, with every pixel that changed in red (darker in the new
// picture) or blue (lighter), on a canvas as large as both. Prints the number
// of changed pixels; exits 0 when the pictures are the same, 1 when they
// differ, 2 when one cannot be read.
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>

namespace {

QRgb faded(QRgb c)
{
    const int g = 255 - (255 - qGray(c)) / 4;
    return qRgb(g, g, g);
}

}   // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: picture_diff OLD.png NEW.png OUT.png\n");
        return 2;
    }
    const QImage old_picture = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const QImage new_picture = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    if (old_picture.isNull() || new_picture.isNull()) {
        std::fprintf(stderr, "picture_diff: cannot read %s\n", old_picture.isNull() ? argv[1] : argv[2]);
        return 2;
    }
    const int w = std::max(old_picture.width(), new_picture.width());
    const int h = std::max(old_picture.height(), new_picture.height());
    QImage out(w, h, QImage::Format_RGB32);
    long changed = 0;
    const QRgb outside = qRgb(255, 255, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb a = old_picture.valid(x, y) ? old_picture.pixel(x, y) : outside;
            const QRgb b = new_picture.valid(x, y) ? new_picture.pixel(x, y) : outside;
            if (a == b && old_picture.valid(x, y) == new_picture.valid(x, y)) {
                out.setPixel(x, y, faded(b));
                continue;
            }
            ++changed;
            out.setPixel(x, y, qGray(b) < qGray(a) ? qRgb(220, 0, 0) : qRgb(0, 60, 230));
        }
    }
    std::printf("%ld\n", changed);
    if (changed == 0)
        return 0;
    if (!out.save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "picture_diff: cannot write %s\n", argv[3]);
        return 2;
    }
    return 1;
}
