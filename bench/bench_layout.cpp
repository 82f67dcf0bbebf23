// Laying out a table page by constraints, beside placing the same frames by hand.
//
// The page: 50 rows of 60 points placed by their frames (as a table places its cells), each with an
// icon, a title and a detail of natural sizes and a separator, placed by 13 constraints. Pairs:
// TablePage (every row laid out again, as after a rotation), OneRowChanged (one row's title changes its
// natural size) and Chain150 (150 views in one system: 50 stacked rows of two labels each, placed by
// constraints to the page).

#include <benchmark/benchmark.h>

#include <vector>

#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/UIView.h"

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

void Ours_Chain150(benchmark::State& state) {
    auto page = UIView::viewWithFrame(CGRectMake(0, 0, 375, 3000));
    UIView::Ptr previous;
    for (int i = 0; i < 50; ++i) {
        auto row = constrained(page, false), title = constrained(row, true), detail = constrained(row, true);
        NSLayoutConstraint::activateConstraints(
            {row->leadingAnchor().constraintEqualToAnchor(page->leadingAnchor()),
             row->trailingAnchor().constraintEqualToAnchor(page->trailingAnchor()),
             previous ? row->topAnchor().constraintEqualToAnchor(previous->bottomAnchor())
                      : row->topAnchor().constraintEqualToAnchor(page->topAnchor()),
             title->topAnchor().constraintEqualToAnchor(row->topAnchor(), 8),
             title->leadingAnchor().constraintEqualToAnchor(row->leadingAnchor(), 15),
             detail->topAnchor().constraintEqualToAnchor(title->bottomAnchor(), 4),
             detail->leadingAnchor().constraintEqualToAnchor(title->leadingAnchor()),
             detail->bottomAnchor().constraintEqualToAnchor(row->bottomAnchor(), -8)});
        previous = row;
    }
    for (auto _ : state) {
        page->setNeedsLayout();
        page->layoutIfNeeded();
    }
}
BENCHMARK(Ours_Chain150);

}  // namespace
