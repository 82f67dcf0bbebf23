// Checks the first screen's picture of a first run: the first guide page, its pale page in the corners, its
// blue picture centred in the upper half and the blue page indicator in the bottom band.
// With --split N: the portrait live page's video area (the full width, 9:16, below the 64-point bar) is a
// square grid of N windows, each showing a simulated device's test picture: its red, green and blue bars.
// With --same OTHER: both pictures are of one size and agree in every pixel (each colour within 8 of 255, as
// drawing the same layers two ways may round them); the first differing pixels are listed.
// Usage: screenshot_check [--split N | --same OTHER] FILE

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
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

// The guide's blue (#46B2FF), allowing for anti-aliasing and the indicator's lighter dots.
bool blue(const unsigned char* p) { return p[2] >= 230 && p[0] < 200 && p[1] > 140 && p[1] < 235 && p[0] + 30 < p[2]; }
// The page colour #F7F7F8.
bool pale(const unsigned char* p) { return p[0] >= 240 && p[1] >= 240 && p[2] >= 240; }

}  // namespace

// Every window of the split shows the test picture's colour bars.
int checkSplit(const Picture& picture, int windows) {
    int side = 1;
    while (side * side < windows) ++side;
    if (side * side != windows) {
        std::fprintf(stderr, "--split %d is not a square number of windows\n", windows);
        return 2;
    }
    const double scale = picture.width / 375.0;
    const double top = 64 * scale, width = picture.width, height = width * 9 / 16;
    if (top + height > picture.height) {
        std::fprintf(stderr, "the picture is too short for the video area\n");
        return 1;
    }
    const double cw = width / side, ch = height / side;
    int playing = 0;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            long red = 0, green = 0, blue = 0, all = 0;
            // The inner part of the window, clear of its frame and the selection border.
            for (int y = int(top + ch * row + ch * 0.1); y < int(top + ch * (row + 1) - ch * 0.1); ++y)
                for (int x = int(cw * column + cw * 0.1); x < int(cw * (column + 1) - cw * 0.1); ++x) {
                    const unsigned char* p = picture.at(x, y);
                    ++all;
                    red += p[0] > 150 && p[1] < 90 && p[2] < 90;
                    green += p[1] > 150 && p[0] < 90 && p[2] < 90;
                    blue += p[2] > 150 && p[0] < 90 && p[1] < 90;
                }
            const bool bars = all > 0 && red * 40 > all && green * 40 > all && blue * 40 > all;
            if (!bars)
                std::fprintf(stderr, "window %d (row %d, column %d) shows no test picture: red %ld, green %ld, blue %ld of %ld\n",
                             row * side + column + 1, row + 1, column + 1, red, green, blue, all);
            playing += bars;
        }
    if (playing != windows) return 1;
    std::printf("live split: %d of %d windows show the test picture\n", playing, windows);
    return 0;
}

// The two pictures agree pixel for pixel, within the tolerance.
int checkSame(const Picture& picture, const Picture& other) {
    if (picture.width != other.width || picture.height != other.height) {
        std::fprintf(stderr, "the pictures differ in size: %d x %d and %d x %d\n", picture.width, picture.height,
                     other.width, other.height);
        return 1;
    }
    long differing = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char *p = picture.at(x, y), *q = other.at(x, y);
            bool same = true;
            for (int c = 0; c < 3; ++c) same = same && std::abs(int(p[c]) - int(q[c])) <= 8;
            if (same) continue;
            if (++differing <= 5)
                std::fprintf(stderr, "(%d, %d) is (%d, %d, %d) and (%d, %d, %d)\n", x, y, p[0], p[1], p[2], q[0], q[1], q[2]);
        }
    if (differing > 0) {
        std::fprintf(stderr, "%ld of %d pixels differ\n", differing, picture.width * picture.height);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    int split = 0;
    const char* same = nullptr;
    if (argc == 4 && std::string(argv[1]) == "--split") split = std::atoi(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--same") same = argv[2];
    if (argc == 4 && (split > 0 || same)) {
        argv += 2;
        argc -= 2;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [--split N | --same OTHER] FILE\n", argv[0]);
        return 2;
    }
    Picture picture;
    std::string error;
    if (!read(argv[1], picture, error)) {
        std::fprintf(stderr, "%s: cannot read: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (split > 0) return checkSplit(picture, split);
    if (same) {
        Picture other;
        if (!read(same, other, error)) {
            std::fprintf(stderr, "%s: cannot read: %s\n", same, error.c_str());
            return 1;
        }
        return checkSame(picture, other);
    }
    const int w = picture.width, h = picture.height;
    for (auto [x, y] : {std::pair{2, 2}, std::pair{w - 3, 2}, std::pair{2, h - 3}, std::pair{w - 3, h - 3}}) {
        const unsigned char* p = picture.at(x, y);
        if (!pale(p)) {
            std::fprintf(stderr, "corner (%d, %d) is (%d, %d, %d), not the guide's pale page\n", x, y, p[0], p[1], p[2]);
            return 1;
        }
    }
    long upper = 0, sumX = 0, indicator = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!blue(picture.at(x, y))) continue;
            if (y < h / 2) {
                ++upper;
                sumX += x;
            } else if (y > h * 3 / 4) {
                ++indicator;
            }
        }
    if (upper < w * h / 100) {
        std::fprintf(stderr, "only %ld blue pixels in the upper half: no guide picture\n", upper);
        return 1;
    }
    const long centre = sumX / upper;
    if (std::abs(centre - w / 2) > w / 20) {
        std::fprintf(stderr, "the guide picture is centred on column %ld, not %d\n", centre, w / 2);
        return 1;
    }
    if (indicator < 20) {
        std::fprintf(stderr, "no page indicator in the bottom band (%ld blue pixels)\n", indicator);
        return 1;
    }
    std::printf("guide page: %ld blue pixels centred on column %ld, page indicator %ld pixels\n", upper, centre,
                indicator);
    return 0;
}
