/*
 * Keeps one list of video windows and lays it out in either of two paging scroll views: one window
 * per page, or a grid of 4, 9 or 16. videosArray and deviceInfoModelArray run in parallel, with
 * position i standing for channel i + 1; layouts reuse windows and append missing ones.
 * setCloudSDKInit has to come first, because it builds the pagers. Taps and page turns update
 * selectedChannel, scrollIndex or moreVideoCurrentPage, then lay out again or start a sweep where
 * needed, and the delegates hear of it through tell.
 */
#include "live/SAAllConnectViewController.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "live/SALiveScreen.h"

namespace {

// A second tap has to arrive within this time, and a single tap takes effect only after it has
// passed.
constexpr double kDoubleTapSeconds = 0.2;

UIColor::Ptr pagerBackground() { return UIColor::colorWithRed(74 / 255.0, 75 / 255.0, 91 / 255.0, 1); }

int columnsFor(int windowNumber) { return windowNumber == 9 ? 3 : windowNumber == 16 ? 4 : 2; }

// In the single layout this keeps a window that already has one of these states from going through
// getMts again.
bool isConnectedOrConnecting(const SAVideoView& window) { return window.videoStatus() == 2 || window.videoStatus() == 3; }

}  // namespace

// The lock makes the first call create the manager once, even from several threads. The static
// pointer then keeps it alive between live pages, which is why setCloudSDKInit has to clear what
// the previous page left.
SAAllConnectViewController::Ptr SAAllConnectViewController::shareAllVideoManageVC() {
    static std::mutex lock;
    static Ptr manager;
    std::lock_guard guard(lock);
    if (!manager) manager = NSNew<SAAllConnectViewController>();
    return manager;
}

CGRect SAAllConnectViewController::pagerFrame() const {
    // screenWidth is the shorter side in either orientation, so landscape uses it as the height.
    // On an 812 by 375 screen with insets the pager starts at x 44 and is 724 wide. Portrait gives
    // a 16:9 strip, about 211 high for a width of 375.
    if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"))
        return CGRectMake(_widthForIphoneX1, 0, screenHeight - _widthForIphoneX2, screenWidth);
    return CGRectMake(0, 0, screenWidth, screenWidth * 0.0625 * 9);
}

void SAAllConnectViewController::borderSplitView(const UIView::Ptr& view) {
    view->layer()->setBorderWidth(0.5);
    view->layer()->setBorderColor(UIColor::colorWithRed(50 / 255.0, 54 / 255.0, 58 / 255.0, 1)->CGColor());
}

SAVideoView::Ptr SAAllConnectViewController::makeWindow(size_t index, CGRect frame, int windowNumber,
                                                        SAChannelModel::Ptr model) {
    // Appends the new window to videosArray itself, so index must equal the list's current size
    // and callers must not add it again. They do have to put it into a pager. A null model is
    // filled in from deviceInfoModelArray when that list reaches index.
    auto window = NSAlloc<SAVideoView>();
    window->initWithFrame(frame);
    window->setCurrentWindowNumber(windowNumber);
    window->setNLocalChannelNumber(int(index) + 1);
    window->setBackgroundColor(UIColor::blackColor());
    window->setIsRecordingVideo(false);
    window->setVideoStatus(1);
    if (!model && index < deviceInfoModelArray.size()) model = deviceInfoModelArray[index];
    window->setChannelModel(std::move(model));
    // The controller holds the windows and they hold their gestures, so a strong pointer in the
    // handlers would form a cycle. shared_from_this also requires the controller to be owned by a
    // shared pointer already.
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(nullptr, [weak](UIGestureRecognizer& gesture) {
        if (auto self = weak.lock()) self->oneTap(gesture);
    }, "oneTap:");
    window->addGestureRecognizer(tap);
    auto press = NSNew<UILongPressGestureRecognizer>();
    press->addTarget(nullptr, [weak](UIGestureRecognizer& gesture) {
        if (auto self = weak.lock()) self->longTapMethod(gesture);
    }, "longTapMethod:");
    window->addGestureRecognizer(press);
    videosArray.push_back(window);
    // A shared device loses talk, cloud movement and both kinds of playback. A window without a
    // model counts as not shared.
    const bool shared = window->channelModel() && window->channelModel()->shareType == "SHARED";
    window->setIsSupportTalk(!shared);
    window->setIsSupportCloudPZT(!shared);
    window->setIsSupportCloudBack(!shared);
    window->setIsSupportLocalBack(!shared);
    return window;
}

