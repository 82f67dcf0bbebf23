/*
 * Fills a table with three row items that are made once and then edited in place. Each item is
 * held both in _dataArr, which the table reads, and in a named field, through which setModel
 * changes it before reloading. Row taps and the switch meet in tell(), which hands the delegate
 * the current model and the row's type and changes nothing itself. initWithFrame must run first,
 * as it creates the table and items that setModel and layoutSubviews use.
 */
#include "ptz/SAKeepWatchView.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/UIColor.h"
#include "common/cells/GYListCell.h"
#include "ptz/SAPTZSetList.h"

namespace {

const char* const kKeepWatchCell = "GYListCell";
constexpr CGFloat kTop = 30;

}  // namespace

void SAKeepWatchView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The table has to exist before configData, which ends by reloading it.
    setUI();
    configData();
}

void SAKeepWatchView::setUI() {
    const CGRect area = bounds();
    // A view lower than 30 gets a table of height 0, not a negative one.
    _tableView = UITableView::tableViewWithFrame(
        CGRectMake(0, kTop, area.size.width, std::max<CGFloat>(0, area.size.height - kTop)), UITableViewStylePlain);
    _tableView->setBackgroundColor(UIColor::whiteColor());
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setRowHeight(48);
    _tableView->setEstimatedRowHeight(0);
    _tableView->setEstimatedSectionHeaderHeight(0);
    _tableView->setEstimatedSectionFooterHeight(0);
    _tableView->registerClass<GYListCell>(kKeepWatchCell);
    // shared_from_this needs a shared_ptr to hold the view already, so the view cannot be built on
    // the stack.
    auto self = std::static_pointer_cast<SAKeepWatchView>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    addSubview(_tableView);
}

void SAKeepWatchView::configData() {
    _dataArr.clear();
    auto weak = NSWeak<SAKeepWatchView>(this);
    auto row = [&](const char* key, const char* type, int64_t accessory) {
        auto item = SAPTZSetList::listRow(key, "", [weak](const GYListBaseItem::Ptr& tapped) {
            if (auto view = weak.lock()) view->tell(tapped);
        });
        // The type travels as text and tell() parses it back: "2" becomes 2 for the preset row.
        item->ext = type;
        item->accessoryType = accessory;
        _dataArr.push_back(item);
        return item;
    };
    _swtichItem = row("device_keepWatch", "1", GYListBaseItem::AccessorySwitch);
    _presetItem = row("device_preSetPoint", "2", GYListBaseItem::AccessoryArrow);
    _timeItem = row("waitting_time", "3", GYListBaseItem::AccessoryArrow);
    _tableView->reloadData();
}

void SAKeepWatchView::setModel(SAGuardModel::Ptr model) {
    _model = std::move(model);
    // A null model clears the rows: switch off, both right-hand titles empty.
    _swtichItem->switchIsOn = _model && _model->bstart;
    _presetItem->rightTitle = _model ? _model->presetName : std::string();
    _timeItem->rightTitle =
        _model ? NSString::stringWithFormat("%d%@", _model->stayseconds, NSLocalizedString("second", "")) : std::string();
    _tableView->reloadData();
}

// The model handed on is null until setModel has given one, so the delegate has to allow for that.
void SAKeepWatchView::tell(const GYListBaseItem::Ptr& item) {
    if (!item) return;
    auto delegate = _delegate.lock();
    if (!delegate) return;
    delegate->keepWatchViewCallBackType(std::static_pointer_cast<SAKeepWatchView>(shared_from_this()), _model,
                                        NSString::integerValue(item->ext));
}

UITableViewCell::Ptr SAKeepWatchView::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<GYListCell>(tableView.dequeueReusableCellWithIdentifier(kKeepWatchCell, indexPath));
    if (!cell) return cell;
    const NSInteger row = indexPath.row;
    cell->setItem(row >= 0 && size_t(row) < _dataArr.size() ? _dataArr[size_t(row)] : nullptr);
    auto weak = NSWeak<SAKeepWatchView>(this);
    // Set again on each dequeue because cells are reused. The new switch state is dropped here:
    // the delegate learns which row was touched, and the model keeps its value.
    cell->setListCellSwitchHandler([weak](const GYListBaseItem::Ptr& item, bool) {
        if (auto view = weak.lock()) view->tell(item);
    });
    return cell;
}

void SAKeepWatchView::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const NSInteger row = indexPath.row;
    if (row < 0 || size_t(row) >= _dataArr.size()) return;
    const auto& item = _dataArr[size_t(row)];
    // A tap on the switch row itself also lands here and reports type 1, as its switch does.
    if (item->listItemHandler) item->listItemHandler(item);
}

void SAKeepWatchView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect area = bounds();
    _tableView->setFrame(CGRectMake(0, kTop, area.size.width, std::max<CGFloat>(0, area.size.height - kTop)));
}
