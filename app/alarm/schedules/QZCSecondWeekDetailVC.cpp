/*
 * Shows one weekday's slots in a table and edits a working copy of them, _weekDetailArray, which
 * viewDidLoad fills from the input and back hands to the delegate. Tapping a row opens a begin
 * picker and then an end picker; sendCurrentSelectTime routes each answer by _selectedIndex, and
 * pickedEnd checks the range before it is inserted or offered for merging. Multi-delete runs on a
 * parallel list of marks, _editMuArray, which also sets the row count while _isEdit is on. The
 * delete bar and the picker overlay hang on the window rather than on the page's view, so the page
 * has to take them down itself.
 */
#include "alarm/schedules/QZCSecondWeekDetailVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "alarm/schedules/SASecondAlarmTask.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCCreatImage.h"

namespace {

// Channels are 0 to 255. Dividing by 255.0 keeps the fraction (44 gives about 0.17); an integer
// division would turn every value below 255 into 0.
UIColor::Ptr rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

CGFloat shorterSide() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height);
}
// Lengths are given for a layout 750 units wide and shrink or grow with the screen's shorter side:
// on a side of 375 points, scaled(100) is 50. Using the shorter side keeps the result the same in
// portrait and landscape.
CGFloat scaled(CGFloat value) { return value / 750.0 * shorterSide(); }

std::string localized(const char* key) { return NSLocalizedString(key, ""); }

// The window the page's overlay and bottom bar live on: the application's first.
UIWindow::Ptr firstWindow() {
    auto application = UIApplication::sharedApplication();
    // Null entries are skipped. With no usable window the key window is returned, which may itself
    // be null, so callers check the result before adding views.
    for (const auto& window : application->windows())
        if (window) return window;
    return application->keyWindow();
}

// Clock value of an "HH:mm" text.
int32_t pickedClock(std::string text) {
    // Dropping the colon gives hour x 100 + minute, "08:30" becoming 830, the same scale as
    // clockValue, so picked times and stored slots compare directly.
    text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
    return PlistValue(text).intValue();
}

// Integer value of part of a text, 0 where the text is too short.
int32_t digitsAt(const std::string& text, size_t from, size_t count = std::string::npos) {
    // substr throws when the start lies beyond the end, so short or empty texts are answered here.
    // For "08:30", start 0 with count 2 gives 8, and start 3 gives 30.
    if (from >= text.size()) return 0;
    return PlistValue(text.substr(from, count)).intValue();
}

UIButton::Ptr textButton(const std::string& title, UIColor::Ptr color, CGFloat fontSize) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(std::move(color), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(fontSize));
    return button;
}

}  // namespace

// Both views are children of the window, which would go on showing them after the page is gone.
QZCSecondWeekDetailVC::~QZCSecondWeekDetailVC() {
    if (_allDeleteButton) _allDeleteButton->removeFromSuperview();
    if (_otherAlertView) _otherAlertView->removeFromSuperview();
}

// ---- Loading and leaving ----

void QZCSecondWeekDetailVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSString::stringWithFormat(localized("second_DetailTime_title"), getWeekString(_weekString)));
    _mergeArray.clear();
    _weekDetailArray = _detailArray ? *_detailArray : NSArray{};
    // The input may come in any order, while the rows and the list handed back by back() are to be
    // sorted by begin, so the copy is sorted once before the table first reads it.
    if (_weekDetailArray.size() >= 2) sortTimeArray(_weekDetailArray);
    _isEdit = false;

    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(rgb(249, 249, 249));
    _tableView->setAccessibilityIdentifier("secondWeekDetailTable");
    // shared_from_this needs the page to be owned by a shared_ptr already, so this cannot move
    // into a constructor.
    auto self = std::static_pointer_cast<QZCSecondWeekDetailVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    // Runs after the list is filled, because the delete item is hidden or shown by whether there
    // are slots.
    creatRightItem();
    buildDeleteBar();
}

void QZCSecondWeekDetailVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Only detached from the window; the member keeps the button, and deleButtonClick attaches it
    // again if the page comes back.
    if (_allDeleteButton) _allDeleteButton->removeFromSuperview();
    // A page that is gone takes its picker with it rather than leaving an overlay over the next page.
    removeOverlay();
}

