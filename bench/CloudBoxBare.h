/*
 * Draws the cloud-storage box straight into an image surface, as the yardstick for the view
 * version. Painter's constructor loads the pictures and makes the fonts, layout and ICU objects,
 * so drawBox repeats only the drawing, the text layout and the date work. Check `ready` before
 * drawing, because the painting code uses the pictures and formatters without testing them.
 * drawBox returns its bottom edge, which can serve as the top of a next box, and finish comes
 * last. Context, layout and calendar are shared by the calls, so each step restores or overwrites
 * what it changes.
 */
#pragma once
// The bare side of the cloud-storage benchmarks: the service box (its picture, icon, ribbon, badge and the texts
// of the package in effect, the end date from ICU), the waiting cards (a rounded clip, the left-to-right gold
// gradient, title, start date parsed and written with ICU, badge and open button) and the expand chevron, drawn
// whole with Cairo and Pango on a surface of the points given at scale 2, with one Pango layout, fonts and ICU
// formatters made once. Header-only, each benchmark program is one source file.

#include <cairo.h>
#include <pango/pangocairo.h>
#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/UIImage.h"

namespace CloudBoxBare {

constexpr double kScale = 2;

// An image of the bundle as a Cairo surface of its pixels.
struct Picture {
    // Cairo does not copy this memory, so it has to live as long as the surface; the destructor
    // body releases the surface before this member goes.
    NSData bytes;
    cairo_surface_t* surface = nullptr;
    double width = 0, height = 0;  // pixels

