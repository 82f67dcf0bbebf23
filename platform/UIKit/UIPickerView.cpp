/*
 * Shows each component as a scroll view and gives views just to the rows in sight. Changing the
 * data source or delegate only marks a reload; the next layout, query or selection runs rebuild,
 * which loads counts and sizes, places the columns, scrolls to the selected rows and tiles, each
 * step using the results of the one before. From then on a column's own layout tiles its rows, and
 * the end of its motion goes to columnStopped, the one place that tells the delegate of a
 * selection.
 */
#include "UIKit/UIPickerView.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITapGestureRecognizer.h"

// One wheel: a scroll view that is its own delegate, to snap to rows and report where it stopped.
class UIPickerColumnView : public UIScrollView, public UIScrollViewDelegate {
public:
    // Weak, because the picker owns the column through _components and a strong pointer back would
    // keep both alive.
    std::weak_ptr<UIPickerView> picker;
    // Index into the picker's _components. It stays right because rebuild adds and removes columns
    // at the end.
    NSInteger component = 0;

    void layoutSubviews() override {
        UIScrollView::layoutSubviews();
        // Brings in the rows that the column's new position uncovers and updates the fading.
        if (auto p = picker.lock()) p->tileComponent(component);
    }
    void scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint* target) override {
        auto p = picker.lock();
        // The cast turns a negative index into a huge one, so one comparison covers both ends.
        if (!p || size_t(component) >= p->_components.size()) return;
        auto& c = p->_components[size_t(component)];
        // Moves the landing point itself, so the wheel slows down onto a row and needs no
        // correction afterwards.
        target->y = p->offsetForRow(c, p->rowAtOffset(c, target->y));
    }
    void scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) override {
        // The wheel is still turning; scrollViewDidEndDecelerating reports the stop later.
        if (willDecelerate) return;
        if (auto p = picker.lock()) p->columnStopped(component);
    }
    void scrollViewDidEndDecelerating(UIScrollView&) override {
        if (auto p = picker.lock()) p->columnStopped(component);
    }
    // Reached after a tap's turn and after an animated selectRow; for the latter the row is
    // already selected, so columnStopped tells no one.
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override {
        if (auto p = picker.lock()) p->columnStopped(component);
    }
    // A tap on a row away from the band turns the wheel to it.
    void tapped(UIGestureRecognizer& tap) {
        auto p = picker.lock();
        if (!p || size_t(component) >= p->_components.size()) return;
        auto& c = p->_components[size_t(component)];
        // The column's coordinates move with its content, so y counts from the top of row 0: 100
        // with 32-point rows is row 3.
        CGFloat y = tap.locationInView(self<UIView>()).y;
        NSInteger row = NSInteger(std::floor(y / c.rowHeight));
        // The insets above the first row and below the last can be tapped too, but hold no row.
        if (row < 0 || row >= c.rows) return;
        setContentOffset({0, p->offsetForRow(c, row)}, true);
    }
};

void UIPickerView::initWithFrame(CGRect frame) {
    if (frame.size.height <= 0) frame.size.height = defaultHeight;
    if (frame.size.width <= 0) frame.size.width = 320;
    UIView::initWithFrame(frame);
    setClipsToBounds(true);  // the wheels' rows end at the picker's edges
    // The lines must exist before the first rebuild, which inserts the columns below _topLine to
    // keep the band in front.
    for (auto* line : {&_topLine, &_bottomLine}) {
        *line = UIView::viewWithFrame(CGRectZero);
        (*line)->setBackgroundColor(UIColor::colorWithRed(0.78, 0.78, 0.8, 1));
        (*line)->setUserInteractionEnabled(false);
        addSubview(*line);
    }
}

UIPickerView::Ptr UIPickerView::pickerViewWithFrame(CGRect frame) {
    auto picker = NSAlloc<UIPickerView>();
    picker->initWithFrame(frame);
    return picker;
}

void UIPickerView::setDataSource(std::weak_ptr<UIPickerViewDataSource> dataSource) {
    _dataSource = std::move(dataSource);
    reloadAllComponents();
}

void UIPickerView::setDelegate(std::weak_ptr<UIPickerViewDelegate> delegate) {
    _delegate = std::move(delegate);
    reloadAllComponents();
}

CGSize UIPickerView::sizeThatFits(CGSize size) const {
    return {size.width > 0 ? size.width : 320, defaultHeight};
}