void QZCSecondWeekDetailVC::back() {
    // The list is sent on every call, changed or not, and before the pop. The delegate is held
    // weakly, so an opener that no longer exists is simply skipped.
    if (auto delegate = _weekDetailDelegate.lock()) delegate->sendWeekDetailVCDataSource(_weekDetailArray, _weekString);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ---- Text and order helpers ----

std::string QZCSecondWeekDetailVC::changeLowTen(const PlistValue& value) { return SASecondAlarmTask::changeLowTen(value); }

std::string QZCSecondWeekDetailVC::getWeekString(const std::string& text) { return SASecondAlarmTask::getWeekString(text); }

int32_t QZCSecondWeekDetailVC::clockValue(const PlistValue& slot, const std::string& bound) {
    return SASecondAlarmTask::clockValue(slot[bound + "_hour"], slot[bound + "_min"]);
}

std::string QZCSecondWeekDetailVC::timeText(const PlistValue& slot, const std::string& bound) {
    return SASecondAlarmTask::timeText(slot[bound + "_hour"], slot[bound + "_min"]);
}

// Each pass puts the smallest remaining begin at position i: begins 900, 700, 800 become 700, 900,
// 800 and then 700, 800, 900. Slots with equal begins may change their relative order, as a swap
// can carry one past the other.
NSArray& QZCSecondWeekDetailVC::sortTimeArray(NSArray& array) {
    // Written as i + 1 < size because size() - 1 would wrap to a huge value on an empty list.
    for (size_t i = 0; i + 1 < array.size(); ++i)
        for (size_t j = i + 1; j < array.size(); ++j)
            if (clockValue(array[i], "begin") > clockValue(array[j], "begin")) std::swap(array[i], array[j]);
    return array;
}

// ---- The right item and multi-delete ----

UIButton::Ptr QZCSecondWeekDetailVC::setRightButton(const std::string& title, const char* identifier,
                                                   void (QZCSecondWeekDetailVC::*action)(const UIButton::Ptr&),
                                                   const char* selector) {
    auto button = textButton(title, UIColor::blackColor(), 15);
    button->setFrame(CGRectMake(0, 0, 60, 44));
    button->setAccessibilityIdentifier(identifier);
    // The page holds the button through its navigation item, so a strong capture would form a
    // cycle and the page would never be freed. Once the page is gone a tap does nothing.
    auto weak = NSWeak<QZCSecondWeekDetailVC>(this);
    button->addTarget(nullptr, [weak, action](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) ((*page).*action)(std::static_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, selector);
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(button);
    navigationItem()->setRightBarButtonItem(item);
    return button;
}

// Builds a new delete button each time, replacing whatever item is there, including the finish
// button of edit mode. Call it after changing _weekDetailArray, since the hidden state is computed
// only here.
void QZCSecondWeekDetailVC::creatRightItem() {
    _deleteButton = setRightButton(localized("delete"), "secondWeekDetailDelete", &QZCSecondWeekDetailVC::deleButtonClick,
                                   "deleButtonClick:");
    _deleteButton->setHidden(_weekDetailArray.empty());
}

void QZCSecondWeekDetailVC::deleButtonClick(const UIButton::Ptr&) {
    if (_weekDetailArray.empty()) return;
    if (_allDeleteButton) {
        // viewWillDisappear may have detached the bar, or no window existed when it was built.
        if (!_allDeleteButton->superview())
            if (auto window = firstWindow()) window->addSubview(_allDeleteButton);
        _allDeleteButton->setHidden(false);
    }
    setRightButton(localized("finish"), "secondWeekDetailFinish", &QZCSecondWeekDetailVC::sureButtonClick, "sureButtonClick:");
    _isEdit = true;
    // One unset mark per slot, index for index with _weekDetailArray. It must be sized before
    // reloadData, because the row count in edit mode is the size of this list.
    _editMuArray.assign(_weekDetailArray.size(), false);
    _tableView->reloadData();
}

// Leaves edit mode without deleting. The marks stay behind but have no effect, as deleButtonClick
// resets them on the next entry.
void QZCSecondWeekDetailVC::sureButtonClick(const UIButton::Ptr&) {
    if (_allDeleteButton) _allDeleteButton->setHidden(true);
    creatRightItem();
    _isEdit = false;
    _tableView->reloadData();
}

void QZCSecondWeekDetailVC::allDeleteButtonClick(const UIButton::Ptr&) {
    if (_allDeleteButton) _allDeleteButton->setHidden(true);
    // The marked slots are copied out first, because each removal shifts the indexes the marks
    // refer to. With slots A, B, C and marks on A and C, marked becomes A, C and the list ends as
    // B.
    NSArray marked;
    for (size_t i = 0; i < _editMuArray.size() && i < _weekDetailArray.size(); ++i)
        if (_editMuArray[i]) marked.push_back(_weekDetailArray[i]);
    // Removal goes by equality, so an identical slot leaves together with the marked one, even if
    // it was not marked itself.
    for (const auto& slot : marked) removeEqualSlots(slot);
    // Comes after the removal so that the delete item is hidden when no slot is left. Edit mode
    // ends even if nothing was marked.
    creatRightItem();
    _isEdit = false;
    _editMuArray.clear();
    _tableView->reloadData();
}

void QZCSecondWeekDetailVC::buildDeleteBar() {
    auto window = firstWindow();
    const CGFloat width = window ? window->bounds().size.width : UIScreen::mainScreen()->bounds().size.width;
    const CGFloat windowHeight = window ? window->bounds().size.height : UIScreen::mainScreen()->bounds().size.height;
    const CGFloat height = scaled(90);
    // A window with a bottom safe area gets the bar 34 points higher. With a window 375 by 812 and
    // such an area, the bar is 45 high and starts at 812 - 45 - 34 = 733.
    const CGFloat raise = window && window->safeAreaInsets().bottom > 0 ? 34 : 0;
    const CGRect frame = CGRectMake(0, windowHeight - height - raise, width, height);
    _allDeleteButton = textButton(localized("second_DetailTime_delete"), UIColor::whiteColor(), 16);
    _allDeleteButton->setFrame(frame);
    _allDeleteButton->setAccessibilityIdentifier("secondWeekDetailDeleteBar");
    const CGRect imageFrame = CGRectMake(0, 0, width, height);
    _allDeleteButton->setBackgroundImage(QZCCreatImage::creatImageFromColors({rgb(44, 158, 254), rgb(80, 173, 252)}, 1, imageFrame),
                                         UIControlStateNormal);
    _allDeleteButton->setBackgroundImage(QZCCreatImage::creatImageFromColors({rgb(5, 140, 254), rgb(44, 158, 254)}, 1, imageFrame),
                                         UIControlStateHighlighted);
    _allDeleteButton->setHidden(true);
    auto weak = NSWeak<QZCSecondWeekDetailVC>(this);
    _allDeleteButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->allDeleteButtonClick(std::static_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "allDeleteButtonClick:");
    // Without a window the bar is still built from the screen's size and is attached later by
    // deleButtonClick.
    if (window) window->addSubview(_allDeleteButton);
}

// Thins the list by value rather than by position, so it works after earlier removals have shifted
// the indexes. A slot that is not in the list changes nothing.
void QZCSecondWeekDetailVC::removeEqualSlots(const PlistValue& slot) {
    const PlistValue kept = slot;  // the argument may be an element of the list being thinned
    _weekDetailArray.erase(std::remove(_weekDetailArray.begin(), _weekDetailArray.end(), kept), _weekDetailArray.end());
}

// ---- The picker overlay ----

void QZCSecondWeekDetailVC::showTimerPickerWithIndex(int32_t index) {
    // Must be set before the overlay is built: showTimeView picks the texts by it,
    // creatSuViewsTitle copies it to _overlayIndex, and sendCurrentSelectTime decides by it which
    // bound an answer belongs to.
    _selectedIndex = index;
    showTimeView();
}

void QZCSecondWeekDetailVC::showTimeView() {
    if (_selectedIndex == 1)
        creatSuViewsTitle(localized("second_DetailTime_startTime"), "", localized("next"), localized("cancel"));
    else
        creatSuViewsTitle(localized("second_DetailTime_endTime"), "", localized("finish"), localized("cancel"));
}

void QZCSecondWeekDetailVC::creatSuViewsTitle(const std::string& title, const std::string&, const std::string& sureTitle,
                                              const std::string& cancelTitle) {
    // At most one overlay of this page exists at a time; a second would cover the first and leave
    // it on the window with no member pointing to it.
    removeOverlay();
    auto window = firstWindow();
    if (!window) return;
    const CGRect bounds = window->bounds();
    _overlayIndex = _selectedIndex;
    // The veil fills the whole window and so lies over the navigation bar too, which keeps touches
    // from reaching the page while a time is being picked.
    auto veil = UIView::viewWithFrame(bounds);
    veil->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.6));
    veil->setAccessibilityIdentifier("secondWeekDetailOverlay");

    const CGFloat boxWidth = 280, titleHeight = 50, buttonHeight = 44;
    const CGFloat boxHeight = titleHeight + HcdDateTimePickerView::pickerHeight + buttonHeight;
    auto box = UIView::viewWithFrame(CGRectMake((bounds.size.width - boxWidth) / 2, (bounds.size.height - boxHeight) / 2,
                                                boxWidth, boxHeight));
    box->setBackgroundColor(UIColor::whiteColor());
    box->layer()->setCornerRadius(8);
    box->setClipsToBounds(true);
    veil->addSubview(box);

    auto titleLabel = NSNew<UILabel>();
    titleLabel->setFrame(CGRectMake(0, 0, boxWidth, titleHeight));
    titleLabel->setText(title);
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    titleLabel->setFont(UIFont::boldSystemFontOfSize(17));
    titleLabel->setTextColor(rgb(51, 51, 51));
    box->addSubview(titleLabel);

    _picker = NSNew<HcdDateTimePickerView>();
    _picker->initWithDatePickerMode(3, NSDate::date());
    _picker->setGetTimeDelegate(std::static_pointer_cast<QZCSecondWeekDetailVC>(shared_from_this()));
    _picker->showHcdDateTimePicker(CGRectMake(0, 0, HcdDateTimePickerView::pickerWidth, HcdDateTimePickerView::pickerHeight));
    // The picker is first laid out at the origin and then moved below the title, in the box's
    // coordinates.
    _picker->setFrame(CGRectMake(0, titleHeight, HcdDateTimePickerView::pickerWidth, HcdDateTimePickerView::pickerHeight));
    box->addSubview(_picker);

    auto weak = NSWeak<QZCSecondWeekDetailVC>(this);
    const std::string titles[] = {cancelTitle, sureTitle};
    for (int tag = 0; tag < 2; ++tag) {
        auto button = textButton(titles[tag], tag == 0 ? rgb(153, 153, 153) : rgb(70, 178, 255), 16);
        // The two buttons share the 280-point box in halves of 140: cancel (tag 0) at x 0, confirm
        // (tag 1) at x 140.
        button->setFrame(CGRectMake(140 * tag, titleHeight + HcdDateTimePickerView::pickerHeight, 140, buttonHeight));
        button->setTag(tag);
        button->setAccessibilityIdentifier(tag == 0 ? "secondWeekDetailPickerCancel" : "secondWeekDetailPickerSure");
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->buttonClick(std::static_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "buttonClick:");
        box->addSubview(button);
    }
    // Added last so that the hairline is drawn over the buttons' top edge.
    auto line = UIView::viewWithFrame(CGRectMake(0, titleHeight + HcdDateTimePickerView::pickerHeight, boxWidth, 0.5));
    line->setBackgroundColor(rgb(227, 227, 231));
    box->addSubview(line);

    _otherAlertView = veil;
    window->addSubview(veil);
}

