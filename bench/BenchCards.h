#pragma once
// The screen the view-layer benchmarks draw, and its bare drawing: what a hand-written Cairo and Pango
// program would do for the same primitives, keeping what it can between frames (its Pango layouts,
// the blurred shadow masks, the picture) and drawing every primitive again each frame.
//
// The screen: 375 x 667 points at scale 2, 25 cards of 8 parts (200): a card with rounded corners, a
// border and a shadow; a picture with rounded corners; a Chinese title and a subtitle; a badge with a
// number; a separator line; a status dot. Shared by bench_layer_render (layers) and bench_view_render
// (views); header-only, each benchmark program is one source file.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"

namespace BenchCards {

constexpr CGFloat kWidth = 375, kHeight = 667, kScale = 2;
constexpr int kColumns = 2, kRows = 13, kCards = 25;

const char* const kTitles[] = {"客厅摄像机", "前门", "车库 NVR", "后院", "办公室", "仓库通道", "二楼走廊", "店铺收银台"};

struct Card {
    CGRect frame;
    std::string title, subtitle;
    int badge;
};

inline std::vector<Card> cards() {
    std::vector<Card> list;
    const CGFloat w = (kWidth - 12 * 3) / kColumns, h = (kHeight - 12) / kRows - 8;
    for (int i = 0; i < kCards; ++i) {
        CGRect frame = CGRectMake(12 + (i % kColumns) * (w + 12), 10 + (i / kColumns) * (h + 8), w, h);
        list.push_back({frame, std::string(kTitles[i % 8]) + " " + std::to_string(i + 1), "在线 · 1080P", i % 9 + 1});
    }
    return list;
}

// The picture every card shows (a 60 x 60 pixel gradient).
inline cairo_surface_t* picture() {
    static cairo_surface_t* surface = [] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 60);
        cairo_t* cr = cairo_create(s);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 60, 60);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.2, 0.5, 0.9);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.4, 0.2);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_destroy(cr);
        return s;
    }();
    return surface;
}

// Geometry shared by both drawings, in card coordinates.
inline CGRect iconRect(const Card& c) { return CGRectMake(8, (c.frame.size.height - 30) / 2, 30, 30); }
inline CGRect titleRect(const Card& c) { return CGRectMake(44, 5, c.frame.size.width - 72, 18); }
inline CGRect subtitleRect(const Card& c) { return CGRectMake(44, 24, c.frame.size.width - 72, 14); }
inline CGRect badgeRect(const Card& c) { return CGRectMake(c.frame.size.width - 24, 6, 16, 16); }
inline CGRect separatorRect(const Card& c) { return CGRectMake(44, c.frame.size.height - 1, c.frame.size.width - 52, 0.5); }
inline CGRect dotRect(const Card& c) { return CGRectMake(c.frame.size.width - 20, c.frame.size.height - 14, 8, 8); }

// The bare drawing.