SAEmptyVideoView::Ptr SAAllConnectViewController::makeEmptySlot(CGRect frame, int style) {
    // Style 1 is the slot that opens the device list when tapped; other styles get no gesture.
    // Slots are recorded in emptyViews because layouts build them afresh and removeWindowsAndSlots
    // has to find the old ones.
    auto slot = NSAlloc<SAEmptyVideoView>();
    slot->initWithFrame(frame, style);
    if (style == 1) {
        std::weak_ptr<SAAllConnectViewController> weak =
            std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
        auto tap = NSNew<UITapGestureRecognizer>();
        tap->setNumberOfTapsRequired(1);
        tap->setNumberOfTouchesRequired(1);
        tap->addTarget(nullptr, [weak](UIGestureRecognizer& gesture) {
            if (auto self = weak.lock()) self->pushDevicesList(gesture);
        }, "pushDevicesList:");
        slot->addGestureRecognizer(tap);
    }
    emptyViews.push_back(slot);
    return slot;
}

void SAAllConnectViewController::removeWindowsAndSlots(const UIScrollView::Ptr& pager) {
    // Windows are merely detached and stay in videosArray for reuse, and those sitting in the
    // other pager are left there. Slots are dropped from both pagers, since the next layout makes
    // its own.
    for (const auto& window : videosArray)
        if (window->superview() == pager) window->removeFromSuperview();
    for (const auto& slot : emptyViews) slot->removeFromSuperview();
    emptyViews.clear();
}

// ---- 1. A new live page ----

void SAAllConnectViewController::setCloudSDKInit() {
    backRefresh = false;
    // The lists must be empty before makeWindow runs below, because it appends and the first
    // window has to land at position 0.
    videosArray.clear();
    deviceInfoModelArray.clear();
    emptyViews.clear();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // Taking the smaller and larger side gives the same values whichever way the device is held at
    // this moment.
    screenWidth = std::min(screen.size.width, screen.size.height);
    screenHeight = std::max(screen.size.width, screen.size.height);
    const bool inset = SALiveScreen::hasBottomInset();
    _widthForIphoneX1 = inset ? 44 : 0;
    _widthForIphoneX2 = inset ? 88 : 0;
    scrollIndex = 0;
    const CGFloat width = view()->bounds().size.width;
    const CGRect frame = CGRectMake(0, 0, width, width * 9 / 16);
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    // Both pagers share one delegate and the same settings; the scroll callbacks tell them apart
    // by address.
    for (auto* pager : {&videosScrollView, &_moreVideoView}) {
        auto made = NSAlloc<UIScrollView>();
        made->initWithFrame(frame);
        made->setPagingEnabled(true);
        made->setDelegate(weak);
        made->setAutoresizesSubviews(true);
        made->setBounces(false);
        made->setBackgroundColor(pagerBackground());
        made->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        *pager = made;
    }
    videosScrollView->setContentSize(frame.size);
    videosScrollView->setScrollEnabled(true);
    // The model is passed in explicitly because deviceInfoModelArray has just been cleared and has
    // nothing to offer for index 0.
    auto window = makeWindow(0, videosScrollView->bounds(), 1, channelModel);
    videosScrollView->addSubview(window);
    moreVideoCurrentPage = 1;
    selectedChannel = 1;
    _moreVideoView->setHidden(true);
    _isChnageMore = true;
    _isChangeSingle = true;
    _pageLeft = false;
    // A single border view marks the selection and is moved from window to window. It takes no
    // touches, so taps still reach the window beneath it.
    bordView = NSAlloc<UIView>();
    bordView->initWithFrame(window->bounds());
    bordView->layer()->setBorderWidth(1);
    bordView->layer()->setBorderColor(UIColor::colorWithRed(0x46 / 255.0, 0xB2 / 255.0, 1, 1)->CGColor());
    bordView->setUserInteractionEnabled(false);
    bordView->setHidden(true);
    window->addSubview(bordView);
    // The page opens in the single layout; this is the grid size that a double tap will switch to.
    currentWindowNumber = 4;
    // Built in the split pager, but a drag moves it to whichever pager is showing.
    deleteHeadView = SADeleteHeadView::headWithWidth(view()->bounds().size.width, screenWidth, _moreVideoView);
}