// Harmless when no overlay is open. It leaves _picker alone; buttonClick clears that itself.
void QZCSecondWeekDetailVC::removeOverlay() {
    if (_otherAlertView) _otherAlertView->removeFromSuperview();
    _otherAlertView = nullptr;
}

void QZCSecondWeekDetailVC::buttonClick(const UIButton::Ptr& button) {
    // The bound and the picker are taken into locals first, which also keeps the picker alive
    // after its view and the member are released.
    const int32_t bound = _overlayIndex;
    auto picker = _picker;
    removeOverlay();
    if (button && button->tag() == 1) {
        // Only this overlay's picker answers: another page's live picker must not hand its time here.
        _picker = nullptr;
        // The answer arrives through sendCurrentSelectTime, which may open the next overlay and
        // store a new _picker. Clearing the member after this call would wipe that new picker.
        if (picker) picker->setDateFormat();
        return;
    }
    _picker = nullptr;
    // Cancelling the begin just closes the overlay. Cancelling the end would lose a begin already
    // picked, so the user is asked first.
    if (bound == 2) endPickerCancelled();
}

void QZCSecondWeekDetailVC::endPickerCancelled() {
    auto weak = NSWeak<QZCSecondWeekDetailVC>(this);
    SAAlertView::showWithTitle(localized("second_set_noSaveTitle"), localized("second_set_noSave"),
                               {localized("cancel"), localized("second_set_exit")}, [weak](NSInteger index) {
                                   auto page = weak.lock();
                                   // Index 0 is the alert's cancel and reopens the end picker with
                                   // the begin still in _beginTimeString. Leaving keeps the list
                                   // as it was, since nothing is written to it before the end is
                                   // accepted.
                                   if (page && index == 0) page->showTimerPickerWithIndex(2);
                               });
}

