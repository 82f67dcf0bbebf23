// Scrolling a table by one screen a frame, beside drawing the same rows straight with Cairo and Pango.
//
// A frame: the offset moves one screen on (wrapping at the end), the table tiles its rows (reusing the
// cells that left, each of which draws its new title), and the window renders. The bare program draws
// the rows on screen (white rows, a title each, a separator) into a surface of the same size, reusing
// one Pango layout; it draws every row each frame, as our frame must after a whole-screen jump.
//
// Cases: Rows10 and Rows10000 use rows of a fifth of the screen, so both show the same five rows a frame
// and the 10-row table still has a second screen to move to: their costs should match (tiling searches
// the kept row tops, it never walks the rows). Rows10000Short uses the usual 44-point rows (16 a screen).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

#include "BenchGoal.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIWindow.h"

namespace {

constexpr CGFloat kWidth = 375, kHeight = 667, kScale = 2;
constexpr CGFloat kTitleX = 15, kFontSize = 17;

std::string title(NSInteger row) { return "客厅摄像机 " + std::to_string(row + 1) + " · Front door"; }

// --- Ours -----------------------------------------------------------------------------------------

// A title drawn once into its view's store, and again when the cell is reused for another row.
class TitleView : public UIView {
public:
    void setText(std::string text) {
        if (text == _text) return;
        _text = std::move(text);
        setNeedsDisplay();
    }
    void drawRect(CGRect) override {
        static const NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(kFontSize)},
                                             {NSForegroundColorAttributeName, UIColor::blackColor()}};
        NSStringDrawing::drawAtPoint(_text, {0, 0}, attributes);
    }

private:
    std::string _text;
};

class TitleCell : public UITableViewCell {
public:
    void initWithStyle(UITableViewCellStyle style, const std::string& identifier) override {
        UITableViewCell::initWithStyle(style, identifier);
        title = NSAlloc<TitleView>();
        title->initWithFrame(CGRectMake(kTitleX, 0, kWidth - 2 * kTitleX, 24));
        title->setBackgroundColor(UIColor::whiteColor());
        contentView()->addSubview(title);
    }
    void layoutSubviews() override {
        UITableViewCell::layoutSubviews();
        CGRect f = title->frame();
        f.origin.y = std::round((bounds().size.height - f.size.height) / 2);
        if (!(f == title->frame())) title->setFrame(f);
    }
    std::shared_ptr<TitleView> title;
};

class Rows : public UITableViewDataSource {
public:
    explicit Rows(NSInteger count) : count(count) {}
    NSInteger count;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return count; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& t, const NSIndexPath& p) override {
        auto cell = std::static_pointer_cast<TitleCell>(t.dequeueReusableCellWithIdentifier("title", p));
        cell->title->setText(title(p.row));
        return cell;
    }
};

struct Scene {
    UIWindow::Ptr window;
    UITableView::Ptr table;
    std::shared_ptr<Rows> rows;
};

Scene makeScene(NSInteger count, CGFloat rowHeight) {
    Scene s;
    s.window = UIWindow::windowWithScreenBounds();
    s.window->makeKeyAndVisible();
    s.table = UITableView::tableViewWithFrame(CGRectMake(0, 0, kWidth, kHeight), UITableViewStylePlain);
    s.table->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
    s.table->registerClass<TitleCell>("title");
    s.table->setRowHeight(rowHeight);
    s.rows = std::make_shared<Rows>(count);
    s.table->setDataSource(s.rows);
    s.window->addSubview(s.table);
    s.window->render();
    return s;
}

void frame(Scene& s) {
    CGFloat max = s.table->maximumContentOffset().y;
    CGFloat next = s.table->contentOffset().y + kHeight;
    if (next > max + 0.5) next = 0;
    s.table->setContentOffset({0, next});
    s.table->layoutIfNeeded();
    s.window->render();
}

void runOurs(benchmark::State& state, NSInteger count, CGFloat rowHeight) {
    Scene scene = makeScene(count, rowHeight);
    for (auto _ : state) frame(scene);
    scene.window->setHidden(true);
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

// --- Bare -----------------------------------------------------------------------------------------

struct Bare {
    cairo_surface_t* target;
    cairo_t* cr;
    PangoLayout* layout;
    CGFloat offset = 0;
};

Bare makeBare() {
    Bare b;
    b.target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
    b.cr = cairo_create(b.target);
    cairo_scale(b.cr, kScale, kScale);
    b.layout = pango_cairo_create_layout(b.cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans, WenQuanYi Micro Hei");
    pango_font_description_set_absolute_size(font, kFontSize * PANGO_SCALE);
    pango_layout_set_font_description(b.layout, font);
    pango_font_description_free(font);
    return b;
}

void drawBare(Bare& b, NSInteger count, CGFloat rowHeight) {
    CGFloat content = count * rowHeight, max = std::max<CGFloat>(0, content - kHeight);
    b.offset += kHeight;
    if (b.offset > max + 0.5) b.offset = 0;
    cairo_t* cr = b.cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    NSInteger first = NSInteger(b.offset / rowHeight);
    for (NSInteger row = first; row < count && row * rowHeight < b.offset + kHeight; ++row) {
        CGFloat y = row * rowHeight - b.offset;
        std::string text = title(row);
        pango_layout_set_text(b.layout, text.c_str(), int(text.size()));
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, kTitleX, y + std::round((rowHeight - 24) / 2));
        pango_cairo_show_layout(cr, b.layout);
        cairo_set_source_rgb(cr, 0.78, 0.78, 0.8);
        cairo_rectangle(cr, kTitleX, y + rowHeight - 0.5, kWidth - kTitleX, 0.5);
        cairo_fill(cr);
    }
    cairo_surface_flush(b.target);
}

void runBare(benchmark::State& state, NSInteger count, CGFloat rowHeight) {
    Bare b = makeBare();
    for (auto _ : state) drawBare(b, count, rowHeight);
    g_object_unref(b.layout);
    cairo_destroy(b.cr);
    cairo_surface_destroy(b.target);
}

constexpr CGFloat kTallRow = 133.5;  // five rows a screen, whole pixels at scale 2

void Bare_Rows10(benchmark::State& state) { runBare(state, 10, kTallRow); }
void Ours_Rows10(benchmark::State& state) { runOurs(state, 10, kTallRow); }
void Bare_Rows10000(benchmark::State& state) { runBare(state, 10000, kTallRow); }
void Ours_Rows10000(benchmark::State& state) { runOurs(state, 10000, kTallRow); }
void Bare_Rows10000Short(benchmark::State& state) { runBare(state, 10000, 44); }
void Ours_Rows10000Short(benchmark::State& state) { runOurs(state, 10000, 44); }

}  // namespace

BENCHMARK(Bare_Rows10)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_Rows10)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_Rows10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_Rows10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_Rows10000Short)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_Rows10000Short)->Unit(benchmark::kMicrosecond);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(Rows10, 1.5);
NIMBRAVA_BENCH_GOAL(Rows10000, 1.5);
NIMBRAVA_BENCH_GOAL(Rows10000Short, 1.5);