// ---- 3. The single layout ----

void SAAllConnectViewController::creatSingleVideoView() {
    // Lays one window per model side by side at the pager's present size. Unlike
    // setSingleVideoViewSelectChannel, it leaves the selection and scroll offset alone and starts
    // no stream.
    if (!videosScrollView) return;
    removeWindowsAndSlots(videosScrollView);
    const CGRect pager = videosScrollView->bounds();
    const CGFloat w = pager.size.width, h = pager.size.height;
    for (size_t i = 0; i < deviceInfoModelArray.size(); ++i) {
        const CGRect frame = CGRectMake(w * CGFloat(i), 0, w, h);
        auto window = i < videosArray.size() ? videosArray[i] : makeWindow(i, frame, 1);
        window->setFrame(frame);
        videosScrollView->addSubview(window);
    }
    // The additional page holds the empty slot that follows the last window.
    videosScrollView->setContentSize(CGSizeMake(w * CGFloat(videosArray.size() + 1), h));
    videosScrollView->addSubview(makeEmptySlot(CGRectMake(w * CGFloat(deviceInfoModelArray.size()), 0, w, h), 1));
    if (bordView) bordView->setHidden(true);
}

void SAAllConnectViewController::setSingleVideoViewSelectChannel(int c) {
    if (!videosScrollView) return;
    const int count = int(deviceInfoModelArray.size());
    // Valid values are 0 to count, where 0 means no window is selected. Anything else leaves the
    // layout untouched.
    if (c < 0 || c > count) return;
    changeShowWindowNumber = 1;
    // The old value is kept because count + 1 means that the trailing empty page is showing, and
    // the new layout must stay there. With three windows, 4 keeps the offset at three page widths,
    // while selecting channel 2 from another page gives one width.
    const int s0 = scrollIndex;
    if (s0 != count + 1) scrollIndex = c;
    selectedChannel = c;
    const CGRect frame = pagerFrame();
    videosScrollView->setFrame(frame);
    videosScrollView->setScrollEnabled(true);
    const CGFloat w = frame.size.width, h = frame.size.height;
    if (c != 0) {
        videosScrollView->setContentSize(CGSizeMake(w * CGFloat(count + 1), h));
        videosScrollView->setContentOffset(CGPointMake(s0 == count + 1 ? w * CGFloat(count) : w * CGFloat(c - 1), 0));
    } else {
        videosScrollView->setContentSize(CGSizeMake(w, h));
        videosScrollView->setContentOffset(CGPointMake(0, 0));
    }
    _moreVideoView->setHidden(true);
    videosScrollView->setHidden(false);
    // Runs before the loop so that old slots are gone and windows are added again in channel
    // order.
    removeWindowsAndSlots(videosScrollView);
    for (int i = 0; i < count; ++i) {
        const CGRect place = CGRectMake(w * CGFloat(i), 0, w, h);
        auto window = size_t(i) < videosArray.size() ? videosArray[size_t(i)] : makeWindow(size_t(i), place, 1);
        // Removes the thin cell border that borderSplitView drew in a grid.
        window->layer()->setBorderColor(UIColor::clearColor()->CGColor());
        window->layer()->setBorderWidth(0);
        window->setCurrentWindowNumber(1);
        window->setFrame(place);
        // Just the selected window has its picture resized here; a grid does this for each window
        // it shows.
        if (i == c - 1)
            QZSPlayerSDK::shareInstanceSDK()->changeOpenGLViewFrameChannel(window->nLocalChannelNumber(), window->bounds());
        videosScrollView->addSubview(window);
        if (isConnectedOrConnecting(*window)) {
            window->setConnectInfoTVSizeWindowNumber(1);
            if (i == c - 1)
                QZSPlayerSDK::shareInstanceSDK()->playerSetStreamIFrameOnlyLocalChannel(window->nLocalChannelNumber(), false);
        } else if (i != c - 1) {
            window->setConnectInfoTVSizeWindowNumber(1);
        } else if (isChangeScreen) {
            // While isChangeScreen is set, the reminder view is merely fitted to the new size and
            // getMts is skipped.
            window->changeScreenReminderViewChangeFrame(1);
            QZSPlayerSDK::shareInstanceSDK()->playerSetStreamIFrameOnlyLocalChannel(window->nLocalChannelNumber(), false);
        } else {
            // Reached by the selected window alone, when it is in neither of the two states and no
            // screen change is under way.
            getMts({window});
        }
    }
    videosScrollView->addSubview(makeEmptySlot(CGRectMake(w * CGFloat(count), 0, w, h), 1));
    const std::string realTime = NSLocalizedString("tvm_real_time_video", "");
    if (count == 0 || isSingleDeleteLast) tell(changeSingleWindowDelgate, [&](auto& d) { d.changeVideoTitleString(realTime); });
    // Cleared after the loop, which reads it for the selected window.
    isChangeScreen = false;
    if (count != 0 && !isSingleDeleteLast && selectedChannel != 0)
        tell(operationVideoDelegate, [&](auto& d) { d.changeNavTitleContentChannel(selectedChannel, currentWindowNumber); });
    // Overrides the offset chosen above after the last window was deleted: with two windows left,
    // the view stops at two page widths, on the empty slot. The flag is spent here so that the
    // next layout behaves normally.
    if (isSingleDeleteLast) {
        videosScrollView->setContentOffset(CGPointMake(w * CGFloat(count), 0));
        isSingleDeleteLast = false;
        // Undoes the temporary status 2 that the delete set to keep this window out of getMts.
        if (selectedChannel >= 1 && size_t(selectedChannel) <= videosArray.size())
            videosArray[size_t(selectedChannel - 1)]->setVideoStatus(0);
        // Page numbers start at 1, so 0 matches none of them and the next swipe is handled
        // wherever it stops.
        scrollIndex = 0;
    }
    if (bordView) bordView->setHidden(true);
    tell(changeSingleWindowDelgate, [](auto& d) { d.switchToWindowSingle(true); });
    // Sent last so that it follows the channel title announced above when the empty page is the
    // one showing.
    if (s0 == count + 1) tell(changeSingleWindowDelgate, [&](auto& d) { d.changeVideoTitleString(realTime); });
}