inline void roundedRect(cairo_t* cr, CGRect r, CGFloat radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, CGRectGetMaxX(r) - radius, r.origin.y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, CGRectGetMaxX(r) - radius, CGRectGetMaxY(r) - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.origin.x + radius, CGRectGetMaxY(r) - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.origin.x + radius, r.origin.y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

inline void blur(cairo_surface_t* surface, int radius) {
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> line(size_t(std::max(w, h)));
    int window = 2 * radius + 1;
    auto run = [&](uint8_t* start, int count, int step) {
        for (int i = 0; i < count; ++i) line[size_t(i)] = start[i * step];
        int sum = 0;
        for (int i = 0; i <= radius && i < count; ++i) sum += line[size_t(i)];
        for (int i = 0; i < count; ++i) {
            start[i * step] = uint8_t(sum / window);
            int out = i - radius, in = i + radius + 1;
            sum += (in < count ? line[size_t(in)] : 0) - (out >= 0 ? line[size_t(out)] : 0);
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) run(data + y * stride, w, 1);
        for (int x = 0; x < w; ++x) run(data + x, h, stride);
    }
    cairo_surface_mark_dirty(surface);
}

// A colour given as 0xRRGGBB.
inline void setRGB(cairo_t* cr, unsigned hex) {
    cairo_set_source_rgb(cr, ((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0);
}

// A laid-out text at x, centred down a line of `height` from y, in `colour`.
inline void show(cairo_t* cr, PangoLayout* layout, CGFloat x, CGFloat y, CGFloat height, unsigned colour) {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    setRGB(cr, colour);
    cairo_move_to(cr, x, y + (height - h) / 2);
    pango_cairo_show_layout(cr, layout);
}

inline PangoLayout* layout(cairo_t* cr, const std::string& s, CGFloat size, CGFloat width, bool centred) {
    PangoLayout* l = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans, WenQuanYi Micro Hei");
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(l, font);
    pango_font_description_free(font);
    pango_layout_set_text(l, s.c_str(), int(s.size()));
    pango_layout_set_width(l, int(width * PANGO_SCALE));
    pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
    if (centred) pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
    return l;
}

struct BareCard {
    Card card;
    PangoLayout *title = nullptr, *subtitle = nullptr, *badge = nullptr;
    cairo_surface_t* shadow = nullptr;
    int pad = 0;
};

struct Bare {
    cairo_surface_t* target = nullptr;
    std::vector<BareCard> cards;
};

// What a hand-written program prepares once: layouts and blurred shadow masks.
inline Bare prepareBare() {
    Bare bare;
    bare.target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
    cairo_t* cr = cairo_create(bare.target);
    cairo_scale(cr, kScale, kScale);
    for (const Card& c : cards()) {
        BareCard b{c};
        b.title = layout(cr, c.title, 14, titleRect(c).size.width, false);
        b.subtitle = layout(cr, c.subtitle, 11, subtitleRect(c).size.width, false);
        b.badge = layout(cr, std::to_string(c.badge), 10, 16, true);
        int radius = 2;  // sigma 2 points = 4 pixels
        b.pad = 3 * radius + 2;
        b.shadow = cairo_image_surface_create(CAIRO_FORMAT_A8, int(c.frame.size.width * kScale) + 2 * b.pad,
                                              int(c.frame.size.height * kScale) + 2 * b.pad);
        cairo_t* s = cairo_create(b.shadow);
        cairo_translate(s, b.pad, b.pad);
        cairo_scale(s, kScale, kScale);
        roundedRect(s, CGRectMake(0, 0, c.frame.size.width, c.frame.size.height), 10);
        cairo_fill(s);
        cairo_destroy(s);
        blur(b.shadow, 4);
        bare.cards.push_back(b);
    }
    cairo_destroy(cr);
    return bare;
}

inline void drawBare(Bare& bare) {
    cairo_t* cr = cairo_create(bare.target);
    cairo_scale(cr, kScale, kScale);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    cairo_paint(cr);
    for (BareCard& b : bare.cards) {
        const Card& c = b.card;
        cairo_save(cr);
        cairo_translate(cr, c.frame.origin.x, c.frame.origin.y);
        // Shadow, card, border.
        cairo_save(cr);
        cairo_translate(cr, -b.pad / kScale, 2 - b.pad / kScale);
        cairo_scale(cr, 1 / kScale, 1 / kScale);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
        cairo_mask_surface(cr, b.shadow, 0, 0);
        cairo_restore(cr);
        CGRect bounds = CGRectMake(0, 0, c.frame.size.width, c.frame.size.height);
        roundedRect(cr, bounds, 10);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        roundedRect(cr, bounds, 10);
        roundedRect(cr, CGRectInset(bounds, 1, 1), 9);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Picture with rounded corners.
        CGRect icon = iconRect(c);
        cairo_save(cr);
        roundedRect(cr, icon, 6);
        cairo_clip(cr);
        cairo_translate(cr, icon.origin.x, icon.origin.y);
        cairo_scale(cr, icon.size.width / 60, icon.size.height / 60);
        cairo_set_source_surface(cr, picture(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        // Texts.
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, titleRect(c).origin.x, titleRect(c).origin.y);
        pango_cairo_show_layout(cr, b.title);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_move_to(cr, subtitleRect(c).origin.x, subtitleRect(c).origin.y);
        pango_cairo_show_layout(cr, b.subtitle);
        // Badge, separator, dot.
        roundedRect(cr, badgeRect(c), 8);
        cairo_set_source_rgb(cr, 0.95, 0.25, 0.2);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, badgeRect(c).origin.x, badgeRect(c).origin.y + 1);
        pango_cairo_show_layout(cr, b.badge);
        CGRect sep = separatorRect(c);
        cairo_rectangle(cr, sep.origin.x, sep.origin.y, sep.size.width, sep.size.height);
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_fill(cr);
        CGRect dot = dotRect(c);
        cairo_arc(cr, CGRectGetMidX(dot), CGRectGetMidY(dot), dot.size.width / 2, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.2, 0.75, 0.3);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(bare.target);
}

inline Bare& steadyBare() {
    static Bare bare = prepareBare();
    return bare;
}

// Probe points of the hit-test benchmarks, and the bare loop over rectangles they are measured against:
// the topmost rectangle holding the point, or frames.size() for none.
inline CGPoint hitProbe(int i) { return {CGFloat((i * 37) % 375), CGFloat((i * 53) % 667)}; }
inline size_t bareHitTest(const std::vector<CGRect>& frames, CGPoint p) {
    for (size_t k = frames.size(); k-- > 0;)
        if (CGRectContainsPoint(frames[k], p)) return k;
    return frames.size();
}

}  // namespace BenchCards