    // A missing image or one not stored as ARGB leaves the surface null and the size 0, which
    // Painter turns into `ready` being false.
    explicit Picture(const std::string& name) {
        auto image = UIImage::imageNamed(name);
        if (!image || image->CGImage()->storage() != CGImage::Storage::ARGB) return;
        const auto& cg = image->CGImage();
        bytes = cg->copyBytes();
        // Cairo wants a writable pointer, but the surface serves only as a source here, so the
        // pixels are not written.
        surface = cairo_image_surface_create_for_data(const_cast<unsigned char*>(bytes.bytes()), CAIRO_FORMAT_ARGB32,
                                                      int(cg->width()), int(cg->height()), int(cg->bytesPerRow()));
        width = double(cg->width());
        height = double(cg->height());
    }
    ~Picture() {
        if (surface) cairo_surface_destroy(surface);
    }
    // A copy would destroy the same surface a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Needs a loaded picture, since it divides by the pixel size. A picture 40 pixels wide painted
    // 20 points wide is scaled by 0.5, which the context's scale of 2 brings back to one pixel for
    // one.
    void paint(cairo_t* cr, double x, double y, double w, double h) const {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, w / width, h / height);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
};

class Painter {
public:
    Painter(double width, double height)
        : width(width), box("cloud_s_service_box"), icon("cloud_s_device_icon"), ribbon("cloud_s_service_state1"),
          chevron("expan_down_icon") {
        target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * kScale), int(height * kScale));
        cr = cairo_create(target);
        // From here on coordinates are points; the layout is created after this so that it picks
        // up the scale.
        cairo_scale(cr, kScale, kScale);
        layout = pango_cairo_create_layout(cr);
        // The order fixes the indexes used below: regular[2] is 13 and bold[0] is 16.
        for (double size : {11.0, 12.0, 13.0, 14.0}) regular.push_back(font(size, false));
        for (double size : {16.0, 21.0}) bold.push_back(font(size, true));
        // ICU calls return at once when handed a failed status, so one check after the three
        // creations is enough.
        UErrorCode status = U_ZERO_ERROR;
        parser = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("yyyy-MM-dd HH:mm:ss"), icu::Locale("en_US"), status);
        writer = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("yyyy-MM-dd"), icu::Locale("en_US"), status);
        // The calendar adopts the time zone object, so it is not deleted here.
        calendar.reset(icu::Calendar::createInstance(icu::TimeZone::createDefault(), status));
        ready = U_SUCCESS(status) && box.surface && icon.surface && ribbon.surface && chevron.surface;
    }
    ~Painter() {
        for (auto* d : regular) pango_font_description_free(d);
        for (auto* d : bold) pango_font_description_free(d);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(target);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The caller owns the result. An absolute size ignores the font resolution: 13 becomes 13 x
    // 1024 Pango units, which are 13 points of this context.
    static PangoFontDescription* font(double size, bool isBold) {
        PangoFontDescription* d = pango_font_description_from_string("Noto Sans, WenQuanYi Micro Hei");
        pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
        if (isBold) pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
        return d;
    }

    // y is the top of the text, not its baseline. Font and string are replaced on each call, but
    // attributes set on the layout stay until cleared.
    void text(const std::string& s, PangoFontDescription* f, double x, double y, const double rgb[3]) {
        pango_layout_set_font_description(layout, f);
        pango_layout_set_text(layout, s.c_str(), int(s.size()));
        cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    }

    // The new sub-path keeps a line from being drawn from the previous current point; Cairo joins
    // the four arcs with the straight sides.
    void roundedRect(double x, double y, double w, double h, double radius) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
        cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
        cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }

    // Paints everything inside the current clip, so the caller clips first. Before the first stop
    // the colour is flat: on a 343 point card the blend starts about 103 points in.
    void goldGradient(double x, double w) {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(x, 0, x + w, 0);
        cairo_pattern_add_color_stop_rgb(gradient, 0.3, 244 / 255.0, 221 / 255.0, 179 / 255.0);
        cairo_pattern_add_color_stop_rgb(gradient, 1.0, 234 / 255.0, 186 / 255.0, 110 / 255.0);
        cairo_set_source(cr, gradient);
        cairo_paint(cr);
        cairo_pattern_destroy(gradient);
    }

    // A radius of 9 on a height of 18 makes half-round ends. The alpha applies to the fill alone;
    // the text stays opaque.
    void badge(const std::string& s, double x, double y, const double fill[3], double alpha) {
        roundedRect(x, y, 46, 18, 9);
        cairo_set_source_rgba(cr, fill[0], fill[1], fill[2], alpha);
        cairo_fill(cr);
        text(s, regular[1], x + 8, y + 1, kWhite);
    }

    // "yyyy-MM-dd HH:mm:ss" plus the days, written "yyyy-MM-dd"; empty when it does not parse.
    std::string dayText(const std::string& time, int days) {
        // A fresh status for each call, so one bad date does not spoil the next.
        UErrorCode status = U_ZERO_ERROR;
        const UDate date = parser->parse(icu::UnicodeString::fromUTF8(time), status);
        if (U_FAILURE(status)) return {};
        calendar->setTime(date, status);
        // The calendar carries into the next month: 15 January plus 30 days is 14 February.
        if (days) calendar->add(UCAL_DATE, days, status);
        icu::UnicodeString out;
        writer->format(calendar->getTime(status), out);
        std::string utf8;
        out.toUTF8String(utf8);
        return utf8;
    }

    // The box from `top` (its black band, the head A(36) under it, the cards, the footer); answers its bottom.
    double drawBox(double top, const std::string& channel, const std::string& name, const std::string& enableTime,
                   size_t cards, const std::vector<std::string>& names, const std::vector<std::string>& plans) {
        // Two cards give 36 + 160 + 220 + 40 = 456 points.
        const double height = 36 + 160 + cards * 110 + 40;
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, top, width, height);
        cairo_fill(cr);
        cairo_save(cr);
        // Moves the origin below the head for the service box only; the cards after the restore
        // count from `top` again.
        cairo_translate(cr, 0, top + 36);
        box.paint(cr, 17, 0, width - 34, 160);
        icon.paint(cr, 37, 20, 22, 36);
        text(channel, bold[1], 67, 26, kGold);
        badge(NSLocalizedString("cloud_service_on", ""), width - 83, 29, kGold, 0.3);
        text(name, bold[0], 37, 92, kGold);
        text(NSString::stringWithFormat(NSLocalizedString("cloud_service_enddate", ""), dayText(enableTime, 30)),
             regular[2], 37, 122, kGold);
        // The day counts: the used days in medium 18, the rest in 13.
        PangoAttrList* attributes = pango_attr_list_new();
        PangoAttribute* big = pango_attr_size_new_absolute(18 * PANGO_SCALE);
        // Pango counts bytes of the UTF-8 text and leaves the end out, so this spans two bytes.
        big->start_index = 5;
        big->end_index = 7;
        // The list takes ownership of the attribute, so only the list is released below.
        pango_attr_list_insert(attributes, big);
        pango_layout_set_attributes(layout, attributes);
        text(NSString::stringWithFormat(NSLocalizedString("cloud_service_times", ""), 18L, 12L), regular[2],
             width - 175, 120, kGold);
        // The layout is shared, so without this the larger size would carry into the texts drawn
        // next.
        pango_layout_set_attributes(layout, nullptr);
        pango_attr_list_unref(attributes);
        ribbon.paint(cr, 14.8, -0.5, 58, 23);
        text(NSLocalizedString("cloud_service_gift", ""), regular[0], 32, 1, kWhite);
        cairo_restore(cr);
        // Stops at the shorter of `cards` and `names`, while the height still follows `cards`.
        // `plans` is read at the same index and needs an entry for each card drawn.
        for (size_t i = 0; i < cards && i < names.size(); ++i) {
            // With a width of 375 and top 0, the first card is at x 16, y 206 and the second at y
            // 316, leaving 10 points between them.
            const double x = (width - 343) / 2, y = top + 36 + 160 + i * 110 + 10;
            cairo_save(cr);
            roundedRect(x, y, 343, 100, 12);
            // A clip can only shrink, so without the restore at the end of the loop the next card
            // would be cut away.
            cairo_clip(cr);
            goldGradient(x, 343);
            text(names[i], bold[0], x + 19, y + 19, kGold);
            // Zero days only rewrites the date without its time.
            text(NSString::stringWithFormat(NSLocalizedString("cloud_service_startdate", ""), dayText(plans[i], 0)),
                 regular[2], x + 19, y + 62, kGold);
            badge(NSLocalizedString("cloud_service_wait", ""), x + 343 - 65, y + 20, kGold, 0.3);
            badge(NSLocalizedString("cloud_service_open", ""), x + 343 - 65, y + 63, kButton, 1);
            cairo_restore(cr);
        }
        // Centred in the 40 point footer, with 10 points above and below.
        chevron.paint(cr, (width - 20) / 2, top + height - 30, 20, 20);
        return top + height;
    }

    // Cairo may hold back drawing, so flush before the surface's pixels are read directly.
    void finish() {
        cairo_surface_flush(target);
    }

    static constexpr double kGold[3] = {59 / 255.0, 41 / 255.0, 5 / 255.0};
    static constexpr double kWhite[3] = {1, 1, 1};
    static constexpr double kButton[3] = {0x44 / 255.0, 0x31 / 255.0, 0x0B / 255.0};

    double width;
    bool ready = false;
    cairo_surface_t* target = nullptr;
    cairo_t* cr = nullptr;
    PangoLayout* layout = nullptr;
    std::vector<PangoFontDescription*> regular, bold;  // 11, 12, 13, 14; 16, 21
    std::unique_ptr<icu::SimpleDateFormat> parser, writer;
    std::unique_ptr<icu::Calendar> calendar;
    Picture box, icon, ribbon, chevron;
};

}  // namespace CloudBoxBare
