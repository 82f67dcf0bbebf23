/*
 * Draws a test picture from its content alone, with Cairo painting straight into the returned
 * frame's pixels. Layers go from back to front: colour bands, a dark horizon, a moving white bar,
 * then the texts. Only the bands and the horizon follow the shift; the bar's place depends on the
 * frame index and the width.
 */
#include "TestPicture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace LocalCloud {

namespace {

struct Colour {
    double red, green, blue;
};

// Wide flat bands survive the encoder, so a decoded frame can be compared with its source.
constexpr Colour kBands[] = {
    {0.75, 0.75, 0.75}, {0.75, 0.75, 0.0}, {0.0, 0.75, 0.75}, {0.0, 0.75, 0.0},
    {0.75, 0.0, 0.75},  {0.75, 0.0, 0.0},  {0.0, 0.0, 0.75},
};

// Together with the smallest side of 16, the minimum of 4 still leaves the bar 12 pixels to
// travel.
int barWidth(int width)
{
    return std::max(4, width / 16);
}

// Here y is the baseline, so the dark box starts one font size above it and reaches 0.3 below for
// descenders. The font size must be set before measuring, or the box would fit the previous text's
// size.
void showText(cairo_t* cr, const std::string& text, double x, double y, double size)
{
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_rectangle(cr, x - 4, y - size, extents.x_advance + 8, size * 1.3);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

}  // namespace

// At a width of 640 the bar is 40 wide, travels 600 and moves 6 a frame; frame 101 gives 606 % 601
// = 5, so it starts again from the left without leaving the picture.
int testPictureBarX(uint64_t frameIndex, int width)
{
    int travel = width - barWidth(width);
    int step = std::max(1, width / 100);
    return static_cast<int>((frameIndex * static_cast<uint64_t>(step)) % static_cast<uint64_t>(travel + 1));
}

TestPictureFrame drawTestPicture(const TestPictureContent& content, int width, int height)
{
    if (width < 16 || height < 16 || width > kTestPictureMaxSide || height > kTestPictureMaxSide)
        throw std::invalid_argument("test picture size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is outside 16 to " + std::to_string(kTestPictureMaxSide));
    if (content.secondOfDay < 0 || content.secondOfDay >= 86400)
        throw std::invalid_argument("test picture time of day is outside the day");

    TestPictureFrame frame;
    frame.width = width;
    frame.height = height;
    // Cairo sets the bytes per row, so code that walks the pixels must step by the stride.
    frame.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    frame.pixels.assign(static_cast<size_t>(frame.stride) * height, 0);
    // The surface draws into the frame's own buffer, which must not be resized while the surface
    // is in use.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_for_data(frame.pixels.data(), CAIRO_FORMAT_ARGB32, width, height, frame.stride),
        cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();

    constexpr int bandCount = sizeof(kBands) / sizeof(kBands[0]);
    // The remainder keeps the sign in C++, so the width is added: at 640, a shift of -20 becomes
    // 620 and one of 700 becomes 60.
    const int shift = ((content.shiftX % width) + width) % width;
    for (int band = 0; band < bandCount; ++band) {
        int left = width * band / bandCount;
        int right = width * (band + 1) / bandCount;
        cairo_set_source_rgb(cr, kBands[band].red, kBands[band].green, kBands[band].blue);
        // Shifted with wrap-around, so the picture stays covered.
        for (int copy : {shift - width, shift}) {
            // At width 640 and shift 60 the last band, 548 to 640, is drawn from 608 and cut at
            // the edge; its copy from -32 fills the left 60 pixels.
            cairo_rectangle(cr, left + copy, 0, right - left, height);
            cairo_fill(cr);
        }
    }
    // The horizon does not wrap: it stops at the edges and stays wholly visible. At height 360 a
    // shift of 176 would put it at 356, but it is held at 349.
    const int horizon = std::clamp(height / 2 + content.shiftY, 0, height - std::max(2, height / 32));
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_rectangle(cr, 0, horizon, width, std::max(2, height / 32));
    cairo_fill(cr);

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, testPictureBarX(content.frameIndex, width), height * 3 / 4, barWidth(width), height / 8);
    cairo_fill(cr);

    // Fixed font options so the glyphs do not follow the desktop's settings.
    std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
        cairo_font_options_create(), cairo_font_options_destroy);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options.get());
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);

    char time[16];
    int second = content.secondOfDay;
    std::snprintf(time, sizeof(time), "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    double size = std::max(8.0, height / 12.0);
    double margin = size * 0.6;
    // Drawn last so the texts stay readable over the bands and bar. At height 360 the size is 30
    // and the margin 18, which puts the baselines at 48, 96 and, for the larger time, 195.
    showText(cr, content.channelName, margin, margin + size, size);
    showText(cr, content.serial, margin, margin + size * 2.6, size);
    showText(cr, time, margin, height / 2.0 + size / 2, size * 1.4);

    // Completes any pending drawing before the pixels are read directly.
    cairo_surface_flush(surface.get());
    return frame;
}

}  // namespace LocalCloud
