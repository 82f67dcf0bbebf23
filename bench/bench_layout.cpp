// Laying out a table page by constraints, beside placing the same frames by hand.
//
// The page: 50 rows of 60 points placed by their frames (as a table places its cells), each with an
// icon, a title and a detail of natural sizes and a separator, placed by 13 constraints. Pairs:
// TablePage (every row laid out again, as after a rotation), OneRowChanged (one row's title changes its
// natural size) and Chain150 (150 views in one system: 50 stacked rows of two labels each, placed by
// constraints to the page). The page keeps its system between passes, so Chain150 (laid out again with
// nothing changed) and Chain150OneConstant (one row's top constant changed) are set beside Bare_Chain150*:
// the first build and solve of the same page, the cost each pass had when systems were built afresh
// (then about 28 ms in Release on a quiet machine; 80 to 86 ms on a loaded one, where this first build and
// solve of a kept system takes about 4 ms).
// TablePageRender builds the page in a window of labels and coloured views,
// lays it out by constraints and renders the window, beside a bare program drawing the visible rows'
// primitives (icon square, title, detail, separator) with Cairo and Pango into a surface of the same size.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "BenchGoal.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

namespace {

class Natural : public UIView {
public:
    CGSize size{80, 17};
    CGSize intrinsicContentSize() const override { return size; }
};

UIView::Ptr constrained(const UIView::Ptr& parent, bool natural) {
    UIView::Ptr view = natural ? UIView::Ptr(NSNew<Natural>()) : UIView::viewWithFrame(CGRectZero);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(view);
    return view;
}

// The 13 constraints of a page row: icon, title and detail of natural sizes, separator.
void constrainRow(const UIView::Ptr& row, const UIView::Ptr& icon, const UIView::Ptr& title, const UIView::Ptr& detail,
                  const UIView::Ptr& line) {
    NSLayoutConstraint::activateConstraints(
        {icon->leadingAnchor().constraintEqualToAnchor(row->leadingAnchor(), 15),
         icon->centerYAnchor().constraintEqualToAnchor(row->centerYAnchor()),
         icon->widthAnchor().constraintEqualToConstant(30),
         icon->heightAnchor().constraintEqualToAnchor(icon->widthAnchor()),
         title->leadingAnchor().constraintEqualToAnchor(icon->trailingAnchor(), 10),
         title->topAnchor().constraintEqualToAnchor(row->topAnchor(), 8),
         title->trailingAnchor().constraintLessThanOrEqualToAnchor(detail->leadingAnchor(), -8),
         detail->trailingAnchor().constraintEqualToAnchor(row->trailingAnchor(), -15),
         detail->centerYAnchor().constraintEqualToAnchor(row->centerYAnchor()),
         line->leadingAnchor().constraintEqualToAnchor(row->leadingAnchor(), 15),
         line->trailingAnchor().constraintEqualToAnchor(row->trailingAnchor()),
         line->bottomAnchor().constraintEqualToAnchor(row->bottomAnchor()),
         line->heightAnchor().constraintEqualToConstant(0.5)});
}

struct Page {
    UIView::Ptr page;
    std::vector<UIView::Ptr> rows;
    std::vector<std::shared_ptr<Natural>> titles;
};

Page makePage() {
    Page p;
    p.page = UIView::viewWithFrame(CGRectMake(0, 0, 375, 50 * 60));
    for (int i = 0; i < 50; ++i) {
        auto row = UIView::viewWithFrame(CGRectMake(0, i * 60, 375, 60));
        p.page->addSubview(row);
        auto icon = constrained(row, false), title = constrained(row, true), detail = constrained(row, true);
        auto line = constrained(row, false);
        constrainRow(row, icon, title, detail, line);
        p.rows.push_back(row);
        p.titles.push_back(std::static_pointer_cast<Natural>(title));
    }
    p.page->layoutIfNeeded();
    return p;
}

// The frames the constraints give, computed by hand.
void placeByHand(const std::vector<UIView::Ptr>& rows) {
    for (auto& row : rows) {
        auto& views = row->subviews();
        views[0]->setFrame(CGRectMake(15, 15, 30, 30));
        views[1]->setFrame(CGRectMake(55, 8, 80, 17));
        views[2]->setFrame(CGRectMake(280, 21.5, 80, 17));
        views[3]->setFrame(CGRectMake(15, 59.5, 360, 0.5));
    }
}

void Bare_TablePage(benchmark::State& state) {
    Page p = makePage();
    for (auto _ : state) placeByHand(p.rows);
}
BENCHMARK(Bare_TablePage);

void Ours_TablePage(benchmark::State& state) {
    Page p = makePage();
    for (auto _ : state) {
        for (auto& row : p.rows) row->setNeedsLayout();
        p.page->layoutIfNeeded();
    }
}
BENCHMARK(Ours_TablePage);

void Bare_OneRowChanged(benchmark::State& state) {
    Page p = makePage();
    std::vector<UIView::Ptr> one{p.rows[10]};
    for (auto _ : state) placeByHand(one);
}
BENCHMARK(Bare_OneRowChanged);

void Ours_OneRowChanged(benchmark::State& state) {
    Page p = makePage();
    bool wide = false;
    for (auto _ : state) {
        p.titles[10]->size = {wide ? 120.0 : 80.0, 17};
        wide = !wide;
        p.titles[10]->invalidateIntrinsicContentSize();
        p.page->layoutIfNeeded();
    }
}
BENCHMARK(Ours_OneRowChanged);

struct Chain {
    UIView::Ptr page;
    std::vector<std::shared_ptr<NSLayoutConstraint>> tops;  // each row's top to the one above
};

Chain makeChain() {
    Chain chain;
    chain.page = UIView::viewWithFrame(CGRectMake(0, 0, 375, 3000));
    UIView::Ptr previous;
    for (int i = 0; i < 50; ++i) {
        auto& page = chain.page;
        auto row = constrained(page, false), title = constrained(row, true), detail = constrained(row, true);
        auto top = previous ? row->topAnchor().constraintEqualToAnchor(previous->bottomAnchor())
                            : row->topAnchor().constraintEqualToAnchor(page->topAnchor());
        NSLayoutConstraint::activateConstraints(
            {row->leadingAnchor().constraintEqualToAnchor(page->leadingAnchor()),
             row->trailingAnchor().constraintEqualToAnchor(page->trailingAnchor()), top,
             title->topAnchor().constraintEqualToAnchor(row->topAnchor(), 8),
             title->leadingAnchor().constraintEqualToAnchor(row->leadingAnchor(), 15),
             detail->topAnchor().constraintEqualToAnchor(title->bottomAnchor(), 4),
             detail->leadingAnchor().constraintEqualToAnchor(title->leadingAnchor()),
             detail->bottomAnchor().constraintEqualToAnchor(row->bottomAnchor(), -8)});
        chain.tops.push_back(top);
        previous = row;
    }
    return chain;
}

// The first layout of a page just built: its system built and solved from nothing.
void firstChainLayout(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Chain chain = makeChain();
        state.ResumeTiming();
        chain.page->layoutIfNeeded();
        state.PauseTiming();
        chain = {};
        state.ResumeTiming();
    }
}
const auto* const kFirstChain = benchmark::RegisterBenchmark("Bare_Chain150", firstChainLayout);
const auto* const kFirstChainForConstant = benchmark::RegisterBenchmark("Bare_Chain150OneConstant", firstChainLayout);

