/*
 * Switches between a table of trails and a record panel, and turns taps in either into one set of
 * codes for the page's delegate. A tap in a row is stored in _indexPath before it is translated;
 * the panel's buttons carry no row of their own and send that stored one. Both faces are built
 * once in initWithFrame, which must come before the other calls because they use the subviews
 * unchecked.
 */
#include "ptz/SADeviceTrackView.h"

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "ptz/SAPTZSetList.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"

namespace {

const char* const kTrailCell = "SATrailTableCell";

}  // namespace

void SADeviceTrackView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    creatSubViews();
}

void SADeviceTrackView::creatSubViews() {
    // The panel must exist before panelButton is called, since that adds each button to it. It
    // starts hidden, so the list shows first.
    _recordBackView = UIView::viewWithFrame(bounds());
    _recordBackView->setHidden(true);
    addSubview(_recordBackView);

    auto stop = panelButton(stopRecordTag);
    stop->setFrame(CGRectMake(lvAdaptedWidth(135), lvAdaptedWidth(56), lvAdaptedWidth(106), lvAdaptedWidth(32)));
    // Half the button's height of 32, which rounds its ends fully.
    stop->layer()->setCornerRadius(lvAdaptedWidth(16));
    stop->layer()->setBorderWidth(1);
    stop->layer()->setBorderColor(LVColor::lv_colorWithHexString("#EEEEEE")->CGColor());
    auto mark = UIView::viewWithFrame(CGRectMake(lvAdaptedWidth(15), lvAdaptedWidth(10), lvAdaptedWidth(13), lvAdaptedWidth(12)));
    mark->setBackgroundColor(LVColor::lv_colorWithHexString("#FF4C3C"));
    mark->layer()->setCornerRadius(lvAdaptedWidth(2));
    // The mark lies on top of the button; without this it would take the touches that land on it,
    // and the button would miss them.
    mark->setUserInteractionEnabled(false);
    stop->addSubview(mark);
    // Before scaling, the label starts at 15 + 13 + 6 = 34 and ends at 94, inside the button's
    // width of 106.
    auto label = UILabel::labelWithFrame(
        CGRectMake(CGRectGetMaxX(mark->frame()) + lvAdaptedWidth(6), lvAdaptedWidth(6), lvAdaptedWidth(60), lvAdaptedWidth(20)));
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    label->setText(NSLocalizedString("ptz_trail_stop_record", ""));
    stop->addSubview(label);

    auto back = panelButton(recordBackTag);
    back->setFrame(CGRectMake(0, 0, lvAdaptedWidth(40), lvAdaptedWidth(40)));
    back->setImage(UIImage::imageNamed("ptz_trail_back"), UIControlStateNormal);

    auto self = std::static_pointer_cast<SADeviceTrackView>(shared_from_this());
    _tableView = SAPTZSetList::makeTable(bounds(), self, self);
    _tableView->registerClass<SATrailTableCell>(kTrailCell);
    addSubview(_tableView);
    _emptyState = SAPTZSetList::attachEmptyState(_tableView);
}

// The tag doubles as the code that buttonClick sends to the page, so it must be one the delegate
// knows.
UIButton::Ptr SADeviceTrackView::panelButton(NSInteger tag) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTag(tag);
    // The view owns the panel, the panel its buttons and each button its action; a strong pointer
    // here would close that circle and keep the view alive for good.
    auto weak = NSWeak<SADeviceTrackView>(this);
    button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto view = weak.lock()) view->buttonClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "buttonClick:");
    _recordBackView->addSubview(button);
    return button;
}

void SADeviceTrackView::setTrailS(Trails trails) {
    _trailS = std::move(trails);
    _tableView->reloadData();
    _emptyState->updateForItemCount(numberOfRowsInSection(*_tableView, 0));
}

// Only the vertical position is changed; the caller sets x and size beforehand. A null view is
// ignored.
void SADeviceTrackView::recordViewAddView(const UIView::Ptr& view) {
    if (!view) return;
    CGRect frame = view->frame();
    frame.origin.y = lvAdaptedWidth(128);
    view->setFrame(frame);
    _recordBackView->addSubview(view);
}

// The two are set to opposite values, so exactly one of list and panel is visible after the call.
void SADeviceTrackView::recordOpenStatus(bool open) {
    _recordBackView->setHidden(!open);
    _tableView->setHidden(open);
}

void SADeviceTrackView::buttonClick(const UIButton::Ptr& button) {
    // The cast in panelButton gives null for a sender that is not a UIButton.
    if (!button) return;
    if (auto delegate = _clickDelegate.lock()) delegate->trailClickCallBackType(button->tag(), _indexPath);
}

void SADeviceTrackView::trailCellClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) {
    _indexPath = withIndexPath;
    // The row's numbers differ from the page's: its 1 becomes 4 (run or stop) and its 2 becomes 1
    // (record); other types are dropped. For example, a 2 from row 3 sends 1 with row 3, and a
    // later tap on the stop button sends 2, again with row 3.
    const NSInteger up = type == 1 ? 4 : type == 2 ? 1 : 0;
    if (up == 0) return;
    if (auto delegate = _clickDelegate.lock()) delegate->trailClickCallBackType(up, withIndexPath);
}

NSInteger SADeviceTrackView::numberOfRowsInSection(UITableView&, NSInteger) {
    return NSInteger(_trailS.size());
}

UITableViewCell::Ptr SADeviceTrackView::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<SATrailTableCell>(tableView.dequeueReusableCellWithIdentifier(kTrailCell, indexPath));
    if (!cell) return cell;
    const NSInteger row = indexPath.row;
    // A reused cell still holds its earlier trail, so a row outside the array is given a null
    // model to clear it.
    cell->setModel(row >= 0 && size_t(row) < _trailS.size() ? _trailS[size_t(row)] : nullptr);
    cell->setIndexPath(indexPath);
    cell->setTrailCellDelegate(std::static_pointer_cast<SADeviceTrackView>(shared_from_this()));
    return cell;
}

CGFloat SADeviceTrackView::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return SAPTZSetList::rowHeight(); }
CGFloat SADeviceTrackView::heightForHeaderInSection(UITableView&, NSInteger) { return SAPTZSetList::headerHeight(); }
UIView::Ptr SADeviceTrackView::viewForHeaderInSection(UITableView&, NSInteger) { return SAPTZSetList::header(bounds().size.width); }

// Both faces are resized, the hidden one too, so that recordOpenStatus only has to switch
// visibility. The empty state is updated after the table has its new size.
void SADeviceTrackView::layoutSubviews() {
    UIView::layoutSubviews();
    _recordBackView->setFrame(bounds());
    _tableView->setFrame(bounds());
    _emptyState->updateForItemCount(numberOfRowsInSection(*_tableView, 0));
}