// ---- 4. The split layouts ----

void SAAllConnectViewController::setMoreVideoViewCurrentNumberWithSlide(bool withSlide) {
    setMoreVideoViewWithWindowNumber(currentWindowNumber, withSlide);
}

void SAAllConnectViewController::setMoreVideoViewWithWindowNumber(int windowNumber, bool withSlide) {
    // Other grid sizes are refused before any state changes. The page, selection and grid size are
    // settled first, then the visible page is filled cell by cell, and finally its windows are
    // handed to moreVideoSweep.
    if (!_moreVideoView || (windowNumber != 4 && windowNumber != 9 && windowNumber != 16)) return;
    const int n = windowNumber;
    const int count = int(deviceInfoModelArray.size());
    const int p = std::max(1, moreVideoCurrentPage);
    moreVideoCurrentPage = p;
    const int columns = columnsFor(n);
    changeShowWindowNumber = n;
    // Repairs the selection: with windows present, 0 becomes 1, and a last page holding a single
    // window selects that window. With n 4, count 5 and page 2, channel 5 is chosen.
    if (count != 0 && selectedChannel == 0) {
        selectedChannel = 1;
    } else if (count % n == 1 && selectedChannel != count && count / n + 1 == p) {
        selectedChannel = count;
    }
    const CGRect frame = pagerFrame();
    _moreVideoView->setFrame(frame);
    // While scrolling is off, doubleTapChangeSingleWindow refuses to switch layouts. With no
    // window to sweep, the end of this method turns it on again.
    _moreVideoView->setScrollEnabled(false);
    currentWindowNumber = n;
    const CGFloat w = frame.size.width, h = frame.size.height;
    // The division leaves room for at least one empty slot after the last window: 3 windows in
    // fours need one page, while 4 need two.
    _moreVideoView->setContentSize(CGSizeMake(w * CGFloat(count / n + 1), h));
    _moreVideoView->setContentOffset(CGPointMake(w * CGFloat(p - 1), 0));
    videosScrollView->setHidden(true);
    _moreVideoView->setHidden(false);
    removeWindowsAndSlots(_moreVideoView);
    resetChannelSlots();
    // Turns a position in the whole list into a frame in the pager's content. With n 4, index 6 is
    // page 1 counted from zero, slot 2, so it lies one page width across in the left column of the
    // second row.
    const auto placeOf = [&](int index) {
        const int page = index / n, slot = index % n;
        return CGRectMake(w * CGFloat(page) + (w / columns) * CGFloat(slot % columns),
                          (h / columns) * CGFloat(slot / columns), w / columns, h / columns);
    };
    std::vector<SAVideoView::Ptr> shown;
    for (int r = 0; r < columns; ++r) {
        for (int k = 0; k < columns; ++k) {
            const int q = columns * r + k;
            // Position in the whole list: page 2 of nines, row 1, column 2 gives 9 + 5 = 14, which
            // is channel 15.
            const int g = (p - 1) * n + q;
            const CGRect place = placeOf(g);
            if (g < count) {
                // Window i always shows channel i: the windows of earlier pages exist, unseen.
                while (int(videosArray.size()) < (p - 1) * n) makeWindow(videosArray.size(), placeOf(int(videosArray.size())), n);
                SAVideoView::Ptr window;
                if (size_t(g) < videosArray.size()) {
                    window = videosArray[size_t(g)];
                    // A reused window may still be zoomed from the single layout. Setting both
                    // limits to 1 also stops it from being zoomed inside its cell.
                    window->videoBackView()->setZoomScale(1);
                    window->videoBackView()->setMinimumZoomScale(1);
                    window->videoBackView()->setMaximumZoomScale(1);
                    window->setFrame(place);
                    window->setCurrentWindowNumber(n);
                    if (!isConnectedOrConnecting(*window) && !isChangeScreen) window->setConnectInfoTVSizeWindowNumber(n);
                } else {
                    while (int(videosArray.size()) < g) makeWindow(videosArray.size(), placeOf(int(videosArray.size())), n);
                    // The loop above has filled any gap, so g equals the list's size, as
                    // makeWindow requires.
                    window = makeWindow(size_t(g), place, n);
                }
                judgeRepeatLocalChannelVideoView(window);
                // Windows in one of the two states are sized here, after the repeat check. A
                // reused window outside them was sized above, unless the screen is changing, in
                // which case its reminder view is refitted instead.
                if (isConnectedOrConnecting(*window))
                    window->setConnectInfoTVSizeWindowNumber(n);
                else if (isChangeScreen)
                    window->changeScreenReminderViewChangeFrame(n);
                borderSplitView(window);
                // Adding the border to this window takes it away from the one that was selected
                // before.
                if (selectedChannel == g + 1 && bordView) {
                    bordView->setFrame(window->bounds());
                    bordView->setHidden(false);
                    window->addSubview(bordView);
                }
                QZSPlayerSDK::shareInstanceSDK()->changeOpenGLViewFrameChannel(window->nLocalChannelNumber(), window->bounds());
                _moreVideoView->addSubview(window);
                shown.push_back(window);
            } else {
                // Just the first free cell, directly after the last window, gets the tappable
                // style; the cells behind it are plain.
                auto slot = makeEmptySlot(place, g == count ? 1 : 0);
                borderSplitView(slot);
                _moreVideoView->addSubview(slot);
            }
        }
    }
    if (selectedChannel != 0)
        tell(operationVideoDelegate, [&](auto& d) { d.changeNavTitleContentChannel(selectedChannel, n); });
    // True when the page starts right after the last window and so holds none, as on page 3 with 8
    // windows in fours. The general title then replaces the channel title sent just before.
    if (count == (p - 1) * n) {
        const std::string realTime = NSLocalizedString("tvm_real_time_video", "");
        tell(changeSingleWindowDelgate, [&](auto& d) { d.changeVideoTitleString(realTime); });
    }
    tell(changeSingleWindowDelgate, [](auto& d) { d.switchToWindowSingle(false); });
    if (!shown.empty()) {
        moreVideoSweep(n, withSlide, shown);
    } else {
        _moreVideoView->setScrollEnabled(true);
        isChangeScreen = false;
    }
}

