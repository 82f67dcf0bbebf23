/*
 * Builds and lays out the to-do header, and serves as data source and delegate of the table inside
 * it. initWithFrame makes the subviews and must run before setDataSource, which uses the label and
 * the table made there. setDataSource stores the to-dos and reloads, and the table then asks back
 * here for row count, cells and heights. layoutSubviews stacks the parts from top to bottom within
 * the current bounds, so added height goes to the table.
 */
#include "messagecenter/SAMessagePersonalTopView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "messagecenter/SAMessagePersonalCell.h"

void SAMessagePersonalTopView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    const auto grey = LVColor::lv_colorWithHexString("#F7F7F8");
    _strip = UIView::viewWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(10)));
    _strip->setBackgroundColor(grey);
    addSubview(_strip);
    _titleLab = UILabel::labelWithFrame(CGRectZero);
    _titleLab->setText(NSLocalizedString("msg_pers_section_title", ""));
    _titleLab->setFont(UIFont::systemFontOfSize(16));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#46B2FF"));
    addSubview(_titleLab);
    _separator = NSNew<UIView>();
    _separator->setBackgroundColor(grey);
    addSubview(_separator);
    _containerView = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
    _containerView->setBackgroundColor(UIColor::whiteColor());
    _containerView->setContentInset(UIEdgeInsetsZero);
    _containerView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _containerView->setTableFooterView(UIView::viewWithFrame(CGRectZero));
    _containerView->registerClass<SAMessagePersonalCell>(SAMessagePersonalCell::reuseIdentifier);
    auto self = this->self<SAMessagePersonalTopView>();
    _containerView->setDataSource(self);
    _containerView->setDelegate(self);
    _containerView->setAccessibilityIdentifier("messagePersonalTodos");
    addSubview(_containerView);
    // Made here but not added: setDataSource puts it on the view when there are no to-dos, so
    // nothing claims an empty list before the first answer.
    _tipsLab = UILabel::labelWithFrame(CGRectMake(14, lvAdaptedWidth(82), lvScreenWidth() - lvAdaptedWidth(48), lvAdaptedWidth(20)));
    _tipsLab->setText(NSLocalizedString("msg_pers_nodata", ""));
    _tipsLab->setTextAlignment(NSTextAlignmentCenter);
    _tipsLab->setFont(UIFont::systemFontOfSize(14));
    _tipsLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
}

void SAMessagePersonalTopView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat side = lvAdaptedWidth(15);
    _titleLab->setFrame(CGRectMake(side, CGRectGetMaxY(_strip->frame()) + lvAdaptedWidth(12),
                                   std::max<CGFloat>(0, size.width - 2 * side), lvAdaptedWidth(20)));
    // In adapted units the parts above add up to 10 + 12 + 20 + 8 = 50, the height the page
    // reserves above the rows.
    _separator->setFrame(CGRectMake(0, CGRectGetMaxY(_titleLab->frame()) + lvAdaptedWidth(8), size.width, lvAdaptedWidth(1)));
    const CGFloat top = CGRectGetMaxY(_separator->frame());
    _containerView->setFrame(CGRectMake(0, top, size.width, std::max<CGFloat>(0, size.height - top)));
    // Layout can run many times; the flag has the line added once, after the table has got its
    // frame.
    if (!_hasTopLine) {
        _hasTopLine = true;
        LVLine::addTopLine(_containerView);
    }
}

void SAMessagePersonalTopView::setDataSource(std::vector<SAMessagePersonalTodoModel::Ptr> dataSource) {
    // Stored before the reload, because the row count and the cells are read from _dataSource.
    _dataSource = std::move(dataSource);
    if (_dataSource.empty())
        addSubview(_tipsLab);
    else
        _tipsLab->removeFromSuperview();
    _containerView->reloadData();
}

NSInteger SAMessagePersonalTopView::numberOfRowsInSection(UITableView&, NSInteger) { return NSInteger(_dataSource.size()); }

UITableViewCell::Ptr SAMessagePersonalTopView::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAMessagePersonalCell>(
        tableView.dequeueReusableCellWithIdentifier(SAMessagePersonalCell::reuseIdentifier, indexPath));
    // A negative row would turn into a huge size_t, so the sign is checked before the cast.
    if (cell && indexPath.row >= 0 && size_t(indexPath.row) < _dataSource.size())
        cell->setTodoModel(_dataSource[size_t(indexPath.row)]);
    return cell;
}

// The page sizes this header with the same 90 per to-do; both must change together.
CGFloat SAMessagePersonalTopView::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(90); }

void SAMessagePersonalTopView::didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // Calling an empty std::function throws, hence the test.
    if (_messagePersonalTopBlock) _messagePersonalTopBlock();
}
