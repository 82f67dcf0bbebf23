/*
 * Shows one day's pictures of a device in a grid and fetches them one at a time into a cache
 * folder. A day query loads the list page by page and a month query gives the calendar its marked
 * days; both end in handleReply, which drops replies of an older generation. Once the list is in,
 * the download chain runs: downloadPic checks the state and has the folder listed, downloadStep
 * starts the next picture that is not cached, and finishTransfer carries on from there. The
 * chain's state lives in _downloadIndex, _isDownLoad and _runNames, and replies and player events
 * reach it on the main queue.
 */
#include "timeline/SCPlayBackPicViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSCalendar.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "common/tools/QZCDateFormatter.h"
#include "common/tools/ToolBox.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "timeline/SAPhotosDisplayViewController.h"
#include "timeline/SAPicPlayBackCache.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;
// The grid registers its classes under these names, and dequeuing works only with the same names.
const std::string kPicCellId = "playbackPicListCollectionCell", kPicHeaderId = "headerViewIdentifier";

std::string picText(const char* key) { return NSLocalizedString(key, ""); }

UIColor::Ptr picRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// The shorter side is the same in portrait and landscape, so sizes scaled from it do not change
// with rotation. On a screen 375 points wide, 32 * s / 750 gives 16.
double picShorterSide() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height);
}

// Days are compared as texts on this page, so each day text has to keep this one form.
std::string picDayText(const NSDate& date) {
    return QZCDateFormatter::sharedInstance()->formatterWithString("yyyy-MM-dd")->stringFromDate(date);
}

// Has no value when the text does not read as a day; callers bring their own fallback, mostly
// today.
std::optional<NSDate> dateOfDay(const std::string& text) {
    return QZCDateFormatter::sharedInstance()->formatterWithString("yyyy-MM-dd")->dateFromString(text);
}