NSInteger UIPickerView::numberOfComponents() const {
    // A pending reload is carried out here, so even a const query may call the data source and
    // delegate and replace the row views.
    if (_needsReload) const_cast<UIPickerView*>(this)->rebuild();
    return NSInteger(_components.size());
}

NSInteger UIPickerView::numberOfRowsInComponent(NSInteger component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return _components[size_t(component)].rows;
}

CGSize UIPickerView::rowSizeForComponent(NSInteger component) const {
    if (component < 0 || component >= numberOfComponents()) return {};
    auto& c = _components[size_t(component)];
    return {c.column->bounds().size.width, c.rowHeight};
}

void UIPickerView::reloadAllComponents() {
    _needsReload = true;
    setNeedsLayout();
}

void UIPickerView::reloadComponent(NSInteger component) {
    // The pending rebuild loads this component along with the others.
    if (_needsReload) return rebuild();
    if (component < 0 || size_t(component) >= _components.size()) return;
    loadComponent(component);
    placeColumns();
    auto& c = _components[size_t(component)];
    if (c.selected >= 0) c.column->setContentOffset({0, offsetForRow(c, c.selected)}, false);
    tileComponent(component);
}

void UIPickerView::rebuild() {
    // Cleared first, because the data source and delegate are called below and may ask the picker
    // for its counts; with the flag still set that would start another rebuild.
    _needsReload = false;
    auto src = _dataSource.lock();
    size_t n = src ? size_t(std::max<NSInteger>(0, src->numberOfComponentsInPickerView(*this))) : 0;
    // Surplus columns go from the end, so the remaining ones keep their index and their selected
    // row.
    while (_components.size() > n) {
        _components.back().column->removeFromSuperview();
        _components.pop_back();
    }
    while (_components.size() < n) {
        Component c;
        c.column = NSAlloc<UIPickerColumnView>();
        c.column->initWithFrame(CGRectZero);
        c.column->picker = self<UIPickerView>();
        c.column->component = NSInteger(_components.size());
        // placeColumns works out the insets that centre the rows; an automatic adjustment would
        // shift them.
        c.column->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        c.column->setShowsVerticalScrollIndicator(false);
        c.column->setShowsHorizontalScrollIndicator(false);
        c.column->setAlwaysBounceVertical(true);
        c.column->setScrollsToTop(false);
        c.column->setDecelerationRate(UIScrollViewDecelerationRateFast);
        std::weak_ptr<UIScrollViewDelegate> me = std::static_pointer_cast<UIScrollViewDelegate>(c.column);
        c.column->setDelegate(me);
        auto tap = NSNew<UITapGestureRecognizer>();
        // The column holds the recognizer, which holds this closure, so a strong capture would be
        // a cycle.
        std::weak_ptr<UIPickerColumnView> column = c.column;
        tap->addTarget(nullptr, [column](UIGestureRecognizer& g) {
            if (auto col = column.lock(); col && g.state() == UIGestureRecognizerStateEnded) col->tapped(g);
        });
        c.column->addGestureRecognizer(tap);
        insertSubviewBelow(c.column, _topLine);
        _components.push_back(std::move(c));
    }
    for (size_t i = 0; i < n; ++i) loadComponent(NSInteger(i));
    placeColumns();
    for (auto& c : _components)
        if (c.selected >= 0) c.column->setContentOffset({0, offsetForRow(c, c.selected)}, false);
    for (size_t i = 0; i < n; ++i) tileComponent(NSInteger(i));
}

void UIPickerView::loadComponent(NSInteger i) {
    auto& c = _components[size_t(i)];
    auto src = _dataSource.lock();
    auto d = delegateObject();
    c.rows = src ? std::max<NSInteger>(0, src->numberOfRowsInComponent(*this, i)) : 0;
    c.rowHeight = d ? d->rowHeightForComponent(*this, i) : 32;
    // The height is a divisor in rowAtOffset and tileComponent, so zero or less falls back to 32.
    if (c.rowHeight <= 0) c.rowHeight = 32;
    c.width = d ? d->widthForComponent(*this, i) : 0;
    // Puts the shown views in the pool of their kind, so the next tiling asks the delegate afresh
    // for each row.
    for (auto& [row, shown] : c.visible) {
        shown.view->setHidden(true);
        (shown.custom ? c.reusable : c.labels).push_back(shown.view);
    }
    c.visible.clear();
    // Selected row 7 becomes 4 when 5 rows are left, and -1 becomes 0 once there are rows. The
    // delegate is not told.
    c.selected = c.rows == 0 ? -1 : std::clamp<NSInteger>(c.selected, 0, c.rows - 1);
}