// ---- The picker's answer ----

void QZCSecondWeekDetailVC::sendCurrentSelectTime(const std::string& time) {
    // Keeps the part after the last space and cuts it to five characters: "2024-05-01 08:30:00"
    // gives "08:30:00" and then "08:30". A text without a space is taken as the time itself.
    const size_t space = time.rfind(' ');
    const std::string last = space == std::string::npos ? time : time.substr(space + 1);
    const std::string picked = last.substr(0, 5);
    if (_selectedIndex == 1) {
        _beginTimeString = picked;
        return showTimerPickerWithIndex(2);
    }
    pickedEnd(picked);
}

void QZCSecondWeekDetailVC::pickedEnd(const std::string& picked) {
    const int32_t end = pickedClock(picked), begin = pickedClock(_beginTimeString);
    // Begin must be strictly before end, so empty slots and slots running past midnight are
    // refused: 22:00 to 06:00 compares 2200 with 600. Only the end is asked again; the begin
    // stays.
    if (begin >= end) {
        STProgressHUD::saas_otherShowErrorWithStatus(localized("devset_dev_alarm_time_tip"));
        return showTimerPickerWithIndex(2);
    }
    _mergeArray.clear();
    for (size_t i = 0; i < _weekDetailArray.size(); ++i) {
        // A slot being changed is about to be replaced, so it must not count as overlapping its
        // own new range.
        if (!_isAddClick && int32_t(i) == _selectIndexPathRow) continue;
        const int32_t b = clockValue(_weekDetailArray[i], "begin"), e = clockValue(_weekDetailArray[i], "end");
        // Both comparisons include equality, so slots that merely touch are merged too: a picked
        // 08:00-10:00 meets a stored 10:00-12:00 because 1000 >= 1000 and 800 <= 1200.
        if (end >= b && begin <= e) {
            const std::string index = NSString::stringWithFormat("%d", int(i));
            if (std::find(_mergeArray.begin(), _mergeArray.end(), index) == _mergeArray.end()) _mergeArray.push_back(index);
        }
    }
    // Stored before the alert is shown, because mergeSure reads it once the user agrees.
    _endTimeString = picked;
    if (!_mergeArray.empty()) return showMergeAlert();
    if (!_isAddClick && _selectIndexPathRow >= 0 && size_t(_selectIndexPathRow) < _weekDetailArray.size())
        _weekDetailArray.erase(_weekDetailArray.begin() + _selectIndexPathRow);
    insertSlot();
}