// Y, M, D of a "yyyy-MM-dd" text (a date-and-time text is cut at its first blank).
std::array<long long, 3> partsOfDay(std::string text) {
    // Without a blank, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find(' '));
    std::array<long long, 3> parts{0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t dash = text.find('-', start);
        // For "2024-03-05" the dashes are found at 4 and 7, and the third round takes the rest of
        // the text, giving 2024, 3 and 5.
        parts[size_t(i)] = NSString::integerValue(text.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        // A text with fewer dashes ends here and leaves the remaining parts at 0: "2024-03" gives
        // 2024, 3, 0.
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    return parts;
}

// The request takes the time as separate numbers, so month and day go out without leading zeros.
PlistValue timeParam(long long y, long long m, long long d, long long hour, long long minute, long long second) {
    return PlistValue(NSDictionary{{"year", y}, {"month", m}, {"day", d}, {"hour", hour}, {"min", minute}, {"sec", second}});
}

}  // namespace

// The scheduled blocks hold the page weakly and would do nothing after this; cancelling them just
// keeps them from lingering in the run loop. A running transfer has to be stopped by its id, as it
// would otherwise go on without its page.
SCPlayBackPicViewController::~SCPlayBackPicViewController() {
    auto loop = NSRunLoop::mainRunLoop();
    if (_nextTask) loop->cancelScheduledBlock(_nextTask);
    if (_reloadTask) loop->cancelScheduledBlock(_reloadTask);
    if (_isDownLoad) QZSPlayerSDK::shareInstanceSDK()->playerStopDownLoadPicturePlayerId(_playid);
}

// --- Views -----------------------------------------------------------------------------------------------

const std::shared_ptr<SARTVideoCalendarView>& SCPlayBackPicViewController::calendarView() {
    // Built at first use. Code that must not create a calendar, such as viewWillDisappear, tests
    // _calendarView instead of calling this.
    if (!_calendarView) {
        _calendarView = NSNew<SARTVideoCalendarView>();
        _calendarView->setDelegate(std::static_pointer_cast<VideoCalenderViewDelegate>(self<SCPlayBackPicViewController>()));
    }
    return _calendarView;
}

const UIView::Ptr& SCPlayBackPicViewController::noPicDataView() {
    if (!_noPicDataView) {
        const double s = picShorterSide();
        _noPicDataView = UIView::viewWithFrame(view()->bounds());
        auto image = NSAlloc<UIImageView>();
        image->initWithImage(UIImage::imageNamed("image_file_nodata"));
        // With s at 360 the picture is 129 by 111 points, its top at 100, and the label below
        // starts at 100 + 111 + 20 = 231.
        const double width = 258 * s / 720, height = 222 * s / 720;
        image->setFrame(CGRectMake((view()->bounds().size.width - width) / 2, 200 * s / 720, width, height));
        _noPicDataView->addSubview(image);
        auto label = NSNew<UILabel>();
        label->setText(picText("mine_no_image"));
        label->setNumberOfLines(0);
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextColor(picRgb(140, 144, 148));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setFrame(CGRectMake(0, CGRectGetMaxY(image->frame()) + 40 * s / 720, view()->bounds().size.width, 20));
        label->setAccessibilityIdentifier("picPlaybackNoData");
        _noPicDataView->addSubview(label);
    }
    return _noPicDataView;
}

const UICollectionView::Ptr& SCPlayBackPicViewController::collectionViewPic() {
    if (!_collectionViewPic) {
        // Four cells fit in a row: with s at 375, w is (375 - 16 - 30) / 4 = 82.25, and four of
        // them take 329 of the 345 points the grid has in portrait. The height adds 13 points for
        // the time label.
        const double s = picShorterSide(), w = (s - 32 * s / 750 - 30) / 4;
        // Kept in a field because cellForItemAtIndexPath lays out the picture and label from the
        // same size.
        _cellSize = CGSizeMake(w, w + 26 * s / 750);
        auto layout = NSNew<UICollectionViewFlowLayout>();
        layout->setScrollDirection(UICollectionViewScrollDirectionVertical);
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(0);
        layout->setItemSize(_cellSize);
        layout->setHeaderReferenceSize(CGSizeMake(view()->bounds().size.width, 30 * s / 750));
        _collectionViewPic = UICollectionView::collectionViewWithFrame(CGRectZero, layout);
        // The empty state lies under the grid on the white page (the stand-in grid has no background view).
        _collectionViewPic->setBackgroundColor(UIColor::clearColor());
        _collectionViewPic->setBounces(false);
        _collectionViewPic->setAllowsMultipleSelection(false);
        // Both classes must be registered before the data source is asked for a cell or a header,
        // since dequeuing an unregistered identifier fails.
        _collectionViewPic->registerClass<UICollectionViewCell>(kPicCellId);
        _collectionViewPic->registerClassForSupplementaryView<UICollectionReusableView>(
            UICollectionElementKindSectionHeader, kPicHeaderId);
        _collectionViewPic->setAccessibilityIdentifier("picPlaybackGrid");
        const auto me = self<SCPlayBackPicViewController>();
        _collectionViewPic->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
        _collectionViewPic->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    }
    return _collectionViewPic;
}

// Runs at load and again for each picked day. The label is kept, while the arrow, the container
// and the tap are built anew so that the widths fit the new text.
void SCPlayBackPicViewController::setTitleDate(const std::string& day) {
    const double s = picShorterSide();
    if (!_titleDateLable) {
        _titleDateLable = NSNew<UILabel>();
        _titleDateLable->setFont(UIFont::systemFontOfSize(18));
        _titleDateLable->setTextColor(UIColor::blackColor());
        _titleDateLable->setTextAlignment(NSTextAlignmentCenter);
        _titleDateLable->setBackgroundColor(UIColor::clearColor());
        _titleDateLable->setAccessibilityIdentifier("picPlaybackTitle");
    }
    _titleDateLable->setText(day);
    // The width is measured first, as the frame set next adds 10 points to the measured text.
    _titleDateLable->sizeToFit();
    _titleDateLable->setFrame(CGRectMake(0, 0, _titleDateLable->frame().size.width + 10, 44));
    auto icon = NSAlloc<UIImageView>();
    auto arrow = UIImage::imageNamed("icon_nav_normal");
    // Template rendering lets the tint colour below take effect; without it the image keeps its
    // own colours.
    icon->initWithImage(arrow ? arrow->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate) : nullptr);
    icon->setTintColor(UIColor::blackColor());
    // At s = 375 the factor 2 * s / 750 is 1, so the arrow shows at its own size. A missing image
    // counts as zero size and the title still works.
    const CGSize size = arrow ? CGSizeMake(arrow->size().width * 2 * s / 750, arrow->size().height * 2 * s / 750) : CGSizeZero;
    const double gap = 10 * s / 750, labelWidth = _titleDateLable->frame().size.width;
    icon->setFrame(CGRectMake(labelWidth + gap, (44 - size.height) / 2, size.width, size.height));
    auto title = UIView::viewWithFrame(CGRectMake(0, 0, labelWidth + gap + size.width, 44));
    title->setBackgroundColor(UIColor::clearColor());
    // Adding the label to the new container takes it out of the former one, as a view has a single
    // superview.
    title->addSubview(_titleDateLable);
    title->addSubview(icon);
    title->setAccessibilityIdentifier("picPlaybackTitleView");
    auto tap = NSNew<UITapGestureRecognizer>();
    // The page holds its title view and so this tap; a strong reference here would close a cycle
    // and keep the page alive.
    const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
    tap->initWithTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto page = weak.lock()) page->shwoAccuratePlaybackDate();
    });
    title->addGestureRecognizer(tap);
    navigationItem()->setTitleView(title);
}

void SCPlayBackPicViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // A day set before loading is kept; without one the page opens on today.
    if (_picDateStr.empty()) _picDateStr = picDayText(NSDate::date());
    _selectDate = dateOfDay(_picDateStr);
    if (!_selectDate) {
        // A day text that does not read is today.
        _picDateStr = picDayText(NSDate::date());
        _selectDate = dateOfDay(_picDateStr);
    }
    _getAlarmImageListDict = NSDictionary{};
    const CGRect bounds = view()->bounds();
    // The getter has to run before _noPicDataView is used, because it creates the view. The same
    // goes for the grid below.
    noPicDataView()->setFrame(bounds);
    view()->addSubview(_noPicDataView);
    collectionViewPic()->setFrame(CGRectMake(15, 0, bounds.size.width - 30, bounds.size.height));
    view()->addSubview(_collectionViewPic);
    setTitleDate(_picDateStr);
    view()->setBackgroundColor(UIColor::whiteColor());
    // Asked for after both views exist, because the query empties the grid and shows the empty
    // state while it waits.
    gotoPicList();

    _backButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _backButton->setFrame(CGRectMake(bounds.size.width - 20 - 56, bounds.size.height - lvTabbarSafeBottomMargin() - 48 - 56, 56, 56));
    // Half of the 56-point side, which makes the button round.
    _backButton->layer()->setCornerRadius(28);
    _backButton->setBackgroundColor(UIColor::clearColor());
    _backButton->setImage(UIImage::imageNamed("backtovideo"), UIControlStateNormal);
    _backButton->setAccessibilityIdentifier("picPlaybackBackToVideo");
    const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
    _backButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->back();
    }, UIControlEventTouchUpInside);
    view()->addSubview(_backButton);
    // The block's id is not kept and nothing cancels it, so it holds the page weakly and does
    // nothing when the page is gone within that second.
    NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(1, [weak] {
        if (auto page = weak.lock()) page->view()->bringSubviewToFront(page->_backButton);
    });
}

// Takes the chain up again after a return to the page. On the first showing the list is still
// empty, and the reply to the day query starts the chain instead.
void SCPlayBackPicViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    _hasBack = false;
    if (!_pictures->empty()) openTimerToDownload();
}

void SCPlayBackPicViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // The timer object is shared and may still be armed while no transfer runs, for example during
    // the folder listing, so it is cancelled apart from stopDownload.
    NBVTimeOutTools::sharedInstance()->invalidate();
    if (_isDownLoad) stopDownload();
    endRun();
    if (_calendarView) _calendarView->dismiss();
}

void SCPlayBackPicViewController::back() {
    // Set before the pop: from here on getPlayBackPicListWithDate and downloadPic return at once,
    // so a late reply starts neither a query nor a transfer.
    _hasBack = true;
    if (_isDownLoad) stopDownload();
    endRun();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}

// --- Lists -----------------------------------------------------------------------------------------------

void SCPlayBackPicViewController::gotoPicList() { getPlayBackPicListWithDate(dateOfDay(_picDateStr), 0, true); }

// Asks for one page of a day's list, counted from 0. Page 0 starts a day over: it empties the list
// and raises _dayGeneration, so replies still on their way for the former load are dropped. Later
// pages keep the generation and are appended in handleReply. Without a date, today is asked for.
void SCPlayBackPicViewController::getPlayBackPicListWithDate(const std::optional<NSDate>& date, int index, bool showLoading) {
    if (_hasBack) return;
    if (showLoading) STProgressHUD::show();
    _picDateStr = picDayText(date.value_or(NSDate::date()));
    const auto [y, m, d] = partsOfDay(_picDateStr);
    const long long channel = _deviceModel ? _deviceModel->remoteChannel() : 0;
    // The range covers the whole day, from 0:00:00 to 23:59:59.
    _getAlarmImageListDict["start_time"] = timeParam(y, m, d, 0, 0, 0);
    _getAlarmImageListDict["end_time"] = timeParam(y, m, d, 23, 59, 59);
    _getAlarmImageListDict["page"] = (long long)index;
    _getAlarmImageListDict["page_size"] = (long long)kPageSize;
    _getAlarmImageListDict["channelid"] = channel;
    const NSDictionary command{{"method", "snap_file_list_get"}, {"param", PlistValue(_getAlarmImageListDict)}};
    // The chain starts over from the first picture once the list is in; pictures already cached
    // cost it no transfer.
    _downloadIndex = 0;
    if (index == 0) {
        ++_dayGeneration;
        _emptyRetries = 0;
        _pictures->clear();
        if (_collectionViewPic) _collectionViewPic->reloadData();
        // The list is empty at this point, so the empty state shows until handleReply finds
        // pictures.
        if (_noPicDataView) _noPicDataView->setHidden(false);
    }
    ++_dayQueries;
    // Copied into the callbacks, so each reply is compared with the generation it was asked under
    // and not with the newest one.
    const int generation = _dayGeneration;
    const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
    SASecondVideoTRequest::secondSendDataWithModel(
        _deviceModel, command,
        [weak, index, generation](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || generation != page->_dayGeneration) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply can arrive and still carry an error: anything but code 1000 counts as a
            // failed query.
            if (!base || base->code() != 1000) return page->dayQueryFailed(true);
            const auto model = SAPicPlayBackModel::modelWithDataText(base->data().isString() ? base->data().stringValue() : "");
            if (!model) return page->dayQueryFailed(true);
            page->handleReply(model, index, generation);
        },
        [weak, generation](const Task&, const NSError&) {
            // The command layer has shown its own text.
            if (auto page = weak.lock(); page && generation == page->_dayGeneration) page->dayQueryFailed(false);
        });
}

