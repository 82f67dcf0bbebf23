/*
 * Shows a single choice over the whole window and reports it through a callback. The views are
 * built on first use, starting from init; loadStrArr fills the rows and show puts the pop-up on
 * the key window. The choice lives in the items' switchIsOn flags: a row tap rewrites them, the
 * cells are redrawn from them and the confirm button searches them. The card's height follows the
 * number of rows, so new rows also need a new layout.
 */
#include "settings/storage/SAOneRecordTypeView.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIColor+Extension.h"
#include "common/cells/SAListCell.h"

namespace {

UIFont::Ptr recordTypeFont(CGFloat size) {
    auto font = UIFont::fontWithName("PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

UIButton::Ptr recordTypeButton(const std::string& title, const UIColor::Ptr& colour) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(colour, UIControlStateNormal);
    button->titleLabel()->setFont(recordTypeFont(14));
    return button;
}

}  // namespace

// Asking for the card here builds the table and both buttons too, and those call shared_from_this.
// The object must therefore already be owned by a shared_ptr when init runs. Without a key window
// the frame falls back to the screen's size.
void SAOneRecordTypeView::init() {
    UIView::init();
    auto window = UIApplication::sharedApplication()->keyWindow();
    setFrame(window ? window->bounds() : CGRectMake(0, 0, lvScreenWidth(), lvScreenHeight()));
    setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    addSubview(containerView());
}

// Each child comes from its own lazy getter, so the card is complete after the first call. Frames
// are left to layoutSubviews. Clipping keeps the table and the buttons inside the rounded corners.
const UIView::Ptr& SAOneRecordTypeView::containerView() {
    if (!_containerView) {
        _containerView = NSNew<UIView>();
        _containerView->setBackgroundColor(UIColor::whiteColor());
        _containerView->layer()->setCornerRadius(10);
        _containerView->setClipsToBounds(true);
        _containerView->addSubview(tableView());
        _containerView->addSubview(titleLabel());
        _containerView->addSubview(cancelButton());
        _containerView->addSubview(sureButton());
    }
    return _containerView;
}

const std::shared_ptr<UILabel>& SAOneRecordTypeView::titleLabel() {
    if (!_titleLabel) {
        _titleLabel = NSNew<UILabel>();
        _titleLabel->setTextAlignment(NSTextAlignmentCenter);
        _titleLabel->setFont(recordTypeFont(15));
    }
    return _titleLabel;
}

const UITableView::Ptr& SAOneRecordTypeView::tableView() {
    if (!_tableView) {
        _tableView = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
        _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        _tableView->setBackgroundColor(UIColor::whiteColor());
        _tableView->setRowHeight(rowHeight);
        _tableView->registerClass<SAListCell>(SAListCell::reuseIdentifier);
        auto self = std::static_pointer_cast<SAOneRecordTypeView>(shared_from_this());
        _tableView->setDataSource(self);
        _tableView->setDelegate(self);
    }
    return _tableView;
}

const UIButton::Ptr& SAOneRecordTypeView::cancelButton() {
    if (!_cancelButton) {
        _cancelButton = recordTypeButton(NSLocalizedString("cancel", ""), UIColor::lightGrayColor());
        // The handler is stored in a button this view owns; a strong pointer in it would form a
        // cycle and the pop-up would never be freed.
        auto weak = NSWeak<SAOneRecordTypeView>(this);
        _cancelButton->addTarget(
            shared_from_this(),
            [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
                if (auto view = weak.lock()) view->cancelButtonDidClicked();
            },
            UIControlEventTouchUpInside, "cancelButtonDidClicked");
    }
    return _cancelButton;
}

const UIButton::Ptr& SAOneRecordTypeView::sureButton() {
    if (!_sureButton) {
        _sureButton = recordTypeButton(NSLocalizedString("sure", ""), UIColorExtension::colorWithHexString("#46B2FF"));
        auto weak = NSWeak<SAOneRecordTypeView>(this);
        _sureButton->addTarget(
            shared_from_this(),
            [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
                if (auto view = weak.lock()) view->sureButtonDidClicked();
            },
            UIControlEventTouchUpInside, "sureButtonDidClicked");
    }
    return _sureButton;
}

void SAOneRecordTypeView::show() {
    if (auto window = UIApplication::sharedApplication()->keyWindow())
        window->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
}

void SAOneRecordTypeView::loadStrArr(const std::optional<std::vector<SAListBaseItem::Ptr>>& items) {
    // The vector is copied but its items are shared, so a tap here changes switchIsOn on the
    // caller's own objects, even if the user then cancels.
    _mDataArr = items.value_or(std::vector<SAListBaseItem::Ptr>{});
    tableView()->reloadData();
    // layoutIfNeeded acts only on a pending layout, so it has to be requested first; otherwise the
    // card could keep the height of the earlier rows.
    setNeedsLayout();
    layoutIfNeeded();
}

void SAOneRecordTypeView::dismiss() { removeFromSuperview(); }

// Without a callback a tap on confirm does nothing. With no marked item the callback still runs
// and receives null, so the owner has to handle that case.
void SAOneRecordTypeView::sureButtonDidClicked() {
    if (!_callback) return;
    SAListBaseItem::Ptr chosen;
    for (const auto& item : _mDataArr)
        if (item && item->switchIsOn) {
            chosen = item;
            break;
        }
    // The owner may dismiss the pop-up, and with it the last hold on the callback, while it runs.
    auto callback = _callback;
    callback(chosen);
}

void SAOneRecordTypeView::cancelButtonDidClicked() { dismiss(); }

// Stacks the parts downwards, each from the bottom of the one before, and then centres the card.
// With three rows the title ends at 40, the table runs from 50 to 194 (3 * 48) and the buttons end
// at 244, which is the card's height. On a 375-point-wide screen its x is (375 - 280) / 2 = 47.5.
// The table frame has no upper limit, so many rows make the card taller than the screen.
void SAOneRecordTypeView::layoutSubviews() {
    UIView::layoutSubviews();
    titleLabel()->setFrame(CGRectMake(0, 20, cardWidth, 20));
    tableView()->setFrame(CGRectMake(0, CGRectGetMaxY(titleLabel()->frame()) + 10, cardWidth, rowHeight * CGFloat(_mDataArr.size())));
    const CGFloat buttonsY = CGRectGetMaxY(tableView()->frame());
    cancelButton()->setFrame(CGRectMake(0, buttonsY, cardWidth / 2, 50));
    sureButton()->setFrame(CGRectMake(cardWidth / 2, buttonsY, cardWidth / 2, 50));
    const CGFloat height = CGRectGetMaxY(sureButton()->frame());
    containerView()->setFrame(CGRectMake((lvScreenWidth() - cardWidth) / 2, (lvScreenHeight() - height) / 2, cardWidth, height));
}

UITableViewCell::Ptr SAOneRecordTypeView::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAListCell>(tableView.dequeueReusableCellWithIdentifier(SAListCell::reuseIdentifier, indexPath));
    if (!cell) return NSNew<UITableViewCell>();
    const size_t row = size_t(indexPath.row);
    // A negative row turns into a huge size_t and fails this test as well. The flag is true for
    // every row, not just the bottom one.
    if (row < _mDataArr.size()) cell->loadItem(_mDataArr[row], true);
    // The mark shows the choice; the row takes the tap.
    const auto& mark = cell->mSwitch();
    mark->setUserInteractionEnabled(false);
    mark->setImage(UIImage::imageNamed("device_select_normal"), UIControlStateNormal);
    mark->setImage(UIImage::imageNamed("device_select_select"), UIControlStateSelected);
    // Blank images for both states keep any background the cell gave its switch from showing
    // behind the mark.
    mark->setBackgroundImage(NSNew<UIImage>(), UIControlStateNormal);
    mark->setBackgroundImage(NSNew<UIImage>(), UIControlStateSelected);
    return cell;
}

// The range is checked before any flag is cleared, so an index path without a row leaves the
// current choice intact. Tapping the marked row clears it and sets it again, so a tap cannot
// switch a choice off.
void SAOneRecordTypeView::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    if (indexPath.row < 0 || row >= _mDataArr.size()) return;
    for (const auto& item : _mDataArr)
        if (item) item->switchIsOn = false;
    if (_mDataArr[row]) _mDataArr[row]->switchIsOn = true;
    // Both the row that lost the mark and the one that gained it must be redrawn.
    tableView.reloadData();
}