// ---- 5. Pages, taps and selection ----

void SAAllConnectViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    _lastContentOffsetX = scrollView.contentOffset().x;
}

void SAAllConnectViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool /*willDecelerate*/) {
    // Compares the offset when the finger lifts with the one where the drag began: 0 for a larger
    // offset, 1 for a smaller. An equal offset keeps the previous direction.
    const double x = scrollView.contentOffset().x;
    if (x > _lastContentOffsetX) _scrollDirection = 0;
    else if (x < _lastContentOffsetX) _scrollDirection = 1;
}

void SAAllConnectViewController::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    const double w = scrollView.bounds().size.width;
    // A pager without width would make the page divisions below meaningless.
    if (w <= 0) return;
    const double x = scrollView.contentOffset().x;
    // The first number is the page where scrolling stopped: offset 750 in a 375-wide pager with
    // 1500 of content reads 3/4.
    const std::string page = NSString::stringWithFormat("%d/%d", int(x / w) + 1, int(scrollView.contentSize().width / w));
    tell(changeSingleWindowDelgate, [&](auto& d) { d.showTitlePage(page); });
    const int count = int(deviceInfoModelArray.size());
    if (&scrollView == videosScrollView.get()) {
        const int d = int(x / w + 1);
        // A swipe that falls back to the same page must not start another sweep.
        if (d == scrollIndex) return;
        scrollIndex = d;
        // The trailing empty page changes the title and scrollIndex but leaves selectedChannel on
        // the last real choice.
        if (d == count + 1) {
            const std::string realTime = NSLocalizedString("tvm_real_time_video", "");
            tell(changeSingleWindowDelgate, [&](auto& delegate) { delegate.changeVideoTitleString(realTime); });
            return;
        }
        // The delegate is given the channel being left, before singlePageSweep takes over with the
        // new page.
        const int old = selectedChannel;
        tell(changeSingleWindowDelgate, [&](auto& delegate) { delegate.slideAndChangeReleaseRecordAndAudioNlocalChannel(old); });
        singlePageSweep(d);
    } else if (&scrollView == _moreVideoView.get()) {
        const double turned = x / w + 1;
        if (turned == double(moreVideoCurrentPage)) return;
        // Blocks a double tap from switching to the single layout until one of the two limit
        // methods sets the flag again.
        _isChangeSingle = false;
        moreVideoCurrentPage = int(turned);
        const int n = currentWindowNumber;
        // Selects the first window of the new page, if it has one. With n 4 and page 2, five
        // windows select 5, while four leave the old selection because that page is empty.
        if (count > (moreVideoCurrentPage - 1) * n) selectedChannel = (moreVideoCurrentPage - 1) * n + 1;
        setMoreVideoViewWithWindowNumber(n, true);
        const int selected = selectedChannel;
        tell(changeSingleWindowDelgate, [&](auto& delegate) { delegate.slideAndChangeReleaseRecordAndAudioNlocalChannel(selected); });
    }
}

