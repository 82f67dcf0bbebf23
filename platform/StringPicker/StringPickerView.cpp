/*
 * Builds the sheet once, keeps one selected row for each column, and hands the selection to the
 * mode's block when done is tapped. The view is its wheel's data source and delegate: the wheel
 * asks it for counts and labels and reports settled rows back. That link is made by show(), so
 * data set earlier is only stored and loaded then. initWithPickerMode() must run first, since it
 * creates the views, and setColumns() must come before the select setters, which only fill entries
 * that already exist.
 */
#include "StringPicker/StringPickerView.h"

#include <algorithm>

#include "QuartzCore/CALayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIWindow.h"

namespace {

UIColor::Ptr orDefault(const UIColor::Ptr& color, UIColor::Ptr fallback) { return color ? color : fallback; }
UIFont::Ptr orDefault(const UIFont::Ptr& font, UIFont::Ptr fallback) { return font ? font : fallback; }

}  // namespace

void StringPickerView::initWithPickerMode(StringPickerMode mode) {
    UIView::initWithFrame(CGRectZero);
    _mode = mode;
    setBackgroundColor(UIColor::colorWithWhite(0, 0.2));
    // Weak, because the view owns the recognizer and the buttons that store these closures; a
    // strong capture would be a cycle that keeps the sheet alive after it is closed.
    auto weak = NSWeak(this);
    auto tap = NSAlloc<UITapGestureRecognizer>();
    tap->initWithTarget(nullptr, [weak](UIGestureRecognizer& recognizer) {
        auto self = weak.lock();
        if (!self) return;
        // Only the backdrop closes; taps on the sheet belong to it.
        const CGPoint at = recognizer.locationInView(self->_sheet);
        if (!CGRectContainsPoint(self->_sheet->bounds(), at)) self->dismiss();
    }, "dismiss");
    addGestureRecognizer(tap);

    _sheet = UIView::viewWithFrame(CGRectZero);
    _sheet->setBackgroundColor(UIColor::whiteColor());
    _sheet->layer()->setMaskedCorners(kCALayerMinXMinYCorner | kCALayerMaxXMinYCorner);
    _sheet->layer()->setMasksToBounds(true);
    addSubview(_sheet);

    _titleBar = UIView::viewWithFrame(CGRectZero);
    _sheet->addSubview(_titleBar);
    _cancelButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _cancelButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto self = weak.lock()) self->dismiss();
    }, UIControlEventTouchUpInside, "dismiss");
    _titleBar->addSubview(_cancelButton);
    _doneButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _doneButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto self = weak.lock()) self->done();
    }, UIControlEventTouchUpInside, "done");
    _titleBar->addSubview(_doneButton);
    _titleLabel = UILabel::labelWithFrame(CGRectZero);
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    _titleBar->addSubview(_titleLabel);

    _picker = UIPickerView::pickerViewWithFrame(CGRectZero);
    _sheet->addSubview(_picker);
    _topLine = UIView::viewWithFrame(CGRectZero);
    _bottomLine = UIView::viewWithFrame(CGRectZero);
    _sheet->addSubview(_topLine);
    _sheet->addSubview(_bottomLine);
    // Uses the buttons, label, lines and wheel made above, so it comes last.
    applyStyle();
}

void StringPickerView::setTitle(const std::string& title) {
    _title = title;
    _titleLabel->setText(title);
}

void StringPickerView::setPickerStyle(const StringPickerStyle& style) {
    _style = style;
    applyStyle();
}

void StringPickerView::applyStyle() {
    _sheet->layer()->setCornerRadius(_style.topCornerRadius);
    _titleLabel->setTextColor(orDefault(_style.titleTextColor, UIColor::blackColor()));
    _titleLabel->setFont(orDefault(_style.titleTextFont, UIFont::systemFontOfSize(17)));
    _doneButton->setTitle(_style.doneBtnTitle, UIControlStateNormal);
    _doneButton->setTitleColor(orDefault(_style.doneTextColor, UIColor::colorWithRed(0, 0.48, 1, 1)), UIControlStateNormal);
    _doneButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    _cancelButton->setTitle(_style.cancelBtnTitle, UIControlStateNormal);
    _cancelButton->setTitleColor(orDefault(_style.cancelTextColor, UIColor::colorWithWhite(0.4, 1)), UIControlStateNormal);
    _cancelButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    const auto line = orDefault(_style.separatorColor, UIColor::colorWithWhite(0.85, 1));
    _topLine->setBackgroundColor(line);
    _bottomLine->setBackgroundColor(line);
    // Row fonts and colours are applied in viewForRow(), so a wheel already in use has to ask for
    // its labels again.
    if (_picker->dataSource().lock()) _picker->reloadAllComponents();
}

void StringPickerView::setDataSourceArr(const std::vector<std::string>& rows) { setColumns({rows}); }

// Earlier selections survive a change of data where they fit: rows {4, 1} over new columns of 3
// and 5 rows become {2, 1}. An added column starts at row 0, and one that was empty (-1) goes to
// row 0 once it has rows.
void StringPickerView::setColumns(const std::vector<std::vector<std::string>>& columns) {
    _columns = columns;
    _selection.resize(_columns.size(), 0);
    for (size_t i = 0; i < _columns.size(); ++i) _selection[i] = clampedRow(_selection[i], i);
    applyData();
}

void StringPickerView::setSelectIndex(NSInteger index) { setSelectIndexs({index}); }

void StringPickerView::setSelectIndexs(const std::vector<NSInteger>& indexes) {
    for (size_t i = 0; i < _selection.size(); ++i) _selection[i] = clampedRow(i < indexes.size() ? indexes[i] : 0, i);
    applyData();
}

