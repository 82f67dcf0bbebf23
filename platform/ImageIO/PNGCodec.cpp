// PNG through libpng's simplified interface, which reports errors by its return value.
#include <cairo.h>
#include <cstring>
#include <png.h>

#include "ImageIO/ImageCodecs.h"

namespace ImageCodecs {

namespace {
// The carriage return, line feed and 0x1A reveal files damaged by text-mode transfers.
const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Cairo's word order in memory.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr png_uint_32 kNativeFormat = PNG_FORMAT_BGRA;
#else
constexpr png_uint_32 kNativeFormat = PNG_FORMAT_ARGB;
#endif

// libpng wants the struct zeroed and its version set before the first call. After true the caller
// must finish the read or call png_image_free; after false there is nothing to free. The header
// has been parsed by then, but no pixels.
bool begin(png_image& image, const NSData& data) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (data.length() < 8 || std::memcmp(data.bytes(), kSignature, 8) != 0) return false;
    return png_image_begin_read_from_memory(&image, data.bytes(), data.length()) != 0;
}
}  // namespace

std::optional<StillInfo> pngInfo(const NSData& data) {
    png_image image;
    if (!begin(image, data)) return std::nullopt;
    StillInfo info;
    info.width = image.width, info.height = image.height;
    // libpng sets this flag for a transparency chunk too, not only for a full alpha channel.
    info.hasAlpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    info.gray = !(image.format & PNG_FORMAT_FLAG_COLOR);
    // Byte 24 is the header's bit depth: 8 bytes of signature, 4 of length, 4 of chunk type, 4 of
    // width and 4 of height come before it. Depths below 8 are reported as 8.
    info.depth = data.length() > 24 && data.bytes()[24] == 16 ? 16 : 8;
    png_image_free(&image);
    return info;
}

CGImageRef decodePNG(const NSData& data) {
    png_image image;
    if (!begin(image, data)) return nullptr;
    if (!CGImageSizeIsAcceptable(image.width, image.height)) {
        png_image_free(&image);
        return nullptr;
    }
    bool alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    // Gray with alpha does not count as gray here: it takes the 32-bit route, since an A8 surface
    // has no room for both channels.
    bool gray = !(image.format & PNG_FORMAT_FLAG_COLOR) && !alpha;
    auto storage = gray ? CGImage::Storage::Gray : alpha ? CGImage::Storage::ARGB : CGImage::Storage::RGB;
    cairo_format_t format = gray ? CAIRO_FORMAT_A8 : alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    cairo_surface_t* surface = cairo_image_surface_create(format, int(image.width), int(image.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        png_image_free(&image);
        return nullptr;
    }
    // Changing the format between begin and finish asks libpng to convert, so palettes, 16-bit
    // samples and gray with alpha all arrive in the layout of the surface.
    image.format = gray ? PNG_FORMAT_GRAY : kNativeFormat;
    int stride = cairo_image_surface_get_stride(surface);
    uint8_t* pixels = cairo_image_surface_get_data(surface);
    // The stride is counted in components, which are bytes at 8 bits.
    if (!png_image_finish_read(&image, nullptr, pixels, stride, nullptr)) {
        png_image_free(&image);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // libpng delivers straight alpha while cairo expects colours multiplied by it. With alpha 128
    // a channel of 200 becomes (25600 + 127) / 255 = 100. Opaque pixels would not change and are
    // skipped; alpha 0 clears the whole word.
    if (alpha) {
        for (png_uint_32 y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride);
            for (png_uint_32 x = 0; x < image.width; ++x) {
                uint32_t w = row[x], a = w >> 24;
                if (a == 255) continue;
                auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                row[x] = a << 24 | pre((w >> 16) & 0xFF) << 16 | pre((w >> 8) & 0xFF) << 8 | pre(w & 0xFF);
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    auto result = CGImage::makeWithSurface(surface, storage);
    cairo_surface_destroy(surface);
    return result;
}

// Copies the pixels into a tightly packed buffer in a layout PNG can store, then has libpng write
// that buffer to memory.
std::optional<NSData> encodePNG(const CGImageRef& source) {
    if (!source) return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(source->width());
    image.height = png_uint_32(source->height());
    size_t w = source->width(), h = source->height();
    cairo_surface_t* surface = source->surface();
    cairo_surface_flush(surface);
    const uint8_t* in = cairo_image_surface_get_data(surface);
    size_t stride = size_t(cairo_image_surface_get_stride(surface));
    std::vector<uint8_t> buffer;
    size_t rowBytes;
    switch (source->storage()) {
    case CGImage::Storage::Gray:
    case CGImage::Storage::Mask:
        image.format = PNG_FORMAT_GRAY;
        rowBytes = w;
        buffer.resize(rowBytes * h);
        // Leaves out the padding at the end of cairo's rows: 5 pixels wide, an A8 surface has a
        // stride of 8, but only 5 bytes are kept.
        for (size_t y = 0; y < h; ++y) std::memcpy(&buffer[y * rowBytes], in + y * stride, w);
        break;
    case CGImage::Storage::Alpha:
        image.format = PNG_FORMAT_GA;
        rowBytes = w * 2;
        // resize fills with zeros and the loop sets only every second byte, so the gray stays 0
        // and the image is written as black with the given alpha.
        buffer.resize(rowBytes * h);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) buffer[y * rowBytes + 2 * x + 1] = in[y * stride + x];
        break;
    case CGImage::Storage::RGB:
    case CGImage::Storage::ARGB: {
        bool alpha = source->storage() == CGImage::Storage::ARGB;
        image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        size_t channels = alpha ? 4 : 3;
        rowBytes = w * channels;
        buffer.resize(rowBytes * h);
        for (size_t y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(in + y * stride);
            uint8_t* out = &buffer[y * rowBytes];
            for (size_t x = 0; x < w; ++x, out += channels) {
                // The top byte of an RGB24 word is unused and may hold anything, so it is not read
                // as alpha.
                uint32_t word = row[x], a = alpha ? word >> 24 : 255;
                // Undoes the premultiplication, rounding to nearest: 100 at alpha 128 gives (25500
                // + 64) / 128 = 199. The limit of 255 catches channels larger than their alpha,
                // such as 130 at 128, and alpha 0 must not reach the division.
                auto straight = [a](uint32_t c) { return uint8_t(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
                out[0] = straight((word >> 16) & 0xFF), out[1] = straight((word >> 8) & 0xFF), out[2] = straight(word & 0xFF);
                if (alpha) out[3] = uint8_t(a);
            }
        }
        break;
    }
    }
    png_alloc_size_t size = 0;
    // A first pass that only measures: it sets size to the bytes the encoded file needs, so the
    // second pass can write into a buffer that is large enough.
    if (!png_image_write_get_memory_size(image, size, 0, buffer.data(), png_int_32(rowBytes), nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer.data(), png_int_32(rowBytes), nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // The write sets size to the bytes really written.
    out.resize(size);
    return NSData(std::move(out));
}

}  // namespace ImageCodecs
