// Writes TEXT as a QR code (level M) in the middle of a white 1280 x 720 camera frame; with --read, prints the text
// of the QR code a PNG shows (its transparent parts read as white), for the checks of a saved share card.
// Usage: share_code_picture TEXT OUTPUT.png | share_code_picture --read PICTURE.png
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <png.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// This is an upper bound: the drawn side is the largest whole multiple of the module count that
// fits in it.
constexpr int kSide = 480;  // the code's pixels, its quiet zone excluded

// Expects kWidth * kHeight * 3 bytes of rgb, rows from the top. A failure after the open can leave
// a partial file at path.
bool writePNG(const std::string& path, const std::vector<unsigned char>& rgb) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool done = false;
    // libpng reports an error by jumping back here, where setjmp then returns nonzero and the
    // block is skipped. done is set after the last libpng call, so it is still false after such a
    // jump.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < kHeight; ++y)
            png_write_row(png, const_cast<png_bytep>(rgb.data() + size_t(y) * kWidth * 3));
        png_write_end(png, nullptr);
        done = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // The close comes first in the condition so that the file is closed even when the writing
    // failed. Its result counts too, because buffered bytes may reach the disk only here.
    return std::fclose(file) == 0 && done;
}

// Returns the process's exit code: 0 with the text on stdout, 1 with the reason on stderr.
int read(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "share_code_picture: %s is no PNG\n", path);
        return 1;
    }
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer from it: three
    // bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    const png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "share_code_picture: cannot read %s: %s\n", path, image.message);
        return 1;
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true);
    const auto result =
        ZXing::ReadBarcode({rgb.data(), int(image.width), int(image.height), ZXing::ImageFormat::RGB}, hints);
    if (!result.isValid()) {
        std::fprintf(stderr, "share_code_picture: no QR code in %s\n", path);
        return 1;
    }
    std::printf("%s\n", result.text().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--read") return read(argv[2]);
    // An empty TEXT is refused as wrong usage. TEXT cannot be "--read" either, since the line
    // above takes that as the reading mode.
    if (argc != 3 || !*argv[1]) {
        std::fprintf(stderr, "usage: share_code_picture TEXT OUTPUT.png | share_code_picture --read PICTURE.png\n");
        return 2;
    }
    ZXing::BitMatrix modules;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        // No margin is asked for, as the white frame around the code serves as its quiet zone. The
        // size 0 x 0 below yields one matrix cell per module.
        writer.setEncoding(ZXing::CharacterSet::UTF8).setEccLevel(4).setMargin(0);  // 4: level M
        modules = writer.encode(argv[1], 0, 0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "share_code_picture: %s\n", error.what());
        return 1;
    }
    // Rounding down keeps each module a whole number of pixels: 25 modules give a cell of 480 / 25
    // = 19 and a code 475 pixels wide, at left (1280 - 475) / 2 = 402 and top (720 - 475) / 2 =
    // 122.
    const int cell = kSide / modules.width();
    const int left = (kWidth - cell * modules.width()) / 2, top = (kHeight - cell * modules.height()) / 2;
    std::vector<unsigned char> rgb(size_t(kWidth) * kHeight * 3, 255);
    for (int y = 0; y < modules.height() * cell; ++y)
        for (int x = 0; x < modules.width() * cell; ++x)
            if (modules.get(x / cell, y / cell)) {
                const size_t at = (size_t(top + y) * kWidth + size_t(left + x)) * 3;
                rgb[at] = rgb[at + 1] = rgb[at + 2] = 20;
            }
    if (!writePNG(argv[2], rgb)) {
        std::fprintf(stderr, "share_code_picture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
