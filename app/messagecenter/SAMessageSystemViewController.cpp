#include "messagecenter/SAMessageSystemViewController.h"

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "common/alerts/SAActionSheetView.h"
#include "messagecenter/SAMessageSystemCell.h"
#include "messages/list/SAMessageListParts.h"
#include "messages/list/SAMessageSectionView.h"

void SAMessageSystemViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->addSubview(tableview());
    _emptyState = EmptyStateView::emptyViewWithImage("message_nodata", NSLocalizedString("msg_nodata", ""), "");
    // Only its content, so the section header above it stays in sight.
    _emptyState->setCoversWholeView(false);
    _emptyState->attachTo(_tableview);
    _emptyState->updateForItemCount(0);
}

void SAMessageSystemViewController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    if (!_tableview) return;
    _tableview->setFrame(view()->bounds());
    if (_emptyState) _emptyState->updateForItemCount(0);
}

const UITableView::Ptr& SAMessageSystemViewController::tableview() {
    if (!_tableview) {
        auto self = this->self<SAMessageSystemViewController>();
        _tableview = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
        SAMessageListParts::styleList(_tableview);
        _tableview->registerClass<SAMessageSystemCell>(cellIdentifier);
        _tableview->setDataSource(self);
        _tableview->setDelegate(self);
    }
    return _tableview;
}

void SAMessageSystemViewController::moreAction() {
    // The service keeps no system messages, so no entry has anything to act on.
    SAActionSheetView::showWithButtonTitles({NSLocalizedString("msg_alert_read_all", ""),
                                             NSLocalizedString("msg_alert_clear_all", ""),
                                             NSLocalizedString("msg_alert_edit", "")},
                                            [](NSInteger) {});
}

UITableViewCell::Ptr SAMessageSystemViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    return tableView.dequeueReusableCellWithIdentifier(cellIdentifier, indexPath);
}

CGFloat SAMessageSystemViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(90); }

CGFloat SAMessageSystemViewController::heightForHeaderInSection(UITableView&, NSInteger) { return lvAdaptedWidth(50); }

UIView::Ptr SAMessageSystemViewController::viewForHeaderInSection(UITableView&, NSInteger) {
    auto header = NSNew<SAMessageSectionView>();
    header->setFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(50)));
    header->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    header->titleLab()->setText(NSLocalizedString("msg_system_section_title", ""));
    auto weak = NSWeak<SAMessageSystemViewController>(this);
    header->setMessageSectionViewBlock([weak] {
        if (auto page = weak.lock()) page->moreAction();
    });
    return header;
}
