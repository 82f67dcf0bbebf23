#pragma once
// The single-choice pop-up: a veil of half-transparent black over the key window and a centred white card
// with a title, one row a choice (SAListBaseItem rows of accessory type 1, marked by switchIsOn), cancel and
// confirm. A tap marks that choice alone; confirm hands the owner the first marked one (or nil) and leaves the
// pop-up up, the owner dismisses it; cancel closes it without a word.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "common/cells/SAListBaseItem.h"

class SAOneRecordTypeView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAOneRecordTypeView>;
    using Callback = std::function<void(const SAListBaseItem::Ptr& chosen)>;
    static constexpr CGFloat cardWidth = 280;
    static constexpr CGFloat rowHeight = 48;

    // Sized to the key window, the card built, the veil black at 50 %.
    void init();

    const std::shared_ptr<UILabel>& titleLabel();
    const std::vector<SAListBaseItem::Ptr>& mDataArr() const { return _mDataArr; }
    const UITableView::Ptr& tableView();
    const UIButton::Ptr& cancelButton();
    const UIButton::Ptr& sureButton();
    const UIView::Ptr& containerView();
    const Callback& callback() const { return _callback; }
    void setCallback(Callback callback) { _callback = std::move(callback); }

    // On top of everything in the key window.
    void show();
    // The choices (none for nullopt), the table reloaded and the card laid out again.
    void loadStrArr(const std::optional<std::vector<SAListBaseItem::Ptr>>& items);
    void dismiss();

    void sureButtonDidClicked();
    void cancelButtonDidClicked();

    void layoutSubviews() override;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_mDataArr.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return rowHeight; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<UILabel> _titleLabel;
    std::vector<SAListBaseItem::Ptr> _mDataArr;
    UITableView::Ptr _tableView;
    UIButton::Ptr _cancelButton, _sureButton;
    UIView::Ptr _containerView;
    Callback _callback;
};
