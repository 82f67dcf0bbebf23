/*
 * Turns a picture's name, or a recorded moment, into JPEG bytes drawn on the spot. devicePicture
 * takes the name apart, looks up the device or alarm row and picks the drawing: the channel's test
 * picture or the alarm scene. timedSnapshotPicture takes a channel and a moment directly and draws
 * the recorded picture. All three kinds of drawing yield a TestPictureFrame of Cairo pixels, which
 * jpegOf encodes. Nothing is cached, so a snapshot asked for twice shows two different times of
 * day.
 */
#include "DevicePictures.h"

#include <cairo.h>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <jpeglib.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "DeviceServiceStore.h"
#include "RecordingPicture.h"
#include "TestPicture.h"

namespace LocalCloud {

namespace {

// The alarm scene's coordinates are written for this size: the lawn starts at 150 and is 210 high,
// which just reaches 360. Another size needs the scene laid out again.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Cairo's ARGB32 (opaque here, so nothing to unpremultiply) as a baseline JPEG.
std::string jpegOf(const TestPictureFrame& frame) {
    // The error manager must be in place before jpeg_create_compress, which can already report
    // through it.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer of size 0 makes libjpeg allocate the memory itself and enlarge it as needed.
    // Both variables hold their final values only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(frame.width);
    info.image_height = JDIMENSION(frame.height);
    // The colour space must be set before jpeg_set_defaults, which derives the components and
    // their sampling from it.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    // Full-size colour planes: the red detection frame and the written lines stay sharp.
    info.comp_info[0].h_samp_factor = 1;
    // The defaults sample the first component 2 by 2 and the two colour components 1 by 1.
    // Lowering the first to 1 by 1 makes all three equal, so this has to follow jpeg_set_defaults.
    info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(frame.width) * 3);
    while (info.next_scanline < info.image_height) {
        // The stride counts bytes and may exceed width * 4, so a row is found by bytes and only
        // then read as pixels. Cairo keeps a pixel as one native 32-bit number, so the shifts work
        // in either byte order: 0xFF1A2B3C gives 1A, 2B, 3C.
        const auto* pixels = reinterpret_cast<const uint32_t*>(frame.pixels.data() + size_t(info.next_scanline) * frame.stride);
        for (int x = 0; x < frame.width; ++x) {
            row[size_t(x) * 3] = uint8_t(pixels[x] >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(pixels[x] >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(pixels[x]);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied before the free below; the library took the memory with malloc, so it goes back with
    // free.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// Local time, as the cameras write it: 14:05:09 gives 50709.
int secondOfDayNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

// "yyyy-MM-dd HH:mm:ss": its time of day, 0 when it does not read.
int pictureSecondOfDay(const std::string& time) {
    int hour = 0, minute = 0, second = 0;
    // The length check makes the jump over the date's 11 characters valid. "06:30:00" after it
    // gives 23400.
    if (time.size() < 19 || std::sscanf(time.c_str() + 11, "%2d:%2d:%2d", &hour, &minute, &second) != 3) return 0;
    // "%2d" also takes a sign, so "-1" would read as a number; the ranges refuse it. The 0
    // returned for bad text is midnight, which alarmScene draws as night.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return 0;
    return hour * 3600 + minute * 60 + second;
}

void fillRectangle(cairo_t* cr, double x, double y, double w, double h, double r, double g, double b) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Draws white letters with a black edge, readable on any background; y is the baseline. The stroke
// keeps the path so that the fill can use it again and cover the inner half of the 3 pixel line.
void osdText(cairo_t* cr, const std::string& text, double x, double y, double size) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

// A doorway seen from above at dusk or by day, a person in it, framed as the camera's detection framed it.
TestPictureFrame alarmScene(const std::string& deviceName, const std::string& channelName, const std::string& type,
                            const std::string& time) {
    // Cairo refuses a stride that does not suit the format, so the stride comes from Cairo and the
    // buffer is sized by it.
    TestPictureFrame frame{kWidth, kHeight, cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, kWidth), {}};
    frame.pixels.resize(size_t(frame.stride) * kHeight);
    // The surface draws straight into frame.pixels without owning it, so the vector must not be
    // resized while the surface lives. The context is declared later and therefore goes first.
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create_for_data(frame.pixels.data(), CAIRO_FORMAT_ARGB32, kWidth, kHeight, frame.stride),
        cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    const int hour = pictureSecondOfDay(time) / 3600;
    // Whole hours decide: 18:59:59 is still day, 19:00:00 and 05:59:59 are night.
    const bool night = hour < 6 || hour >= 19;

    // Sky, a house wall with its door and window, the path and the lawn.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 150);
    cairo_pattern_add_color_stop_rgb(sky, 0, night ? 0.05 : 0.45, night ? 0.07 : 0.65, night ? 0.15 : 0.9);
    cairo_pattern_add_color_stop_rgb(sky, 1, night ? 0.15 : 0.75, night ? 0.17 : 0.85, night ? 0.25 : 0.95);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this gives back just the one from its
    // creation.
    cairo_pattern_destroy(sky);
    // Darkens what daylight lights: the wall's red falls from 0.80 to 0.36 at night. Later shapes
    // cover earlier ones, so the order of drawing matters.
    const double shade = night ? 0.45 : 1.0;
    fillRectangle(cr, 0, 150, kWidth, 210, 0.30 * shade, 0.55 * shade, 0.25 * shade);
    fillRectangle(cr, 60, 60, 380, 200, 0.80 * shade, 0.72 * shade, 0.60 * shade);
    cairo_set_source_rgb(cr, 0.45 * shade, 0.20 * shade, 0.15 * shade);
    cairo_move_to(cr, 40, 60);
    cairo_line_to(cr, 250, 10);
    cairo_line_to(cr, 460, 60);
    cairo_close_path(cr);
    cairo_fill(cr);
    fillRectangle(cr, 210, 140, 70, 120, 0.35 * shade, 0.22 * shade, 0.12 * shade);
    // The window is left out of the shading, since at night it is lit from inside.
    fillRectangle(cr, 320, 110, 80, 60, night ? 0.95 : 0.55, night ? 0.85 : 0.70, night ? 0.45 : 0.85);
    cairo_set_source_rgb(cr, 0.62 * shade, 0.60 * shade, 0.56 * shade);
    cairo_move_to(cr, 210, 260);
    cairo_line_to(cr, 280, 260);
    cairo_line_to(cr, 360, kHeight);
    cairo_line_to(cr, 150, kHeight);
    cairo_close_path(cr);
    cairo_fill(cr);

    // The person on the path: head, body, legs.
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.20);
    cairo_arc(cr, 262, 205, 13, 0, 2 * 3.14159265);
    cairo_fill(cr);
    cairo_move_to(cr, 244, 222);
    cairo_line_to(cr, 280, 222);
    cairo_line_to(cr, 286, 285);
    cairo_line_to(cr, 238, 285);
    cairo_close_path(cr);
    cairo_fill(cr);
    fillRectangle(cr, 243, 285, 14, 50, 0.10, 0.10, 0.30);
    fillRectangle(cr, 265, 285, 14, 50, 0.10, 0.10, 0.30);

    // The detection frame and what the camera writes over its picture.
    cairo_set_source_rgb(cr, 0.95, 0.10, 0.10);
    cairo_set_line_width(cr, 4);
    // Spans x 226 to 298 and y 184 to 342, around a person who reaches from 238 to 286 and from
    // 192 to 335. Move the two together.
    cairo_rectangle(cr, 226, 184, 72, 158);
    cairo_stroke(cr);
    osdText(cr, time, 12, 28, 20);
    osdText(cr, type, 232, 178, 14);
    osdText(cr, deviceName + " - " + channelName, 12, kHeight - 14, 18);
    // Pending drawing must reach frame.pixels before jpegOf reads them directly.
    cairo_surface_flush(surface.get());
    return frame;
}

// The part between prefix and suffix, which must not be empty: "picture-a1.jpg" gives "a1",
// "picture-.jpg" nothing. The length test also keeps the two from overlapping.
std::optional<std::string> between(const std::string& name, const std::string& prefix, const std::string& suffix) {
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    return name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
}

}  // namespace

std::optional<std::string> devicePicture(Store& store, const std::string& name) {
    DeviceServiceStore tables(store);
    if (const auto rest = between(name, "snapshot-", ".jpg")) {
        // The last dash splits the name, so a serial may hold dashes itself: "AB-12-3" is serial
        // "AB-12", channel 3.
        const size_t dash = rest->rfind('-');
        // At most two digits may follow the dash, so std::stoi below can neither fail nor
        // overflow, and the channel is not negative.
        if (dash == std::string::npos || dash == 0 || dash + 1 == rest->size() ||
            rest->find_first_not_of("0123456789", dash + 1) != std::string::npos || rest->size() - dash > 3)
            return std::nullopt;
        const std::string serial = rest->substr(0, dash);
        const int channel = std::stoi(rest->substr(dash + 1));
        const auto device = tables.device(serial);
        if (!device || channel >= device->channels) return std::nullopt;
        return jpegOf(drawTestPicture({tables.channel(serial, channel).name, serial, secondOfDayNow(), 0}, kWidth, kHeight));
    }
    if (const auto uuid = between(name, "picture-", ".jpg")) {
        const auto rows = store.query("SELECT serial, channel, type, alarm_time FROM alarm_messages WHERE uuid = ?", {*uuid});
        if (rows.empty()) return std::nullopt;
        const std::string serial = Store::text(rows[0], 0);
        const auto device = tables.device(serial);
        const int channel = int(Store::integer(rows[0], 1));
        // An alarm whose device is no longer in the store still gets its picture, with the serial
        // in place of the name.
        return jpegOf(alarmScene(device ? device->name : serial, tables.channel(serial, channel).name,
                                 Store::text(rows[0], 2), Store::text(rows[0], 3)));
    }
    return std::nullopt;
}

std::string timedSnapshotPicture(Store& store, const std::string& serial, int channel, int64_t moment) {
    DeviceServiceStore tables(store);
    return jpegOf(drawRecordingPicture(tables.channel(serial, channel).name, serial, {moment, 0}, kWidth, kHeight));
}

}  // namespace LocalCloud
