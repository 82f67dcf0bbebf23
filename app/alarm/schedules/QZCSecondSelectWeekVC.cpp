/*
 * Lets the user tick days of the week and hands the choice back to the opener through _backBlock.
 * The ticks live in _selectWeekMuArray, a working list filled from _selectWeekArray on loading;
 * the cells are drawn from it. A tap on a row or on its check button ends in selectBtnClick, which
 * changes the list and reloads the table. The sure button puts the names in week order, calls the
 * block and leaves the page.
 */
#include "alarm/schedules/QZCSecondSelectWeekVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "alarm/schedules/SASecondAlarmTask.h"
#include "common/hud/STProgressHUD.h"

namespace {

UIColor::Ptr selectWeekRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

constexpr CGFloat kSelectWeekRowHeight = 48;
constexpr CGFloat kSelectWeekCheckSide = 25;

}  // namespace

void QZCSecondSelectWeekVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("second_set_selectTime", ""));
    _weekArray = SASecondAlarmTask::weekNames();
    // A copy, so leaving without the sure button keeps the opener's list as it was; no list means
    // nothing is ticked.
    _selectWeekMuArray = _selectWeekArray.value_or(Names{});

    view()->setBackgroundColor(selectWeekRgb(245, 245, 245));
    _myTableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _myTableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _myTableView->setBackgroundColor(selectWeekRgb(245, 245, 245));
    _myTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _myTableView->registerClass<UITableViewCell>("selectTableViewCell");
    auto self = std::static_pointer_cast<QZCSecondSelectWeekVC>(shared_from_this());
    _myTableView->setDataSource(self);
    _myTableView->setDelegate(self);
    view()->addSubview(_myTableView);

    _sureButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _sureButton->setFrame(CGRectMake(0, 0, 44, 25));
    _sureButton->setTitle(NSLocalizedString("sure", ""), UIControlStateNormal);
    _sureButton->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    _sureButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    // The page owns the button, so its handler holds the page weakly to avoid a cycle.
    auto weak = NSWeak<QZCSecondSelectWeekVC>(this);
    _sureButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->saveButton(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "saveButton:");
    auto item = NSNew<UIBarButtonItem>();
    item->initWithCustomView(_sureButton);
    navigationItem()->setRightBarButtonItem(item);
}

UITableViewCell::Ptr QZCSecondSelectWeekVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("selectTableViewCell", indexPath);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // Reused cells still carry the label, button and line of another row; they are removed first,
    // or they would pile up.
    const auto previous = cell->contentView()->subviews();
    for (const auto& old : previous) old->removeFromSuperview();
    const size_t row = size_t(indexPath.row);
    // A row beyond the names stays a bare cell instead of reading past the list.
    if (row >= _weekArray.size()) return cell;
    const std::string& name = _weekArray[row];
    const CGFloat width = tableView.bounds().size.width;

    // On a 375-point table the label is 305 wide and ends at 320, leaving 15 points before the
    // check button at 335.
    auto label = UILabel::labelWithFrame(CGRectMake(15, 0, width - 30 - kSelectWeekCheckSide - 15, kSelectWeekRowHeight));
    label->setText(name);
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(selectWeekRgb(57, 57, 67));
    cell->contentView()->addSubview(label);

    auto check = UIButton::buttonWithType(UIButtonTypeCustom);
    check->setFrame(CGRectMake(width - 15 - kSelectWeekCheckSide, (kSelectWeekRowHeight - kSelectWeekCheckSide) / 2, kSelectWeekCheckSide, kSelectWeekCheckSide));
    check->setImage(UIImage::imageNamed("icon_btn_unselect"), UIControlStateNormal);
    check->setImage(UIImage::imageNamed("chb_s"), UIControlStateSelected);
    check->setSelected(isChosen(name));
    // Counted from 1 because 0 is the default tag of a view, so looking up 0 could find a view
    // other than the button. Row 0 gets 1, and selectBtnClick subtracts it again.
    check->setTag(NSInteger(row) + 1);
    auto weak = NSWeak<QZCSecondSelectWeekVC>(this);
    check->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->selectBtnClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "selectBtnClick:");
    cell->contentView()->addSubview(check);

    auto line = UIView::viewWithFrame(CGRectMake(15, kSelectWeekRowHeight - 0.5, width - 15, 0.5));
    line->setBackgroundColor(selectWeekRgb(237, 237, 238));
    cell->contentView()->addSubview(line);
    return cell;
}

// Makes the whole row act like its check button, found by the tag the cell gave it; nothing
// happens when the cell or button is not there.
void QZCSecondSelectWeekVC::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.cellForRowAtIndexPath(indexPath);
    if (!cell) return;
    if (auto check = std::dynamic_pointer_cast<UIButton>(cell->contentView()->viewWithTag(indexPath.row + 1))) {
        selectBtnClick(check);
    }
}

void QZCSecondSelectWeekVC::selectBtnClick(const UIButton::Ptr& button) {
    // The tag becomes an index below, so it must lie between 1 and the number of names.
    if (!button || button->tag() < 1 || button->tag() > NSInteger(_weekArray.size())) return;
    // Keeps the button alive through the reload, which may discard the cell that holds it.
    const UIButton::Ptr hold = button;
    const std::string name = _weekArray[size_t(hold->tag() - 1)];
    hold->setSelected(!hold->isSelected());
    if (hold->isSelected()) {
        // Added in the order of tapping; sortWeekArray restores the week's order on saving.
        _selectWeekMuArray.push_back(name);
    } else {
        // Removes all equal entries, so a day given twice by the opener does not stay ticked.
        std::erase(_selectWeekMuArray, name);
    }
    if (_myTableView) _myTableView->reloadData();
}

void QZCSecondSelectWeekVC::saveButton(const UIButton::Ptr&) {
    // Names of another language count as nothing chosen: the opener must never get an empty choice.
    Names chosen = sortWeekArray(_selectWeekMuArray);
    // The page stays open with the message, so the user can still pick a day.
    if (chosen.empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("second_common_selectDay", ""));
        return;
    }
    if (!_backBlock) return;
    // Calls a copy, so the block stays valid even if the opener replaces _backBlock while it runs.
    const BackBlockType block = _backBlock;
    // Runs before the pop, so the opener has the choice when it comes back into view.
    block(chosen);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Walks the week and keeps the days found in names, which gives week order, drops unknown names
// and merges duplicates. In a week from "Mon" to "Sun", {"Wed", "Mon", "Wed"} becomes {"Mon",
// "Wed"}.
QZCSecondSelectWeekVC::Names QZCSecondSelectWeekVC::sortWeekArray(const Names& names) const {
    Names sorted;
    for (const auto& day : _weekArray) {
        if (std::find(names.begin(), names.end(), day) != names.end()) sorted.push_back(day);
    }
    return sorted;
}

// Compares the displayed names exactly, so an entry in another language leaves its day unticked.
bool QZCSecondSelectWeekVC::isChosen(const std::string& name) const {
    return std::find(_selectWeekMuArray.begin(), _selectWeekMuArray.end(), name) != _selectWeekMuArray.end();
}