void Ours_Chain150(benchmark::State& state) {
    Chain chain = makeChain();
    chain.page->layoutIfNeeded();
    for (auto _ : state) {
        chain.page->setNeedsLayout();
        chain.page->layoutIfNeeded();
    }
}
BENCHMARK(Ours_Chain150);

void Ours_Chain150OneConstant(benchmark::State& state) {
    Chain chain = makeChain();
    chain.page->layoutIfNeeded();
    bool apart = false;
    for (auto _ : state) {
        chain.tops[25]->setConstant(apart ? 0 : 10);
        apart = !apart;
        chain.page->layoutIfNeeded();
    }
}
BENCHMARK(Ours_Chain150OneConstant);

// --- A rendered page ------------------------------------------------------------------------------

constexpr CGFloat kWidth = 375, kHeight = 667, kScale = 2, kRowHeight = 60;
constexpr int kRows = 50;

std::string pageTitle(int row) { return "客厅摄像机 " + std::to_string(row + 1); }
std::string pageDetail(int row) { return row % 2 ? "Online" : "Offline"; }

UIView::Ptr renderedPage() {
    auto page = UIView::viewWithFrame(CGRectMake(0, 0, kWidth, kRows * kRowHeight));
    page->setBackgroundColor(UIColor::whiteColor());
    for (int i = 0; i < kRows; ++i) {
        auto row = UIView::viewWithFrame(CGRectMake(0, i * kRowHeight, kWidth, kRowHeight));
        page->addSubview(row);
        auto icon = constrained(row, false), line = constrained(row, false);
        icon->setBackgroundColor(UIColor::blueColor());
        line->setBackgroundColor(UIColor::lightGrayColor());
        auto title = UILabel::labelWithFrame(CGRectZero), detail = UILabel::labelWithFrame(CGRectZero);
        title->setFont(UIFont::systemFontOfSize(17));
        title->setText(pageTitle(i));
        detail->setFont(UIFont::systemFontOfSize(15));
        detail->setTextColor(UIColor::grayColor());
        detail->setText(pageDetail(i));
        for (auto& label : {title, detail}) {
            label->setTranslatesAutoresizingMaskIntoConstraints(false);
            row->addSubview(label);
        }
        constrainRow(row, icon, title, detail, line);
    }
    return page;
}