void SAAllConnectViewController::updateDevicePassword(const std::string& serial, const std::string& password) {
    // An empty serial would match models that have no serial of their own.
    if (serial.empty()) return;
    // The loop does not stop at the first match, because several entries may carry the same
    // serial.
    for (const auto& model : deviceInfoModelArray)
        if (model && model->deviceSn == serial) model->devicePwd = password;
}

int SAAllConnectViewController::currentPageNumberView(CGRect frame) const {
    // Returns the one-based cell within a page, or 0 when the grid has no size. Measuring from the
    // frame's centre tolerates small offsets at the edges.
    if (!_moreVideoView) return 0;
    const int columns = columnsFor(currentWindowNumber);
    const double cellWidth = _moreVideoView->bounds().size.width / columns;
    const double cellHeight = _moreVideoView->bounds().size.height / columns;
    if (cellWidth <= 0 || cellHeight <= 0) return 0;
    // The remainder drops the page's horizontal offset. With three 125-wide columns, a centre at
    // 562.5 gives 4, then 5, then column 2; a remainder of 0 stands for the last column.
    int column = (int((frame.origin.x + frame.size.width / 2) / cellWidth) + 1) % columns;
    if (column == 0) column = columns;
    const int row = int(int(frame.origin.y + frame.size.height / 2) / cellHeight);
    return column + columns * row;
}