void QZCSecondWeekDetailVC::showMergeAlert() {
    auto weak = NSWeak<QZCSecondWeekDetailVC>(this);
    SAAlertView::showWithTitle(localized("second_DetailTime_duplication"), "", {localized("cancel"), localized("sure")},
                               [weak](NSInteger index) {
                                   auto page = weak.lock();
                                   // Index 1 is the confirming button. On cancel the picked range
                                   // is dropped and the list stays unchanged.
                                   if (page && index == 1) page->mergeSure();
                               });
}

void QZCSecondWeekDetailVC::mergeSure() {
    // The indexes in _mergeArray refer to the list before any removal, so they are looked up in
    // this copy while the real list shrinks.
    const NSArray copy = _weekDetailArray;
    if (!_isAddClick && _selectIndexPathRow >= 0 && size_t(_selectIndexPathRow) < _weekDetailArray.size())
        _weekDetailArray.erase(_weekDetailArray.begin() + _selectIndexPathRow);
    for (const auto& text : _mergeArray) {
        const int index = PlistValue(text).intValue();
        if (index < 0 || size_t(index) >= copy.size()) continue;
        const PlistValue& slot = copy[size_t(index)];
        // The range grows to cover each overlapping slot. Picking 09:30-12:00 over 08:00-10:00 and
        // 11:00-13:00 moves the begin to 08:00 at the first and the end to 13:00 at the second,
        // leaving one slot, 08:00-13:00.
        if (pickedClock(_endTimeString) < clockValue(slot, "end")) _endTimeString = timeText(slot, "end");
        if (clockValue(slot, "begin") < pickedClock(_beginTimeString)) _beginTimeString = timeText(slot, "begin");
        removeEqualSlots(slot);
    }
    insertSlot();
}