void UIPickerView::placeColumns() {
    CGSize size = bounds().size;
    size_t n = _components.size();
    // Three components in 320 points get (320 - 10) / 3, about 103.3 each. A fixed width elsewhere
    // does not change this share.
    CGFloat share = n ? (size.width - componentSpacing * CGFloat(n - 1)) / CGFloat(n) : 0;
    CGFloat total = 0;
    for (auto& c : _components) total += c.width > 0 ? c.width : share;
    total += n ? componentSpacing * CGFloat(n - 1) : 0;
    CGFloat x = std::round((size.width - total) / 2);
    for (auto& c : _components) {
        CGFloat w = c.width > 0 ? c.width : share;
        CGRect frame = CGRectMake(x, 0, w, size.height);
        // This runs on each layout of the picker, so frame, insets and content size are written
        // only when they differ.
        if (!(c.column->frame() == frame)) c.column->setFrame(frame);
        // At 216 points high with 32-point rows this is 92 above and below, just enough for the
        // first and last rows to reach the centre.
        CGFloat inset = (size.height - c.rowHeight) / 2;
        UIEdgeInsets insets{inset, 0, inset, 0};
        if (!(c.column->contentInset() == insets)) c.column->setContentInset(insets);
        CGSize content{w, CGFloat(c.rows) * c.rowHeight};
        if (!(c.column->contentSize() == content)) c.column->setContentSize(content);
        x += w + componentSpacing;
    }
    // The band follows the first component's row height, even if other components use another.
    CGFloat rh = _components.empty() ? 32 : _components.front().rowHeight;
    _topLine->setFrame(CGRectMake(0, std::round(size.height / 2 - rh / 2), size.width, 0.5));
    _bottomLine->setFrame(CGRectMake(0, std::round(size.height / 2 + rh / 2) - 0.5, size.width, 0.5));
}

// The offset that centres a row. With height 216 and rows of 32, row 0 rests at -92 and row 3 at
// 96 - 92 = 4.
CGFloat UIPickerView::offsetForRow(const Component& c, NSInteger row) const {
    return CGFloat(row) * c.rowHeight - (bounds().size.height - c.rowHeight) / 2;
}

NSInteger UIPickerView::rowAtOffset(const Component& c, CGFloat offset) const {
    // Without rows the clamp below would have its upper bound under its lower one.
    if (c.rows == 0) return -1;
    CGFloat inset = (bounds().size.height - c.rowHeight) / 2;
    // The inverse of offsetForRow, rounded: offset 10 gives 102 / 32 = 3.19, so row 3. Past the
    // ends, -150 gives -2 and is clamped to 0.
    return std::clamp<NSInteger>(NSInteger(std::lround((offset + inset) / c.rowHeight)), 0, c.rows - 1);
}