void SAAllConnectViewController::pushDevicesList(UIGestureRecognizer&) {
    tell(operationVideoDelegate, [](auto& d) { d.pushDevicesListViewController(); });
}

void SAAllConnectViewController::oneTap(UIGestureRecognizer& gesture) {
    auto window = std::dynamic_pointer_cast<SAVideoView>(gesture.view());
    if (!window) return;
    // A tap is held back until it is known not to be the first half of a double tap. Each new tap
    // cancels the waiting one, so a double tap does not also run the single-tap action.
    auto loop = NSRunLoop::mainRunLoop();
    if (_pendingTap) loop->cancelScheduledBlock(_pendingTap);
    _pendingTap = 0;
    if (++tapNumber >= 2 && _pendingTapWindow.lock() == window) {
        tapNumber = 0;
        _pendingTapWindow.reset();
        twoTap(window);
        return;
    }
    // Set to 1 rather than left as counted, because a tap on a different window starts a new
    // sequence.
    tapNumber = 1;
    _pendingTapWindow = window;
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    std::weak_ptr<SAVideoView> tapped = window;
    _pendingTap = loop->scheduleBlockAfterDelay(kDoubleTapSeconds, [weak, tapped] {
        auto self = weak.lock();
        auto target = tapped.lock();
        if (!self) return;
        self->_pendingTap = 0;
        // Forgetting the window makes a later tap count as a first one, even if the window has
        // gone and tapNumber was not reset.
        self->_pendingTapWindow.reset();
        if (target) self->oneTapClickMethod(target);
    });
}

void SAAllConnectViewController::oneTapClickMethod(const SAVideoView::Ptr& window) {
    tapNumber = 0;
    tell(operationVideoDelegate, [](auto& d) { d.standOperationShowOrHidden(); });
    // A hidden single pager means that the grid is showing, where a tap also selects. Cell 3 on
    // page 2 of a four-window grid becomes channel 7.
    if (videosScrollView && videosScrollView->isHidden() && window) {
        selectedChannel = currentPageNumberView(window->frame()) + (moreVideoCurrentPage - 1) * currentWindowNumber;
        if (bordView) {
            bordView->setFrame(window->bounds());
            bordView->setHidden(false);
            window->addSubview(bordView);
        }
        tell(operationVideoDelegate, [&](auto& d) { d.changeNavTitleContentChannel(selectedChannel, currentWindowNumber); });
    }
    if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"))
        tell(operationVideoDelegate, [](auto& d) { d.landOperationShowAndHidden(false); });
}

