#pragma once
// The weekdays one shared time slot applies to. Works on the localised day names themselves: the opener hands
// in the names chosen so far and gets the new choice, Monday first, through BackBlock when the user confirms.
// Leaving by the back button hands nothing back. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "shell/SABaseViewController.h"

class QZCSecondSelectWeekVC : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondSelectWeekVC>;
    using Names = std::vector<std::string>;
    // Called only with at least one day name.
    using BackBlockType = std::function<void(const Names& names)>;

    // Inputs, set before the page is pushed. Absent: no day is chosen at first.
    const std::optional<Names>& selectWeekArray() const { return _selectWeekArray; }
    void setSelectWeekArray(std::optional<Names> names) { _selectWeekArray = std::move(names); }
    const BackBlockType& BackBlock() const { return _backBlock; }
    void setBackBlock(BackBlockType block) { _backBlock = std::move(block); }

    // The seven day names, Monday first: the rows' order and the result's.
    const Names& weekArray() const { return _weekArray; }
    // The working choice.
    const Names& selectWeekMuArray() const { return _selectWeekMuArray; }
    const UITableView::Ptr& myTableView() const { return _myTableView; }
    const UIButton::Ptr& sureButton() const { return _sureButton; }

    void viewDidLoad() override;

    void saveButton(const UIButton::Ptr& sender);
    // Flips the day of the button's row (tag 1 Monday ... 7 Sunday).
    void selectBtnClick(const UIButton::Ptr& button);
    // The day names of weekArray contained in names, in weekArray's order.
    Names sortWeekArray(const Names& names) const;

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_weekArray.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 48; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    bool isChosen(const std::string& name) const;

    std::optional<Names> _selectWeekArray;
    BackBlockType _backBlock;
    Names _weekArray;
    Names _selectWeekMuArray;
    UITableView::Ptr _myTableView;
    UIButton::Ptr _sureButton;
};
