// The list style's rows (tappable rows ending in a cancel row) and its wheel.
#include "common/alerts/QZCNimbravaAlertView.h"

#include "Foundation/NSBundle.h"
#include "UIKit/UIFont.h"
#include "UIKit/UITableViewCell.h"
#include "common/alerts/QZCNimbravaAlertViewLayout.h"

using namespace QZCNimbravaAlertLayout;

// MARK: - List

NSInteger QZCNimbravaAlertView::numberOfRowsInSection(UITableView&, NSInteger) {
    // The extra row is the cancel row, whose index equals the number of titles; cellBgBtnClick
    // recognises it by that.
    return static_cast<NSInteger>(_tableViewArr.size()) + 1;
}

CGFloat QZCNimbravaAlertView::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return 50; }
CGFloat QZCNimbravaAlertView::heightForHeaderInSection(UITableView&, NSInteger) { return 0; }

// A cell is emptied and rebuilt on each request, so nothing of the row it showed before can
// remain. The button goes in first and the label and icon lie over it; neither takes touches by
// default, so a tap on them still reaches the button.
UITableViewCell::Ptr QZCNimbravaAlertView::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("cellIndentifiy");
    if (!cell) {
        cell = NSAlloc<UITableViewCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "cellIndentifiy");
    }
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // The list is copied before the loop, because removing a view changes the cell's own list.
    auto subviews = cell->contentView()->subviews();
    for (const auto& view : subviews) view->removeFromSuperview();

    const CGFloat width = tableView.frame().size.width;
    const NSInteger row = indexPath.row;
    const NSInteger n = static_cast<NSInteger>(_tableViewArr.size());
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, width, row == n && _bottomMargin == 34 ? 94 : 50));
    button->setBackgroundImage(imageWithColor(UIColor::whiteColor()), UIControlStateNormal);
    button->setBackgroundImage(imageWithColor(nimbravaAlertHex(0xF0F1F2)), UIControlStateHighlighted);
    // cellBgBtnClick subtracts the 1000 again to get the row, so both places must use the same
    // offset.
    button->setTag(1000 + row);
    auto weakSelf = NSWeak(this);
    button->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto alert = weakSelf.lock()) alert->cellBgBtnClick(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "cellBgBtnClick:");
    cell->contentView()->addSubview(button);

    auto label = NSNew<UILabel>();
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextAlignment(NSTextAlignmentCenter);
    if (row < n) {
        label->setTextColor(nimbravaAlertHex(0x32363A));
        label->setText(_tableViewArr[size_t(row)]);
        label->sizeToFit();
        const CGFloat labelWidth = label->frame().size.width;
        // There may be fewer pictures than titles; a row without one shows its text alone.
        UIImage::Ptr icon = size_t(row) < _tableViewImageArr.size() ? _tableViewImageArr[size_t(row)] : nullptr;
        if (icon && icon->size().width > 0) {
            CGSize size = icon->size();
            auto iconView = NSNew<UIImageView>();
            iconView->setImage(icon);
            // Icon, gap of 5 and text are centred as one group. With a width of 320, an icon of 20
            // and a text of 75, the icon starts at 110 and the text at 135, leaving 110 free on
            // both sides.
            const CGFloat left = (width - size.width - labelWidth - 5) / 2;
            iconView->setFrame(CGRectMake(left, (50 - size.height) / 2, size.width, size.height));
            cell->contentView()->addSubview(iconView);
            label->setFrame(CGRectMake(left + size.width + 5, 15, labelWidth, 20));
        } else {
            label->setFrame(CGRectMake((width - labelWidth) / 2, 15, labelWidth, 20));
        }
        cell->contentView()->addSubview(label);
        cell->contentView()->addSubview(hairline(CGRectMake(0, 49.5, width, 0.5)));
    } else {
        label->setTextColor(nimbravaAlertRgb(112, 112, 130));
        label->setText(NSLocalizedString("cancel", ""));
        label->sizeToFit();
        const CGFloat labelWidth = label->frame().size.width;
        label->setFrame(CGRectMake((width - labelWidth) / 2, 17, labelWidth, 20));
        cell->contentView()->addSubview(label);
        cell->contentView()->addSubview(hairline(CGRectMake(0, 0, width, 5)));
    }
    return cell;
}

// In the tappable list a selected row is answered as if its button had been tapped, through a
// temporary button that carries nothing but the tag. Otherwise the table is just redrawn and no
// answer is given.
void QZCNimbravaAlertView::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (!_isTableViewImage) {
        tableView.reloadData();
        return;
    }
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTag(1000 + indexPath.row);
    cellBgBtnClick(button);
}

NSInteger QZCNimbravaAlertView::numberOfComponentsInPickerView(UIPickerView&) { return 1; }

// The wheel has no cancel row, unlike the table: its cancel is a button in the bar above it.
NSInteger QZCNimbravaAlertView::numberOfRowsInComponent(UIPickerView&, NSInteger) {
    return static_cast<NSInteger>(_tableViewArr.size());
}

CGFloat QZCNimbravaAlertView::widthForComponent(UIPickerView& pickerView, NSInteger) {
    return pickerView.frame().size.width;
}

CGFloat QZCNimbravaAlertView::rowHeightForComponent(UIPickerView&, NSInteger) { return 35; }

UIView::Ptr QZCNimbravaAlertView::viewForRow(UIPickerView& pickerView, NSInteger row, NSInteger, const UIView::Ptr&) {
    auto label = NSNew<UILabel>();
    label->setFrame(CGRectMake(0, 0, pickerView.frame().size.width, 35));
    label->setTextAlignment(NSTextAlignmentCenter);
    // The chosen row is drawn darker and one point larger, judged by _tableViewIndex and not by
    // the wheel's position.
    const bool chosen = row == _tableViewIndex;
    label->setTextColor(nimbravaAlertHex(chosen ? 0x32363A : 0x8C9094));
    label->setFont(UIFont::systemFontOfSize(chosen ? 16 : 15));
    if (row >= 0 && size_t(row) < _tableViewArr.size()) label->setText(_tableViewArr[size_t(row)]);
    const auto& subviews = pickerView.subviews();
    // The size check copes with a wheel that has fewer than three subviews.
    for (size_t i = 1; i <= 2 && i < subviews.size(); ++i) subviews[i]->setBackgroundColor(UIColor::clearColor());
    return label;
}

// The index must be set before the reload, because viewForRow reads it to mark the chosen row. The
// delegate hears nothing yet; the index reaches it when a bar button is pressed.
void QZCNimbravaAlertView::didSelectRow(UIPickerView& pickerView, NSInteger row, NSInteger) {
    _tableViewIndex = static_cast<int32_t>(row);
    pickerView.reloadAllComponents();
}
