// Checks the first screen's picture: a white page whose only ink is dark text in a band of rows, centred
// across the page. Usage: screenshot_check FILE BAND_TOP BAND_BOTTOM (pixel rows, bottom excluded).
// Anti-aliased edges are allowed inside the band only; the rest of the page must be white.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

bool read(const char* path, Picture& picture, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        error = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        error = image.message;
        return false;
    }
    return true;
}

// Text ink: clearly darker than the page, whatever the anti-aliasing did to the edges.
bool dark(const unsigned char* p) { return p[3] == 255 && p[0] < 160 && p[1] < 160 && p[2] < 160; }
bool white(const unsigned char* p) { return p[3] == 255 && p[0] >= 250 && p[1] >= 250 && p[2] >= 250; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE BAND_TOP BAND_BOTTOM\n", argv[0]);
        return 2;
    }
    Picture picture;
    std::string error;
    if (!read(argv[1], picture, error)) {
        std::fprintf(stderr, "%s: cannot read: %s\n", argv[1], error.c_str());
        return 1;
    }
    const int top = std::atoi(argv[2]), bottom = std::atoi(argv[3]);
    if (top < 0 || bottom > picture.height || top >= bottom) {
        std::fprintf(stderr, "the band %d..%d is not inside the %d rows of the picture\n", top, bottom, picture.height);
        return 2;
    }

    int darkCount = 0, left = picture.width, right = -1, firstRow = bottom, lastRow = -1;
    for (int y = 0; y < picture.height; ++y) {
        const bool inBand = y >= top && y < bottom;
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.at(x, y);
            if (!inBand) {
                if (!white(p)) {
                    std::fprintf(stderr, "pixel (%d, %d) outside the text band is (%d, %d, %d, %d), not white\n", x,
                                 y, p[0], p[1], p[2], p[3]);
                    return 1;
                }
                continue;
            }
            if (!dark(p)) continue;
            ++darkCount;
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < firstRow) firstRow = y;
            if (y > lastRow) lastRow = y;
        }
    }
    // A line of bold 24-point text at scale 2: a few hundred dark pixels at least, some 20 rows tall.
    if (darkCount < 300 || lastRow - firstRow < 16) {
        std::fprintf(stderr, "no text in rows %d..%d: %d dark pixels over rows %d..%d\n", top, bottom, darkCount,
                     firstRow, lastRow);
        return 1;
    }
    const int centre = (left + right) / 2, middle = picture.width / 2;
    if (std::abs(centre - middle) > picture.width / 20) {
        std::fprintf(stderr, "the text spans columns %d..%d, not centred on column %d\n", left, right, middle);
        return 1;
    }
    std::printf("text: %d dark pixels in columns %d..%d, rows %d..%d; white elsewhere\n", darkCount, left, right,
                firstRow, lastRow);
    return 0;
}
