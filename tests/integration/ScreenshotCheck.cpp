// Checks the first screen's picture of a first run: the first guide page, its pale page in the corners, its
// blue picture centred in the upper half and the blue page indicator in the bottom band.
// Usage: screenshot_check FILE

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

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    Picture picture;
    std::string error;
    if (!read(argv[1], picture, error)) {
        std::fprintf(stderr, "%s: cannot read: %s\n", argv[1], error.c_str());
        return 1;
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