// Closes a failed day query. Clearing _hasChangeDate matters beyond the text: while it is set,
// downloadPic ends each run at once, so the chain would stay blocked. Pictures that were already
// loaded stay in the list.
void SCPlayBackPicViewController::dayQueryFailed(bool showText) {
    STProgressHUD::dismiss();
    if (showText) STProgressHUD::saas_otherShowErrorWithStatus(picText("network_error_again"));
    _hasChangeDate = false;
}

// Asks which days of the given day's month have pictures. The calendar is opened or updated by
// handleReply when the answer comes, not here.
void SCPlayBackPicViewController::datePickerBtnClick(const std::string& day, bool showLoading) {
    _downloadIndex = 0;
    // Takes away the marks of the month shown before, which would otherwise stand on the wrong
    // days until the reply arrives.
    calendarView()->setBitMap("");
    _picDateStr = day;
    const auto [y, m, d] = partsOfDay(day);
    (void)d;
    // Only the year and month count: "2024-02-17" gives "2024-02-01" and so 29 days. If the text
    // does not read, the range ends on day 31.
    const auto first = dateOfDay(NSString::stringWithFormat("%04lld-%02lld-01", y, m));
    const int days = first ? totaldaysInThisMonth(*first) : 31;
    const long long channel = _deviceModel ? _deviceModel->remoteChannel() : 0;
    const NSDictionary command{{"method", "snap_file_data_list_get"},
                               {"param", PlistValue(NSDictionary{{"start_time", timeParam(y, m, 1, 0, 0, 0)},
                                                                 {"end_time", timeParam(y, m, days, 23, 59, 59)},
                                                                 {"channelid", channel}})}};
    if (_isDownLoad) stopDownload();
    endRun();
    if (showLoading) STProgressHUD::show();
    // The month has a counter of its own, so asking for a month does not make a day list still on
    // its way outdated, and the other way round.
    const int generation = ++_monthGeneration;
    const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
    SASecondVideoTRequest::secondSendDataWithModel(
        _deviceModel, command,
        [weak, showLoading, generation](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            if (showLoading) STProgressHUD::dismiss();
            if (generation != page->_monthGeneration) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!base || base->code() != 1000) return;
            auto model = SAPicPlayBackModel::modelWithDataText(base->data().isString() ? base->data().stringValue() : "");
            if (!model) {
                // Unreadable: the calendar opens with no day marked, as after a device error.
                model = NSNew<SAPicPlayBackModel>();
                // handleReply picks its branch by this text; without it the model would be dropped
                // and the calendar would not open.
                model->method = "snap_file_data_list_get";
            }
            page->handleReply(model, 0, generation);
        },
        [showLoading](const Task&, const NSError&) {
            if (showLoading) STProgressHUD::dismiss();
        });
}

// Common end of the day and the month query: the model's method decides which of the two it is and
// which counter the generation is held against. The page number matters for day lists only.
void SCPlayBackPicViewController::handleReply(const SAPicPlayBackModel::Ptr& model, int page, int generation) {
    // Handled on a later turn of the main queue, as the device callback of the design posts it.
    const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
    dispatch_async(dispatch_get_main_queue(), [weak, model, page, generation] {
        auto me = weak.lock();
        if (!me || !model) return;
        const bool ok = model->succeeded();
        if (model->method == "snap_file_data_list_get") {
            // Tested again although the caller did so, since a newer query may have started
            // between the posting and this turn.
            if (generation != me->_monthGeneration) return;
            std::string bitmap;
            if (ok) {
                me->_picDateList.clear();
                if (model->result)
                    for (const auto& day : model->result->data_list) {
                        if (!day) continue;
                        // Must come out exactly as the date formatter writes a day, because
                        // calenderViewSelectCalendarDate looks the picked day up in this list as
                        // text.
                        me->_picDateList.push_back(day->year + "-" + SAPicPlayBackCache::changeLowTen(NSString::integerValue(day->month)) +
                                                   "-" + SAPicPlayBackCache::changeLowTen(NSString::integerValue(day->day)));
                    }
                bitmap = me->getDates(me->_picDateList);
            }
            // The getter makes sure the calendar exists, which the direct use of _calendarView in
            // the next line relies on.
            me->calendarView()->setBitMap(bitmap);
            // A calendar that is already open, as after a change of month, just gets its new
            // marks.
            if (!me->_calendarView->isShow()) me->showCalendarView();
            return;
        }
        if (model->method != "snap_file_list_get" || generation != me->_dayGeneration) return;
        if (!ok) return me->dayQueryFailed(true);
        const Pictures got = model->result ? model->result->snap_list : Pictures{};
        const long long total = model->result ? model->result->total_cnt : 0;
        if (page == 0) *me->_pictures = got;
        else me->_pictures->insert(me->_pictures->end(), got.begin(), got.end());
        // Null entries go out here, so the code that reads the list can dereference each entry
        // without a test.
        std::erase(*me->_pictures, nullptr);
        if (me->_collectionViewPic) me->_collectionViewPic->reloadData();
        if (me->_noPicDataView) me->_noPicDataView->setHidden(!me->_pictures->empty());
        // Counts what was asked for, not what came. With a page size of 20 and a total of 45,
        // pages 0 and 1 reach 20 and 40 and lead to another query, while page 2 reaches 60 and
        // ends the list.
        if ((long long)(page + 1) * kPageSize < total) {
            // A page that comes back empty is asked again a few times, then the list ends there.
            if (!got.empty()) {
                me->_emptyRetries = 0;
                // Pages follow _selectDate and not _picDateStr, because browsing the calendar's
                // months changes _picDateStr.
                return me->getPlayBackPicListWithDate(me->_selectDate, page + 1, false);
            }
            if (++me->_emptyRetries <= kEmptyPageRetries) return me->getPlayBackPicListWithDate(me->_selectDate, page, false);
        }
        STProgressHUD::dismiss();
        // Has to be cleared before the chain starts, since downloadPic ends a run while it is set.
        // The chain starts with the last page, when the list no longer grows.
        me->_hasChangeDate = false;
        if (!me->_pictures->empty()) me->openTimerToDownload();
    });
}