// Each frame builds the page, so its labels are drawn anew, as the bare program draws every text.
void Ours_TablePageRender(benchmark::State& state) {
    auto window = UIWindow::windowWithScreenBounds();
    window->makeKeyAndVisible();
    window->render();
    for (auto _ : state) {
        auto page = renderedPage();
        window->addSubview(page);
        page->layoutIfNeeded();
        window->render();
        page->removeFromSuperview();
    }
    window->setHidden(true);
    NSRunLoop::mainRunLoop()->runUntilIdle();
}
BENCHMARK(Ours_TablePageRender)->Unit(benchmark::kMicrosecond);

PangoLayout* bareLayout(cairo_t* cr, CGFloat size) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans, WenQuanYi Micro Hei");
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    return layout;
}

void Bare_TablePageRender(benchmark::State& state) {
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, kScale, kScale);
    PangoLayout* titleLayout = bareLayout(cr, 17);
    PangoLayout* detailLayout = bareLayout(cr, 15);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int row = 0; row * kRowHeight < kHeight; ++row) {
            CGFloat y = row * kRowHeight;
            cairo_set_source_rgb(cr, 0, 0, 1);
            cairo_rectangle(cr, 15, y + 15, 30, 30);
            cairo_fill(cr);
            std::string title = pageTitle(row), detail = pageDetail(row);
            pango_layout_set_text(titleLayout, title.c_str(), int(title.size()));
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, 55, y + 8);
            pango_cairo_show_layout(cr, titleLayout);
            pango_layout_set_text(detailLayout, detail.c_str(), int(detail.size()));
            int width = 0, height = 0;
            pango_layout_get_pixel_size(detailLayout, &width, &height);
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_move_to(cr, kWidth - 15 - width, y + std::round((kRowHeight - height) / 2));
            pango_cairo_show_layout(cr, detailLayout);
            cairo_set_source_rgb(cr, 0.67, 0.67, 0.67);
            cairo_rectangle(cr, 15, y + kRowHeight - 0.5, kWidth - 15, 0.5);
            cairo_fill(cr);
        }
        cairo_surface_flush(target);
    }
    g_object_unref(detailLayout);
    g_object_unref(titleLayout);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
BENCHMARK(Bare_TablePageRender)->Unit(benchmark::kMicrosecond);

}  // namespace

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(Chain150, 0.05);
NIMBRAVA_BENCH_GOAL(Chain150OneConstant, 0.1);
NIMBRAVA_BENCH_GOAL(TablePageRender, 3.0);