// Appends the range held in _beginTimeString and _endTimeString as a slot of this page's day.
// Callers first remove what it replaces. The sort then restores the order, and the new right item
// shows delete again if this is the first slot.
void QZCSecondWeekDetailVC::insertSlot() {
    _weekDetailArray.push_back(PlistValue(SASecondAlarmTask::makeSlot(_weekString, digitsAt(_beginTimeString, 0, 2),
                                                                      digitsAt(_beginTimeString, 3), digitsAt(_endTimeString, 0, 2),
                                                                      digitsAt(_endTimeString, 3))));
    if (_weekDetailArray.size() >= 2) sortTimeArray(_weekDetailArray);
    creatRightItem();
    _tableView->reloadData();
}

// ---- The table ----

bool QZCSecondWeekDetailVC::hasAddRow() const {
    // The add row is missing in edit mode, where rows must match the marks, and when the list
    // holds exactly slotLimit() slots.
    return !_isEdit && _weekDetailArray.size() != size_t(slotLimit());
}

NSInteger QZCSecondWeekDetailVC::numberOfRowsInSection(UITableView&, NSInteger) {
    if (_isEdit) return NSInteger(_editMuArray.size());
    return NSInteger(_weekDetailArray.size()) + (hasAddRow() ? 1 : 0);
}

CGFloat QZCSecondWeekDetailVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return scaled(100); }