// Makes the calendar's marks: one character for each day of the month, '1' for a day with
// pictures. For February 2024 the text has 29 characters, and "2024-02-03" sets the one at index
// 2.
std::string SCPlayBackPicViewController::getDates(const std::vector<std::string>& days) const {
    // The first 8 characters are the year and month with both dashes, so "2024-02-17" becomes
    // "2024-02-01". A month that does not read gives a count of 0 and an empty text.
    const auto month = dateOfDay(_picDateStr.substr(0, 8) + "01");
    const int count = month ? totaldaysInThisMonth(*month) : 0;
    std::string bitmap(size_t(count), '0');
    for (const auto& day : days) {
        if (day.size() < 2) continue;
        const std::string tail = day.substr(day.size() - 2);
        // std::stoi throws on text without a number, so a tail that is not all digits is passed
        // over.
        if (tail.find_first_not_of("0123456789") != std::string::npos) continue;
        const int d = std::stoi(tail);
        // The test keeps a day such as 0 or 31 in a shorter month from writing outside the text.
        if (d >= 1 && d <= count) bitmap[size_t(d - 1)] = '1';
    }
    return bitmap;
}

// The calendar gives the range of days within the date's month, so leap years are taken care of.
int SCPlayBackPicViewController::totaldaysInThisMonth(const NSDate& date) {
    return int(NSCalendar::currentCalendar()->rangeOfUnit(NSCalendarUnitDay, NSCalendarUnitMonth, date).length);
}

// A tap on the title sets the calendar to the page's day and asks for its month; the calendar
// itself appears with the reply.
void SCPlayBackPicViewController::shwoAccuratePlaybackDate() {
    if (_picDateStr.empty()) _picDateStr = picDayText(NSDate::date());
    calendarView()->setCurrentDate(dateOfDay(_picDateStr).value_or(NSDate::date()));
    datePickerBtnClick(_picDateStr, true);
}

void SCPlayBackPicViewController::showCalendarView() {
    auto top = ToolBox::instance()->findCurrentViewController();
    // The reply may come after another page was opened on top, and the calendar must not appear
    // over that one.
    if (top.get() == this) calendarView()->show();
}

void SCPlayBackPicViewController::calenderViewSelectCalendarDate(const NSDate& date) {
    const std::string day = QZCDateFormatter::sharedInstance()->formatterWithString("yyyy-MM-dd")->stringFromDate(date);
    // Only days from the last month reply can be opened. For another day the calendar stays open,
    // so the user can choose again.
    if (std::find(_picDateList.begin(), _picDateList.end(), day) == _picDateList.end()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSString::stringWithFormat(picText("no_photo_files"), day));
        return;
    }
    calendarView()->dismiss();
    // The old day's pictures go at once, before the new query, so none of them stands under the
    // new title.
    _pictures->clear();
    if (_collectionViewPic) _collectionViewPic->reloadData();
    setTitleDate(day);
    _picDateStr = day;
    _selectDate = date;
    NBVTimeOutTools::sharedInstance()->invalidate();
    if (_isDownLoad) stopDownload();
    endRun();
    // Holds the chain back until the new day's reply or failure clears it, and follows endRun so
    // that the old run is already over.
    _hasChangeDate = true;
    getPlayBackPicListWithDate(date, 0, true);
}

// Any day of the new month will do here, as the query works out the first and last day itself.
void SCPlayBackPicViewController::calenderViewChangeCalendarMonth(const NSDate& date) {
    datePickerBtnClick(picDayText(date), true);
}

// --- The download chain ------------------------------------------------------------------------------------