void UIPickerView::tileComponent(NSInteger i) {
    if (_needsReload || size_t(i) >= _components.size()) return;
    auto& c = _components[size_t(i)];
    CGRect b = c.column->bounds();
    NSInteger first = std::max<NSInteger>(0, NSInteger(std::floor(b.origin.y / c.rowHeight)));
    // One past the last row in sight. At offset 4 and height 216, 220 / 32 = 6.9 rounds up to 7,
    // so rows 0 to 6 have views.
    NSInteger end = std::min<NSInteger>(c.rows, NSInteger(std::ceil((b.origin.y + b.size.height) / c.rowHeight)));
    // Rows out of sight are released before new ones are filled in, so their views can be reused
    // in this same pass.
    for (auto it = c.visible.begin(); it != c.visible.end();) {
        if (it->first >= first && it->first < end) {
            ++it;
            continue;
        }
        // Hidden but left in the column, which saves adding it again when it is reused.
        it->second.view->setHidden(true);
        (it->second.custom ? c.reusable : c.labels).push_back(it->second.view);
        it = c.visible.erase(it);
    }
    auto d = delegateObject();
    CGFloat centre = b.origin.y + b.size.height / 2;
    for (NSInteger row = first; row < end; ++row) {
        auto found = c.visible.find(row);
        if (found == c.visible.end()) {
            Component::Row shown;
            UIView::Ptr reusing = c.reusable.empty() ? nullptr : c.reusable.back();
            if (d) shown.view = d->viewForRow(*this, row, i, reusing);
            if (shown.view) {
                shown.custom = true;
                // The view leaves the pool only if the delegate took it; otherwise it is offered
                // again for the next row.
                if (shown.view == reusing) c.reusable.pop_back();
            } else {
                std::shared_ptr<UILabel> label;
                if (!c.labels.empty()) {
                    label = NSDynamicCast<UILabel>(c.labels.back());
                    c.labels.pop_back();
                }
                if (!label) {
                    label = NSAlloc<UILabel>();
                    label->initWithFrame(CGRectZero);
                    label->setFont(UIFont::systemFontOfSize(21));
                    label->setTextAlignment(NSTextAlignmentCenter);
                }
                auto attributed = d ? d->attributedTitleForRow(*this, row, i) : std::nullopt;
                if (attributed) label->setAttributedText(*attributed);
                else label->setText(d ? d->titleForRow(*this, row, i) : std::string());
                shown.view = label;
            }
            // Touches on the row then go to the column, which handles both the drag and the tap.
            shown.view->setUserInteractionEnabled(false);
            if (shown.view->superview() != c.column) c.column->addSubview(shown.view);
            shown.view->setHidden(false);
            found = c.visible.emplace(row, shown).first;
        }
        // The wheel: rows fade and shrink with their distance from the centre.
        auto& view = found->second.view;
        // Applied to rows already shown as well, since their distance changes as the wheel turns.
        // With centre 112, row 3 is at distance 0 and row 0 at 3, which gives scale 0.79 and alpha
        // 0.34.
        CGFloat rowCentre = (CGFloat(row) + 0.5) * c.rowHeight;
        CGFloat distance = std::fabs(rowCentre - centre) / c.rowHeight;
        CGFloat scale = std::max<CGFloat>(0.7, 1 - 0.07 * distance);
        // The row is sized through bounds and center, with the scale set last, because a frame is
        // not meaningful under a transform.
        view->setTransform(CGAffineTransformIdentity);
        view->setBounds(CGRectMake(0, 0, b.size.width, c.rowHeight));
        view->setCenter({b.size.width / 2, rowCentre});
        view->setTransform(CGAffineTransformMakeScale(scale, scale));
        view->setAlpha(std::max<CGFloat>(0.25, 1 - 0.22 * distance));
    }
}

void UIPickerView::columnStopped(NSInteger i) {
    if (size_t(i) >= _components.size()) return;
    auto& c = _components[size_t(i)];
    NSInteger row = rowAtOffset(c, c.column->contentOffset().y);
    if (row < 0) return;
    CGFloat resting = offsetForRow(c, row);
    // Corrects a stop between rows, such as a slow drag released without a flick.
    if (c.column->contentOffset().y != resting) c.column->setContentOffset({0, resting}, false);
    if (row == c.selected) return;
    // Stored before the call, so selectedRowInComponent gives the new row inside didSelectRow.
    c.selected = row;
    if (auto d = delegateObject()) d->didSelectRow(*this, row, i);
}

void UIPickerView::selectRow(NSInteger row, NSInteger component, bool animated) {
    // The row counts must be current before the row is clamped to them.
    if (_needsReload) rebuild();
    if (component < 0 || size_t(component) >= _components.size()) return;
    auto& c = _components[size_t(component)];
    if (c.rows == 0) return;
    // Set before the scroll, so that when an animated turn ends columnStopped finds the row
    // already selected and stays silent.
    c.selected = std::clamp<NSInteger>(row, 0, c.rows - 1);
    // Insets and content size must fit the present bounds before the offset is set, as the picker
    // may not have been laid out yet.
    placeColumns();
    c.column->setContentOffset({0, offsetForRow(c, c.selected)}, animated);
    tileComponent(component);
}

NSInteger UIPickerView::selectedRowInComponent(NSInteger component) const {
    if (component < 0 || component >= numberOfComponents()) return -1;
    return _components[size_t(component)].selected;
}

UIView::Ptr UIPickerView::viewForRow(NSInteger row, NSInteger component) const {
    if (component < 0 || component >= numberOfComponents()) return nullptr;
    auto& c = _components[size_t(component)];
    auto it = c.visible.find(row);
    // A row scrolled out of sight has no view, so the answer is null even for a valid row.
    return it == c.visible.end() ? nullptr : it->second.view;
}

std::shared_ptr<UIScrollView> UIPickerView::scrollViewForComponent(NSInteger component) const {
    if (component < 0 || component >= numberOfComponents()) return nullptr;
    return _components[size_t(component)].column;
}

void UIPickerView::layoutSubviews() {
    // rebuild places and tiles the columns itself.
    if (_needsReload) return rebuild();
    placeColumns();
    for (size_t i = 0; i < _components.size(); ++i) tileComponent(NSInteger(i));
}