// With 3 rows, 7 gives 2 and -4 gives 0. An empty column is answered first with -1, because
// std::clamp is undefined when its upper bound (here -1) lies below the lower one.
NSInteger StringPickerView::clampedRow(NSInteger row, size_t column) const {
    const NSInteger rows = column < _columns.size() ? NSInteger(_columns[column].size()) : 0;
    if (rows == 0) return -1;
    return std::clamp<NSInteger>(row, 0, rows - 1);
}

void StringPickerView::applyData() {
    if (!_picker->dataSource().lock()) return;  // not shown yet: show() loads everything
    // Reloaded before selecting, so that the wheel has the new row counts when the rows are
    // picked.
    _picker->reloadAllComponents();
    for (size_t i = 0; i < _selection.size(); ++i) _picker->selectRow(_selection[i], NSInteger(i), false);
}

NSInteger StringPickerView::numberOfRowsInComponent(UIPickerView&, NSInteger component) {
    return component >= 0 && size_t(component) < _columns.size() ? NSInteger(_columns[size_t(component)].size()) : 0;
}

// A recycled label may still show another row, so text, font and colour are set on each call. The
// selected row is recognised by _selection, and a row outside the data gets an empty text.
UIView::Ptr StringPickerView::viewForRow(UIPickerView&, NSInteger row, NSInteger component, const UIView::Ptr& reusingView) {
    auto label = std::dynamic_pointer_cast<UILabel>(reusingView);
    if (!label) {
        label = UILabel::labelWithFrame(CGRectZero);
        label->setTextAlignment(NSTextAlignmentCenter);
    }
    const size_t column = size_t(component);
    const bool inside = column < _columns.size() && row >= 0 && size_t(row) < _columns[column].size();
    label->setText(inside ? _columns[column][size_t(row)] : std::string());
    const bool selected = column < _selection.size() && _selection[column] == row;
    label->setFont(selected ? orDefault(_style.selectRowTextFont, UIFont::systemFontOfSize(20))
                            : orDefault(_style.pickerTextFont, UIFont::systemFontOfSize(18)));
    label->setTextColor(orDefault(_style.pickerTextColor, UIColor::colorWithWhite(0.2, 1)));
    return label;
}

void StringPickerView::didSelectRow(UIPickerView& picker, NSInteger row, NSInteger component) {
    if (component < 0 || size_t(component) >= _selection.size()) return;
    _selection[size_t(component)] = clampedRow(row, size_t(component));
    // The old and the new row swap fonts, which takes a fresh request for their labels.
    picker.reloadComponent(component);
}

std::vector<StringPickerResult> StringPickerView::currentResults() const {
    std::vector<StringPickerResult> results;
    for (size_t i = 0; i < _columns.size(); ++i) {
        StringPickerResult result;
        result.index = i < _selection.size() ? _selection[i] : -1;
        // An index of 0 or more lies inside the column, because it was clamped when stored; -1
        // leaves the text empty.
        if (result.index >= 0) result.value = _columns[i][size_t(result.index)];
        results.push_back(result);
    }
    return results;
}

void StringPickerView::done() {
    // Removing the view from its window may drop the last other reference, and the blocks are
    // members read after that; this reference keeps the view alive until they return.
    auto keep = shared_from_this();
    const auto results = currentResults();
    // Closed before the block runs, so the block finds isShowing() false and may show a picker
    // again.
    dismiss();
    if (_mode == StringPickerModeSingle) {
        if (_resultModelBlock) _resultModelBlock(results.empty() ? StringPickerResult{} : results[0]);
    } else if (_resultModelArrayBlock) {
        _resultModelArrayBlock(results);
    }
}

void StringPickerView::show() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    auto self = std::static_pointer_cast<StringPickerView>(shared_from_this());
    if (!_picker->dataSource().lock()) {
        _picker->setDataSource(self);
        _picker->setDelegate(self);
    }
    if (superview().get() != window.get()) {
        removeFromSuperview();
        window->addSubview(self);
    }
    setFrame(window->bounds());
    layoutSubviews();
    applyData();
}

void StringPickerView::dismiss() { removeFromSuperview(); }

// In bounds of 390 by 844 with a bottom inset of 34 the sheet is 44 + 216 + 34 = 294 high and
// starts at y 550. The inset lies under the wheel and keeps its rows clear of the screen's edge.
void StringPickerView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    const CGFloat bottom = safeAreaInsets().bottom;
    const CGFloat height = titleBarHeight + pickerHeight + bottom;
    _sheet->setFrame(CGRectMake(0, b.size.height - height, b.size.width, height));
    _titleBar->setFrame(CGRectMake(0, 0, b.size.width, titleBarHeight));
    _cancelButton->setFrame(CGRectMake(5, 0, 70, titleBarHeight));
    _doneButton->setFrame(CGRectMake(b.size.width - 75, 0, 70, titleBarHeight));
    _titleLabel->setFrame(CGRectMake(80, 0, std::max<CGFloat>(0, b.size.width - 160), titleBarHeight));
    _picker->setFrame(CGRectMake(0, titleBarHeight, b.size.width, pickerHeight));
    // The band's lines in the style's colour, a row apart around the middle.
    const CGFloat middle = titleBarHeight + pickerHeight / 2, half = rowHeight / 2;
    // With rows of 216 / 5 = 43.2 the middle is 44 + 108 = 152, which puts the lines at 130.4 and
    // 173.6.
    _topLine->setFrame(CGRectMake(0, middle - half, b.size.width, 0.5));
    _bottomLine->setFrame(CGRectMake(0, middle + half, b.size.width, 0.5));
}