std::string SCPlayBackPicViewController::cacheNameAt(NSInteger index) const {
    // An empty name stands for a picture that cannot be cached: an index outside the list or no
    // device. Callers test for it before they use the name.
    if (index < 0 || index >= NSInteger(_pictures->size()) || !_deviceModel) return {};
    return SAPicPlayBackCache::cacheName(_deviceModel->deviceSn, *(*_pictures)[size_t(index)]);
}

// Ends a chain run without touching a running transfer, which stopDownload handles. Without the
// names, the next run lists the folder afresh. A _nextTask of 0 means that no next step is
// scheduled, which refetch relies on.
void SCPlayBackPicViewController::endRun() {
    _runNames.reset();
    if (_nextTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_nextTask);
    _nextTask = 0;
}

// The chain's entry and its way back after each step. It may be called at any time: it looks at
// the page's state first and starts at most one transfer. Without names it has the folder listed
// and is called again when they are there.
void SCPlayBackPicViewController::downloadPic() {
    auto timeOut = NBVTimeOutTools::sharedInstance();
    // While a scroll settles or a new day loads, the index is about to change. The run ends here,
    // and beginReloadPic or the day's reply starts the next one.
    if (_isReloading || _hasChangeDate) {
        timeOut->invalidate();
        return endRun();
    }
    if (_hasBack) return;
    if (_downloadIndex >= NSInteger(_pictures->size())) {
        // The last picture's transfer is left to finish (or to its time-out).
        if (!_isDownLoad) timeOut->invalidate();
        return endRun();
    }
    if (_isDownLoad) return;  // the running transfer goes on with the chain when it ends
    const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
    // Armed before each step, so a transfer that reports no end cannot hold up the chain. When it
    // fires, the transfer is stopped, and as _downloadIndex already stands past that picture, the
    // chain goes on with the next.
    timeOut->fireWithInfo(PlistValue(std::string()), kTransferTicks, [weak](const PlistValue&) {
        auto page = weak.lock();
        if (!page) return;
        if (page->_isDownLoad) page->stopDownload();
        page->downloadPic();
    });
    if (_runNames) return downloadStep();
    // Calls that come during a listing add no second one; the running listing calls downloadPic
    // itself when it is done.
    if (_listing) return;
    // One listing of the cache folder a chain run, on a background queue.
    _listing = true;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak] {
        // The folder is read off the main queue, but the names are handed over on it, so the
        // page's fields need no lock.
        auto names = std::make_shared<const std::set<std::string>>(SAPicPlayBackCache::names());
        dispatch_async(dispatch_get_main_queue(), [weak, names] {
            auto page = weak.lock();
            if (!page) return;
            page->_listing = false;
            page->_runNames = names;
            // Goes through the checks again instead of straight to downloadStep, because the page
            // may have scrolled, changed its day or been left during the listing.
            page->downloadPic();
        });
    });
}

// Starts the next transfer. It needs _runNames to be set and no transfer running, both of which
// downloadPic has checked.
void SCPlayBackPicViewController::downloadStep() {
    const NSInteger count = NSInteger(_pictures->size());
    std::string name;
    // Cached pictures and names that make no file are passed over without a transfer.
    while (_downloadIndex < count) {
        name = cacheNameAt(_downloadIndex);
        // With the index at 3 and pictures 3 and 4 cached, the loop stops at 5.
        if (!name.empty() && !_runNames->count(name)) break;
        ++_downloadIndex;
    }
    if (_downloadIndex >= count) {
        NBVTimeOutTools::sharedInstance()->invalidate();
        return endRun();
    }
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    const auto& picture = *(*_pictures)[size_t(_downloadIndex)];
    _picPath = SAPicPlayBackCache::pathForName(name);
    _picName = name;
    // Moved on before the transfer starts, so a picture that is refused, fails or times out is not
    // tried again straight away and cannot block the chain.
    ++_downloadIndex;
    if (_picPath.empty()) {
        // No account folder: nothing can be kept, so the chain rests.
        NBVTimeOutTools::sharedInstance()->invalidate();
        return endRun();
    }
    _isDownLoad = true;
    // Set for each transfer, as stopDownload clears it, and before the start so that no early
    // event is lost.
    sdk->setPlayerBackDownFileDelegate(std::static_pointer_cast<DownFileDelegate>(self<SCPlayBackPicViewController>()));
    _playid = sdk->playerStartDownloadPictureInfo(_connectJsonString, picture.path, _picPath);
    ++_transfersStarted;
    // A negative id means that no transfer runs and no event will follow, so the chain has to be
    // moved on from here.
    if (_playid < 0) {
        // Refused at once (a path the SDK does not take): on to the next picture on a later turn.
        _isDownLoad = false;
        const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
        // Posted instead of called directly: a long row of refused pictures would otherwise nest
        // one call into the next.
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto page = weak.lock()) page->downloadPic();
        });
    }
}

void SCPlayBackPicViewController::downFilePlayerId(int playerId, int withEventState, const NSDictionary&) {
    // Only these states end a transfer for the chain, and 5 is the one finishTransfer takes as
    // success. The others are ignored.
    if (withEventState != 2 && withEventState != 3 && withEventState != 5 && withEventState != 6) return;
    const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
    // Moves the event to the main queue with its values copied, so finishTransfer compares the id
    // with the state of that later moment.
    dispatch_async(dispatch_get_main_queue(), [weak, playerId, withEventState] {
        if (auto page = weak.lock()) page->finishTransfer(playerId, withEventState);
    });
}

