// JPEG through libjpeg(-turbo). Its errors leave by longjmp to the setjmp of the function that
// started the work; nothing with a destructor lives between the two.
#include <cairo.h>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include "ImageIO/ImageCodecs.h"

namespace ImageCodecs {

namespace {

// pub has to stay the first member: libjpeg only knows the jpeg_error_mgr, and onError casts its
// address back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg does not allow error_exit to return, so control goes back to the setjmp of the function
// that owns cinfo, which then cleans up.
void onError(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }
// Replaces the default handler, which prints to stderr.
void onMessage(j_common_ptr) {}

// Memory source that notes running out of data, so truncated files fail instead of coming out grey.
struct Source {
    // First member for the same reason as in ErrorManager: the callbacks cast cinfo->src back to
    // Source.
    jpeg_source_mgr pub;
    bool ranOut;
};
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void initSource(j_decompress_ptr) {}
// libjpeg calls this when the buffer is empty, which for data held whole in memory means the file
// is too short. Supplying an end-of-image marker and returning TRUE lets the decoder carry on
// instead of suspending; decodeJPEG then rejects the result by looking at ranOut.
boolean fillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    src->ranOut = true;
    src->pub.next_input_byte = kEndOfImage;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}
void skipInput(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0) return;
    // A skip past the end counts as running out. With 200 bytes left and 500 to skip, the 200 are
    // dropped and the end marker takes their place.
    if (size_t(count) > src->pub.bytes_in_buffer) {
        fillInput(cinfo);
        return;
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}
void termSource(j_decompress_ptr) {}

// Call it after jpeg_create_decompress, which clears the struct and would wipe src. Nothing is
// copied, so both the Source and the data must outlive the decompressor's use of them.
void attach(j_decompress_ptr cinfo, Source* src, const NSData& data) {
    src->pub.init_source = initSource;
    src->pub.fill_input_buffer = fillInput;
    src->pub.skip_input_data = skipInput;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = termSource;
    src->pub.next_input_byte = data.bytes();
    src->pub.bytes_in_buffer = data.length();
    src->ranOut = false;
    cinfo->src = &src->pub;
}

// The orientation tag (0x0112) of IFD0 in an APP1 "Exif" payload; 0 when absent or malformed.
int exifOrientation(const uint8_t* p, size_t n) {
    // 14 bytes are the 6 of the identifier and the 8 of the TIFF header. Offsets inside the block
    // count from the TIFF header, hence t and len.
    if (n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) return 0;
    const uint8_t* t = p + 6;
    size_t len = n - 6;
    bool little = t[0] == 'I' && t[1] == 'I';
    if (!little && !(t[0] == 'M' && t[1] == 'M')) return 0;
    // Reads in the byte order the header declares. An offset outside the payload yields 0, which
    // the checks below treat as a missing value.
    auto u16 = [&](size_t o) -> unsigned {
        if (o + 2 > len) return 0;
        return little ? unsigned(t[o] | t[o + 1] << 8) : unsigned(t[o] << 8 | t[o + 1]);
    };
    auto u32 = [&](size_t o) -> size_t {
        if (o + 4 > len) return 0;
        return little ? size_t(t[o]) | size_t(t[o + 1]) << 8 | size_t(t[o + 2]) << 16 | size_t(t[o + 3]) << 24
                      : size_t(t[o]) << 24 | size_t(t[o + 1]) << 16 | size_t(t[o + 2]) << 8 | size_t(t[o + 3]);
    };
    if (u16(2) != 42) return 0;
    size_t ifd = u32(4);
    // The directory cannot begin inside the 8-byte header, and its 2-byte entry count must fit in
    // the payload.
    if (ifd < 8 || ifd + 2 > len) return 0;
    unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        // Entries are 12 bytes each and follow the count: with the directory at 8, they start at
        // 10, 22, 34 and so on. A count larger than the payload can hold ends the loop at the
        // first entry that does not fit.
        size_t entry = ifd + 2 + size_t(i) * 12;
        if (entry + 12 > len) break;
        // Type 3 is a 16-bit number, small enough to sit in the entry itself at byte 8 rather than
        // at an offset elsewhere.
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
            unsigned value = u16(entry + 8);
            return value >= 1 && value <= 8 ? int(value) : 0;
        }
    }
    return 0;
}

// Looks through all APP1 markers, since other metadata such as XMP uses the same marker, and takes
// the first usable orientation. The list holds only markers requested with jpeg_save_markers
// before the header was read.
int orientationOf(j_decompress_ptr cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1)
            if (int o = exifOrientation(m->data, m->data_length)) return o;
    return 0;
}

// Files with Adobe's marker store CMYK inverted, with 255 meaning no ink. Like orientationOf, it
// depends on the marker having been saved, here APP14.
bool adobeInverted(j_decompress_ptr cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 14 && m->data_length >= 5 && std::memcmp(m->data, "Adobe", 5) == 0) return true;
    return false;
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// These libjpeg-turbo layouts match cairo's 32-bit pixels in memory, so colour rows can be decoded
// straight into the surface.
constexpr J_COLOR_SPACE kNativeRGB = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kNativeRGB = JCS_EXT_XRGB;
#endif

bool isJPEG(const NSData& data) { return data.length() > 3 && data.bytes()[0] == 0xFF && data.bytes()[1] == 0xD8; }

}  // namespace

