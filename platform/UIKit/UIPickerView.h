#pragma once
// Spinning wheels of rows, one wheel (component) a column.
//
// Each component is a vertical scroll view whose insets let every row reach the centre; a drag or flick
// comes to rest on a row (the scroll view's target is moved to the nearest row) and, once the motion
// has stopped on the run loop's clock, a row other than the selected one becomes selected and the
// delegate's didSelectRow is called once. A tap on another row turns the wheel to it (0.3 s), then
// selects it the same way. selectRow calls no delegate.
//
// The look: a selection band across the middle (two hairlines a row apart); rows fade and shrink with
// their distance from the centre. Rows show the delegate's view (viewForRow, handed a row view that
// left the screen to reuse), else its attributed title, else its title. Only the rows on screen have
// views. Default size 320 × 216. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/NSAttributedString.h"
#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

class UIPickerColumnView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual NSInteger numberOfComponentsInPickerView(UIPickerView& pickerView) = 0;
    virtual NSInteger numberOfRowsInComponent(UIPickerView& pickerView, NSInteger component) = 0;
};

// Optional methods; the defaults answer as the platform.
class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    // 0: an equal share of the width.
    virtual CGFloat widthForComponent(UIPickerView&, NSInteger) { return 0; }
    virtual CGFloat rowHeightForComponent(UIPickerView&, NSInteger) { return 32; }
    virtual std::string titleForRow(UIPickerView&, NSInteger /*row*/, NSInteger /*component*/) { return {}; }
    virtual std::optional<NSAttributedString> attributedTitleForRow(UIPickerView&, NSInteger, NSInteger) {
        return std::nullopt;
    }
    // reusingView: a view of this component that left the screen, or nil.
    virtual UIView::Ptr viewForRow(UIPickerView&, NSInteger /*row*/, NSInteger /*component*/,
                                   const UIView::Ptr& /*reusingView*/) {
        return nullptr;
    }
    virtual void didSelectRow(UIPickerView&, NSInteger /*row*/, NSInteger /*component*/) {}
};

class UIPickerView : public UIView {
public:
    using Ptr = std::shared_ptr<UIPickerView>;
    static constexpr CGFloat defaultHeight = 216;
    static constexpr CGFloat componentSpacing = 5;

    void initWithFrame(CGRect frame) override;
    // A zero height becomes 216.
    static Ptr pickerViewWithFrame(CGRect frame);

    std::weak_ptr<UIPickerViewDataSource> dataSource() const { return _dataSource; }
    void setDataSource(std::weak_ptr<UIPickerViewDataSource> dataSource);
    std::weak_ptr<UIPickerViewDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<UIPickerViewDelegate> delegate);

    NSInteger numberOfComponents() const;
    NSInteger numberOfRowsInComponent(NSInteger component) const;
    CGSize rowSizeForComponent(NSInteger component) const;
    void reloadAllComponents();
    void reloadComponent(NSInteger component);

    // Clamped to the rows; -1 when the component has none.
    void selectRow(NSInteger row, NSInteger component, bool animated);
    NSInteger selectedRowInComponent(NSInteger component) const;
    // The view showing the row, when on screen.
    UIView::Ptr viewForRow(NSInteger row, NSInteger component) const;
    // The component's wheel (for tests and gestures).
    std::shared_ptr<UIScrollView> scrollViewForComponent(NSInteger component) const;

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    friend class UIPickerColumnView;
    struct Component {
        std::shared_ptr<UIPickerColumnView> column;
        NSInteger rows = 0, selected = -1;
        CGFloat rowHeight = 32, width = 0;
        struct Row {
            UIView::Ptr view;
            bool custom = false;  // the delegate's view, else one of our labels
        };
        std::map<NSInteger, Row> visible;
        std::vector<UIView::Ptr> reusable;  // the delegate's views that left the screen
        std::vector<UIView::Ptr> labels;
    };

    std::shared_ptr<UIPickerViewDelegate> delegateObject() const { return _delegate.lock(); }
    void rebuild();
    void loadComponent(NSInteger component);
    void placeColumns();
    void tileComponent(NSInteger component);
    CGFloat offsetForRow(const Component& c, NSInteger row) const;
    NSInteger rowAtOffset(const Component& c, CGFloat offset) const;
    void columnStopped(NSInteger component);

    std::weak_ptr<UIPickerViewDataSource> _dataSource;
    std::weak_ptr<UIPickerViewDelegate> _delegate;
    std::vector<Component> _components;
    bool _needsReload = true;
    UIView::Ptr _topLine, _bottomLine;
};