void SCPlayBackPicViewController::finishTransfer(int playerId, int state) {
    // Only the running transfer's events count: a stopped one's late failure must not touch the next file.
    if (!_isDownLoad || playerId != _playid) return;
    auto timeOut = NBVTimeOutTools::sharedInstance();
    timeOut->invalidate();
    _isDownLoad = false;
    if (state != 5) {
        // The SDK removed its unfinished file; the chain moves on at once.
        NSFileManager::defaultManager()->removeItemAtPath(_picPath);
        return downloadPic();
    }
    if (_runNames) {
        // The set is shared as const, so a changed copy takes its place. With the new name in it,
        // the run does not fetch the same file again.
        auto names = std::make_shared<std::set<std::string>>(*_runNames);
        names->insert(_picName);
        _runNames = names;
    }
    const NSInteger done = _downloadIndex - 1;
    // Only the finished picture's cell is drawn again.
    if (_collectionViewPic && done >= 0 && done < NSInteger(_pictures->size()) && done < _collectionViewPic->numberOfItemsInSection(0))
        _collectionViewPic->reloadItemsAtIndexPaths({NSIndexPath::indexPathForItem(done, 0)});
    if (_downloadIndex < NSInteger(_pictures->size())) {
        const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
        // At most one next step may be waiting, or two chains would run side by side.
        if (_nextTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_nextTask);
        _nextTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kNextAfterFinish, [weak] {
            auto page = weak.lock();
            if (!page) return;
            // Cleared as the block runs, so that refetch does not take a step already made for one
            // still waiting.
            page->_nextTask = 0;
            page->downloadPic();
        });
    } else {
        endRun();
    }
}

// Stops the running transfer and its timer but leaves the run's names, so the time-out can go
// straight on with the next picture. Callers that want the chain to rest call endRun as well.
void SCPlayBackPicViewController::stopDownload() {
    NBVTimeOutTools::sharedInstance()->invalidate();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Cleared before the stop, so the events of the stop itself no longer come here; one already
    // posted is dropped in finishTransfer, as _isDownLoad is false by then.
    sdk->setPlayerBackDownFileDelegate({});
    // The SDK removes what it had not finished; a finished picture stays cached.
    sdk->playerStopDownLoadPicturePlayerId(_playid);
    _isDownLoad = false;
}

// Puts a picture back in line after its cached file turned out unreadable. The index only moves
// backwards: a picture still ahead of the chain is reached anyway.
void SCPlayBackPicViewController::refetch(NSInteger index) {
    if (index < _downloadIndex) _downloadIndex = index;
    if (_runNames) {
        auto names = std::make_shared<std::set<std::string>>(*_runNames);
        // The file is gone, but the run's names still list it, and downloadStep would pass it
        // over.
        names->erase(cacheNameAt(index));
        _runNames = names;
    }
    // With a transfer running or a next step waiting, the chain reaches the picture by itself.
    if (!_isDownLoad && !_nextTask) openTimerToDownload();
}

// --- Scrolling ---------------------------------------------------------------------------------------------

void SCPlayBackPicViewController::scrollViewDidEndDecelerating(UIScrollView&) {
    // Makes downloadPic end its run until beginReloadPic has found the new place to go on from.
    _isReloading = true;
    auto loop = NSRunLoop::mainRunLoop();
    // Each new stop starts the delay again, so a series of quick scrolls leads to one retarget,
    // after the last of them.
    if (_reloadTask) loop->cancelScheduledBlock(_reloadTask);
    const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
    _reloadTask = loop->scheduleBlockAfterDelay(kReloadAfterScroll, [weak] {
        auto page = weak.lock();
        if (!page) return;
        page->_reloadTask = 0;
        page->beginReloadPic();
    });
}

void SCPlayBackPicViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {
    // A drag that stops without a flick re-targets too.
    if (!willDecelerate) scrollViewDidEndDecelerating(scrollView);
}

// Points the chain at what the user now sees: the first visible picture that is not cached decides
// the new index. _isReloading has to be cleared before the chain is started, or downloadPic would
// end the run at once.
void SCPlayBackPicViewController::beginReloadPic() {
    if (!_collectionViewPic) return;
    auto paths = _collectionViewPic->indexPathsForVisibleItems();
    // The visible paths come in no fixed order; sorting them makes the topmost missing picture the
    // one that counts. Comparing items is enough with a single section.
    std::sort(paths.begin(), paths.end(), [](const NSIndexPath& a, const NSIndexPath& b) { return a.item() < b.item(); });
    if (paths.empty()) {
        _isReloading = false;
        return;
    }
    const auto names = SAPicPlayBackCache::names();
    for (const auto& path : paths) {
        // The list may have been emptied or replaced since the grid was laid out, so a path beyond
        // it ends the search.
        if (path.item() >= NSInteger(_pictures->size())) {
            _isReloading = false;
            return;
        }
        const std::string name = cacheNameAt(path.item());
        if (name.empty() || names.count(name)) continue;
        _isReloading = false;
        // Starts up to 29 pictures before the missing one, so those just above it are filled as
        // well: item 50 gives 21, item 30 gives 1 and item 12 gives 0.
        _downloadIndex = path.item() < 30 ? 0 : path.item() - 29;
        // Cancels a waiting step and drops the names, but leaves a running transfer to finish; the
        // chain then goes on from the new index.
        endRun();
        return openTimerToDownload();
    }
    // Every visible picture is there: the chain goes on where it paused.
    _isReloading = false;
    openTimerToDownload();
}