std::optional<StillInfo> jpegInfo(const NSData& data) {
    if (!isJPEG(data)) return std::nullopt;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Source src;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    // setjmp returns 0 at first and the work goes on below. A libjpeg error comes back here with
    // 1, and the decompressor is released.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    jpeg_create_decompress(&cinfo);
    attach(&cinfo, &src, data);
    // Has to precede jpeg_read_header, which otherwise discards the marker. A marker's length
    // field has 16 bits, so this limit never cuts one short.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    StillInfo info;
    // The size is as stored; a rotation asked for by the orientation is not applied to it.
    info.width = cinfo.image_width, info.height = cinfo.image_height;
    info.gray = cinfo.num_components == 1;
    info.orientation = orientationOf(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return info;
}

CGImageRef decodeJPEG(const NSData& data) {
    if (!isJPEG(data)) return nullptr;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Source src;
    // Assigned after setjmp and read after a longjmp, so it must be volatile; a plain local would
    // have an indeterminate value there.
    cairo_surface_t* volatile surface = nullptr;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    attach(&cinfo, &src, data);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 14, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    // Checked before jpeg_start_decompress, which for a progressive file reads every scan and
    // buffers the whole image.
    bool fail = !CGImageSizeIsAcceptable(cinfo.image_width, cinfo.image_height) || src.ranOut;
    bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (!fail) {
        // libjpeg turns YCCK into CMYK but CMYK not into RGB, so both come out as CMYK and are
        // converted row by row below.
        cinfo.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : kNativeRGB;
        jpeg_start_decompress(&cinfo);
        fail = src.ranOut;
    }
    if (!fail) {
        surface = cairo_image_surface_create(gray ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_RGB24, int(cinfo.output_width),
                                             int(cinfo.output_height));
        fail = cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS;
    }
    if (!fail) {
        int stride = cairo_image_surface_get_stride(surface);
        uint8_t* pixels = cairo_image_surface_get_data(surface);
        bool inverted = cmyk && adobeInverted(&cinfo);
        // One row of CMYK, taken from libjpeg's own pool so that jpeg_destroy_decompress frees it,
        // after an error as well.
        JSAMPARRAY scratch = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                              cinfo.output_width * 4, 1)
                                  : nullptr;
        while (cinfo.output_scanline < cinfo.output_height && !src.ranOut) {
            uint8_t* row = pixels + size_t(cinfo.output_scanline) * stride;
            JSAMPROW target = cmyk ? scratch[0] : row;
            jpeg_read_scanlines(&cinfo, &target, 1);
            if (cmyk) {
                auto* words = reinterpret_cast<uint32_t*>(row);
                for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
                    unsigned c = scratch[0][4 * x], m = scratch[0][4 * x + 1], y = scratch[0][4 * x + 2], k = scratch[0][4 * x + 3];
                    // Brings both conventions to 255 meaning no ink, so each colour is simply its
                    // ink value times black. Adobe's c = 200 and k = 128 give red 200 * 128 / 255
                    // = 100.
                    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
                    words[x] = 0xFF000000u | (c * k / 255) << 16 | (m * k / 255) << 8 | (y * k / 255);
                }
            }
        }
        fail = src.ranOut;
    }
    // Allowed at any point of the decoding, so a stop halfway through needs no
    // jpeg_finish_decompress.
    jpeg_destroy_decompress(&cinfo);
    if (fail) {
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    auto image = CGImage::makeWithSurface(surface, gray ? CGImage::Storage::Gray : CGImage::Storage::RGB);
    cairo_surface_destroy(surface);
    return image;
}

std::optional<NSData> encodeJPEG(const CGImageRef& image, double quality, int orientation) {
    if (!image) return std::nullopt;
    // Read again after a longjmp, so kept out of registers.
    volatile bool gray = image->storage() == CGImage::Storage::Gray || image->storage() == CGImage::Storage::Mask ||
                         image->storage() == CGImage::Storage::Alpha;
    cairo_surface_t* surface = gray ? image->surface() : image->colorSurface();
    if (!surface) return std::nullopt;
    // Finishes pending cairo drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    jpeg_compress_struct cinfo;
    ErrorManager err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates and may grow this buffer, but freeing it is left to the caller, hence
    // std::free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image->width());
    cinfo.image_height = JDIMENSION(image->height());
    cinfo.input_components = gray ? 1 : 4;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : kNativeRGB;
    // Needs in_color_space set first, as it chooses the file's colour space from it, and it must
    // come before the quality, which it would reset.
    jpeg_set_defaults(&cinfo);
    // NaN and both infinities fall back to 0.75; other values are clamped. So 0.834 gives 83, 7
    // gives 100, and 0 gives 0, which the next line raises to 1, libjpeg's lowest quality.
    int q = int(std::lround(std::clamp(std::isfinite(quality) ? quality : 0.75, 0.0, 1.0) * 100));
    jpeg_set_quality(&cinfo, std::max(1, q), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // 1 is the upright default, so it is left out along with values outside the range. The marker
    // may only be written between jpeg_start_compress and the first scanline.
    if (orientation >= 2 && orientation <= 8) {
        // A minimal EXIF block: big-endian TIFF header, IFD0 with the orientation only.
        const uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                                0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, uint8_t(orientation), 0, 0, 0, 0, 0, 0};
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
    }
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels + size_t(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out what is still pending and sets buffer and size, so neither may be used before it.
    jpeg_finish_compress(&cinfo);
    NSData out = NSData::dataWithBytes(buffer, size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

}  // namespace ImageCodecs