// ---- 6. Switching layouts ----

void SAAllConnectViewController::twoTap(const SAVideoView::Ptr& window) {
    // The same double tap works both ways: from the grid it opens the tapped window alone, and
    // from the single layout it returns to the last grid size.
    if (!canOperation || currentWindowNumber <= 1 || !window) return;
    if (_moreVideoView && !_moreVideoView->isHidden()) {
        doubleTapChangeSingleWindow(window);
        return;
    }
    if (!_isChnageMore) return;
    // Keeps an immediate second double tap from switching straight back while the grid is being
    // set up.
    _isChangeSingle = false;
    const int n = currentWindowNumber;
    window->setConnectInfoTVSizeWindowNumber(n);
    // Rounds up to the page containing the selection: in fours, channel 5 is on page 2 and so is
    // channel 8. A selection of 0 gives page 0, which the layout raises to 1.
    moreVideoCurrentPage = selectedChannel / n + (selectedChannel % n ? 1 : 0);
    setMoreVideoViewWithWindowNumber(n, false);
}

void SAAllConnectViewController::doubleTapChangeSingleWindow(const SAVideoView::Ptr& window) {
    const auto found = std::find(videosArray.begin(), videosArray.end(), window);
    if (found == videosArray.end()) return;
    const int old = selectedChannel;
    // Found by position in the list, so it stays right after a drag has reordered the windows.
    selectedChannel = int(found - videosArray.begin()) + 1;
    // The switch waits until the grid can scroll again and _isChangeSingle allows it, so it cannot
    // cut into a layout still in progress.
    if (!_moreVideoView || !_moreVideoView->isScrollEnabled() || !_isChangeSingle) return;
    if (selectedChannel != old)
        tell(changeSingleWindowDelgate, [&](auto& d) { d.slideAndChangeReleaseRecordAndAudioNlocalChannel(old); });
    // Touches stay off until the sweep's callback has built the single layout, so that no second
    // tap lands in between.
    _moreVideoView->setUserInteractionEnabled(false);
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    std::weak_ptr<SAVideoView> chosen = window;
    switchSweep(window, [weak, chosen] {
        auto self = weak.lock();
        if (!self) return;
        // currentWindowNumber still holds the grid size, which the single layout leaves alone so
        // that twoTap can return to it.
        if (auto target = chosen.lock()) target->setConnectInfoTVSizeWindowNumber(self->currentWindowNumber);
        self->setSingleVideoViewSelectChannel(self->selectedChannel);
        if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"))
            self->tell(self->operationVideoDelegate, [](auto& d) { d.landOperationShowAndHidden(true); });
        if (self->_moreVideoView) self->_moreVideoView->setUserInteractionEnabled(true);
        // Drops a guard timer left from an earlier switch, so that the flags are released by the
        // newest one, counted from this switch.
        NSRunLoop::mainRunLoop()->cancelScheduledBlock(self->_moreGuard);
        self->_moreGuard = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kLayoutGuardSeconds, [weak] {
            if (auto again = weak.lock()) again->limitSingleScreenChangeMoreScreen();
        });
    });
}

void SAAllConnectViewController::limitMoreScreenChangeSingleScreen() {
    // Both directions open together, here and in limitSingleScreenChangeMoreScreen, because twoTap
    // checks one flag and clears the other.
    _isChangeSingle = true;
    _isChnageMore = true;
}

void SAAllConnectViewController::limitSingleScreenChangeMoreScreen() {
    _isChangeSingle = true;
    _isChnageMore = true;
}