// --- The grid ----------------------------------------------------------------------------------------------

NSInteger SCPlayBackPicViewController::numberOfItemsInSection(UICollectionView&, NSInteger) { return NSInteger(_pictures->size()); }

UICollectionReusableView::Ptr SCPlayBackPicViewController::viewForSupplementaryElementOfKind(UICollectionView& collectionView,
                                                                                            const std::string& kind,
                                                                                            const NSIndexPath& indexPath) {
    // The header is a plain view without content; its height comes from the layout's
    // headerReferenceSize.
    return collectionView.dequeueReusableSupplementaryViewOfKind(kind, kPicHeaderId, indexPath);
}

UICollectionViewCell::Ptr SCPlayBackPicViewController::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                              const NSIndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kPicCellId, indexPath);
    const auto subviews = cell->contentView()->subviews();
    // Cells are reused and each call adds a new image and label, so without this the old ones
    // would pile up under the new. The loop runs over a copy of the list, which removing does not
    // change.
    for (const auto& sub : subviews) sub->removeFromSuperview();
    // The picture is a little narrower than the cell. With s at 375 its side is 82.25 - 4 = 78.25,
    // and the label's 17 points below it fill the cell height of 95.25 exactly.
    const double s = picShorterSide(), side = _cellSize.width - 8 * s / 750;
    const NSInteger item = indexPath.item();
    // An item the list does not have gets an empty cell instead of a read outside the list.
    if (item < 0 || item >= NSInteger(_pictures->size())) return cell;
    const auto& picture = *(*_pictures)[size_t(item)];

    auto image = NSAlloc<UIImageView>();
    image->initWithFrame(CGRectMake(0, 0, side, side));
    image->setContentMode(UIViewContentModeScaleAspectFill);
    image->setClipsToBounds(true);
    const std::string name = cacheNameAt(item);
    UIImage::Ptr shown;
    if (SAPicPlayBackCache::holds(name)) {
        const std::string path = SAPicPlayBackCache::pathForName(name);
        shown = UIImage::imageWithContentsOfFile(path);
        if (!shown) {
            // A cached file that is no picture is fetched again.
            NSFileManager::defaultManager()->removeItemAtPath(path);
            const std::weak_ptr<SCPlayBackPicViewController> weak = self<SCPlayBackPicViewController>();
            // Posted, so that the chain is changed after the grid has got its cell and not in the
            // middle of drawing it.
            dispatch_async(dispatch_get_main_queue(), [weak, item] {
                if (auto page = weak.lock()) page->refetch(item);
            });
        }
    }
    image->setImage(shown ? shown : UIImage::imageNamed("pic_playback_list_default"));
    image->setAccessibilityIdentifier(shown ? "picPlaybackPicture" : "picPlaybackPlaceholder");
    cell->contentView()->addSubview(image);

    auto label = NSNew<UILabel>();
    label->setFrame(CGRectMake(0, side, _cellSize.width, 34 * s / 750));
    label->setFont(UIFont::systemFontOfSize(9));
    label->setTextColor(picRgb(112, 112, 130));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setBackgroundColor(UIColor::clearColor());
    // A picture without a time keeps an empty label, so the rows stay aligned.
    if (picture.time) {
        // Going through the number first makes "9" and "09" give the same text.
        const auto two = [](const std::string& text) { return SAPicPlayBackCache::changeLowTen(NSString::integerValue(text)); };
        label->setText(two(picture.time->hour) + ":" + two(picture.time->min) + ":" + two(picture.time->sec));
    }
    cell->contentView()->addSubview(label);
    return cell;
}

void SCPlayBackPicViewController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    auto viewer = NSNew<SAPhotosDisplayViewController>();
    viewer->setTotal(NSInteger(_pictures->size()));
    viewer->setIndex(indexPath.item());
    // The viewer is given the pointer to the page's list, and the index set above counts in that
    // same list.
    viewer->setPlayBackPicListArray(_pictures);
    viewer->setDeviceModel(_deviceModel);
    viewer->setConnectJsonString(_connectJsonString);
    // The chain rests before the viewer opens; viewWillAppear starts it again on the way back.
    if (_isDownLoad) stopDownload();
    endRun();
    if (auto navigation = navigationController()) navigation->pushViewController(viewer, false);
}