UITableViewCell::Ptr QZCSecondWeekDetailVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    static const std::string identifier = "secondWeekDetailCell";
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = NSAlloc<UITableViewCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, identifier);
    }
    // A reused cell still carries its former row's views. The loop runs over a copy because
    // removing a subview changes the list being walked.
    for (const auto& subview : std::vector<UIView::Ptr>(cell->contentView()->subviews())) subview->removeFromSuperview();
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);

    const CGFloat width = tableView.bounds().size.width, height = scaled(100), inset = scaled(30);
    const size_t row = size_t(indexPath.row);
    const bool isSlot = row < _weekDetailArray.size();
    auto titleLabel = NSNew<UILabel>();
    titleLabel->setFrame(CGRectMake(inset, 0, width / 2, height));
    titleLabel->setFont(UIFont::systemFontOfSize(15));
    titleLabel->setTextColor(rgb(51, 51, 51));
    titleLabel->setTag(kTitleTag);
    cell->contentView()->addSubview(titleLabel);

    auto icon = NSNew<UIImageView>();
    if (_isEdit) {
        const bool marked = row < _editMuArray.size() && _editMuArray[row];
        icon->setImage(UIImage::imageNamed(marked ? "icon_btn_select" : "icon_btn_unselect"));
        icon->setFrame(CGRectMake(width - inset - 20, (height - 20) / 2, 20, 20));
    } else {
        icon->setImage(UIImage::imageNamed("home_enter"));
        icon->setFrame(CGRectMake(width - inset - 12, (height - 12) / 2, 12, 12));
    }
    icon->setTag(kIconTag);
    cell->contentView()->addSubview(icon);

    if (isSlot) {
        const PlistValue& slot = _weekDetailArray[row];
        // The number is the row's position in the sorted list, so a slot's number can change when
        // others are added or removed.
        titleLabel->setText(NSString::stringWithFormat(localized("second_DetailTime_securityPlan"),
                                                       getWeekString(slot["week"].stringValue()), int(row + 1)));
        auto timeLabel = NSNew<UILabel>();
        // Placed from the icon's frame, which therefore has to be set earlier. At a width of 375
        // outside edit mode the icon starts at 348, so the time text spans 200 to 340.
        const CGFloat right = icon->frame().origin.x - 8;
        timeLabel->setFrame(CGRectMake(right - 140, 0, 140, height));
        timeLabel->setTextAlignment(NSTextAlignmentRight);
        timeLabel->setFont(UIFont::systemFontOfSize(15));
        timeLabel->setTextColor(rgb(102, 102, 102));
        timeLabel->setTag(kTimeTag);
        timeLabel->setText(NSString::stringWithFormat("%@-%@", timeText(slot, "begin"), timeText(slot, "end")));
        cell->contentView()->addSubview(timeLabel);
    } else {
        titleLabel->setText(localized("second_DetailTime_add"));
    }

    // The last row's line runs the full width; the others start at the title's inset.
    const bool last = indexPath.row + 1 == numberOfRowsInSection(tableView, indexPath.section);
    const CGFloat lineX = last ? 0 : inset;
    auto line = UIView::viewWithFrame(CGRectMake(lineX, height - 0.5, width - lineX, 0.5));
    line->setBackgroundColor(rgb(227, 227, 231));
    cell->contentView()->addSubview(line);
    return cell;
}

void QZCSecondWeekDetailVC::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    if (_isEdit) {
        if (row >= _editMuArray.size()) return;
        _editMuArray[row] = !_editMuArray[row];
        return tableView.reloadData();
    }
    if (row < _weekDetailArray.size()) {
        _isAddClick = false;
        _selectIndexPathRow = int32_t(row);
    } else {
        // _selectIndexPathRow keeps its old value here, so code that uses it has to check
        // _isAddClick first.
        _isAddClick = true;
    }
    showTimerPickerWithIndex(1);
}

bool QZCSecondWeekDetailVC::canEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Swipe deletion is offered on slot rows only, not on the add row, and not during
    // multi-delete, where a removal would put the marks out of step with the slots.
    return !_isEdit && size_t(indexPath.row) < _weekDetailArray.size();
}

UITableViewCellEditingStyle QZCSecondWeekDetailVC::editingStyleForRowAtIndexPath(UITableView& tableView,
                                                                               const NSIndexPath& indexPath) {
    return canEditRowAtIndexPath(tableView, indexPath) ? UITableViewCellEditingStyleDelete : UITableViewCellEditingStyleNone;
}

std::string QZCSecondWeekDetailVC::titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return localized("delete");
}

void QZCSecondWeekDetailVC::commitEditingStyle(UITableView&, UITableViewCellEditingStyle style, const NSIndexPath& indexPath) {
    if (style != UITableViewCellEditingStyleDelete || _isEdit) return;
    const size_t row = size_t(indexPath.row);
    if (row >= _weekDetailArray.size()) return;
    // Removes just this position, unlike the delete bar, which removes by equality. The order of
    // the remaining slots holds, so no sort is needed.
    _weekDetailArray.erase(_weekDetailArray.begin() + NSInteger(row));
    creatRightItem();
    _tableView->reloadData();
}
