#pragma once
// The one manager of the live page's video windows: the windows and the channels shown in them, the single
// layout (one window a page) and the 2x2, 3x3 and 4x4 split layouts in pages, the selected window, the add
// slot after the last window, and the taps on windows (a tap selects, two within 0.2 s switch layouts).
// Its own view is never shown: the live page places its two pagers. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIViewController.h"
#include "home/SAChannelModel.h"
#include "live/SADeleteHeadView.h"
#include "live/SAEmptyVideoView.h"
#include "network/devicelink/SAVideoView.h"

// What the owner does for the manager's windows.
class OperationVideoDelegate {
public:
    virtual ~OperationVideoDelegate() = default;
    // The add slot was tapped.
    virtual void pushDevicesListViewController() {}
    // The selection or the layout changed.
    virtual void changeNavTitleContentChannel(int /*channel*/, int /*withCurrentWindowNumber*/) {}
    // YES after a double tap switched the layout in landscape, NO after a single tap there.
    virtual void landOperationShowAndHidden(bool /*show*/) {}
    virtual void moveChangeSelectChannel(int /*channel*/) {}
    // A single tap: the owner shows or hides its controls.
    virtual void standOperationShowOrHidden() {}
};

// The owner's part in layout changes.
class ChangeSingleWindowDelgate {
public:
    virtual ~ChangeSingleWindowDelgate() = default;
    // Recording, listening and talk of the window being left stop.
    virtual void slideAndChangeReleaseRecordAndAudioNlocalChannel(int /*window*/) {}
    virtual void changeVideoTitleString(const std::string& /*title*/) {}
    virtual void deleteVideoViewCallBackVideoView(const SAVideoView::Ptr& /*window*/) {}
    // "page/pages" of the pager that stopped.
    virtual void showTitlePage(const std::string& /*page*/) {}
    // YES when the single layout now shows, NO for a split layout.
    virtual void switchToWindowSingle(bool /*single*/) {}
};

class SAAllConnectViewController : public UIViewController, public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<SAAllConnectViewController>;

    // Made on first use; lives for the rest of the process.
    static Ptr shareAllVideoManageVC();

    // A fresh manager for a new live page: one window (of channelModel) in the single pager, nothing
    // connected, the split of 4 chosen for later.
    void setCloudSDKInit();
    // The single pager's windows without connecting any.
    void creatSingleVideoView();
    // The single layout at window c (1-based; 0 none), which is connected unless it plays.
    void setSingleVideoViewSelectChannel(int c);
    // The split layout of N windows a page (4, 9 or 16) at moreVideoCurrentPage; slide for a page turn.
    void setMoreVideoViewWithWindowNumber(int windowNumber, bool withSlide);
    void setMoreVideoViewCurrentNumberWithSlide(bool withSlide);
    // From the split layout to the single layout at that window.
    void doubleTapChangeSingleWindow(const SAVideoView::Ptr& window);
    // A device's new password, for the channels of that serial only (other devices of the split keep theirs).
    void updateDevicePassword(const std::string& serial, const std::string& password);
    // 1-based position within its page of the grid cell holding the frame's centre.
    int currentPageNumberView(CGRect frame) const;

    // Connects the windows (SAAllConnectViewController+Connect.cpp): each shows its loading text, then the
    // realtime connect information of its channel is asked for, cloud-protocol channels and the others in two
    // requests at once; each usable entry connects its window in the player SDK, others show the service's
    // text. canOperation is NO until both requests of the newest call have completed.
    void getMts(const std::vector<SAVideoView::Ptr>& windows);
    // Entry i of the reply's "data" goes with window i.
    void connectVideoView(const std::vector<SAVideoView::Ptr>& windows, const PlistValue& response);
    void canOperationMethod();
    // Makes the player channel slots of the current split page distinct (the window is not read).
    void judgeRepeatLocalChannelVideoView(const SAVideoView::Ptr& window);
    // The free slot for a colliding window: the pool searched from its end for one not used on the page.
    std::string filterLocalChannelHaveArray(const std::vector<std::string>& used) const;
    // A reply entry as the player's connect text: pretty-printed JSON, slashes and backslashes as they are.
    static std::string connectTextOf(const PlistValue& entry);
    // Whether a sweep is letting the window go: until its disconnects have returned, whatever the player
    // still reports of the window belongs to the connection being ended.
    bool isLettingGo(const SAVideoView::Ptr& window) const;
    // The live page left: realtime replies still on their way connect nothing, and nothing connects until
    // the next page's setCloudSDKInit.
    void letGoAllWindows();

    // Gestures.
    void pushDevicesList(UIGestureRecognizer& gesture);
    void oneTap(UIGestureRecognizer& gesture);
    void oneTapClickMethod(const SAVideoView::Ptr& window);
    void twoTap(const SAVideoView::Ptr& window);
    void limitMoreScreenChangeSingleScreen();
    void limitSingleScreenChangeMoreScreen();

    // Page turns of both pagers.
    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

    // ---- Dragging a window: reorder within the page, or delete on the header (+Drag.cpp) ----
    void longTapMethod(UIGestureRecognizer& gesture);
    void judgeTouchLocationMovePoint(CGPoint point);
    CGPoint startPoint{};
    CGRect originalRect{};
    int moveChannel = 0, moveSelectChannel = 0;
    std::weak_ptr<SAVideoView> moveSelectWindow;
    SADeleteHeadView::Ptr deleteHeadView;

    // ---- State the owner reads and writes ----
    std::weak_ptr<OperationVideoDelegate> operationVideoDelegate;
    std::weak_ptr<ChangeSingleWindowDelgate> changeSingleWindowDelgate;
    std::vector<SAVideoView::Ptr> videosArray;
    std::vector<SAChannelModel::Ptr> deviceInfoModelArray;
    SAChannelModel::Ptr channelModel;
    UIScrollView::Ptr videosScrollView;
    int currentWindowNumber = 4;
    int changeShowWindowNumber = 1;
    int selectedChannel = 0;
    int moreVideoCurrentPage = 1;
    int scrollIndex = 0;
    bool isChangeScreen = false;
    bool canOperation = true;
    bool isSingleDeleteLast = false;
    bool backRefresh = false;
    bool publicRequestSuccess = true, nimbravaRequestSuccess = true;
    // Free player channel slots "0" to "15" of the split page being built.
    std::vector<std::string> allChannelArray;
    double screenWidth = 0, screenHeight = 0;
    UIView::Ptr bordView;
    int tapNumber = 0;
    // The slots without a window of the pager on screen (the add slot among them).
    std::vector<SAEmptyVideoView::Ptr> emptyViews;

    // The pager of the 4/9/16-window layouts; none until a live page places one.
    const UIScrollView::Ptr& moreVideoView() const { return _moreVideoView; }
    void setMoreVideoView(UIScrollView::Ptr view) { _moreVideoView = std::move(view); }
    // NO while a switch to the single layout / to a split layout must not start.
    bool isChangeSingle() const { return _isChangeSingle; }
    void setIsChangeSingle(bool value) { _isChangeSingle = value; }
    bool isChnageMore() const { return _isChnageMore; }
    void setIsChnageMore(bool value) { _isChnageMore = value; }
    int scrollDirection() const { return _scrollDirection; }

private:
    // The pagers' frame for the orientation ("GYLand").
    CGRect pagerFrame() const;
    // A new window at the index, showing that model (else the channel at the index).
    SAVideoView::Ptr makeWindow(size_t index, CGRect frame, int windowNumber, SAChannelModel::Ptr model = nullptr);
    SAEmptyVideoView::Ptr makeEmptySlot(CGRect frame, int style);
    void removeWindowsAndSlots(const UIScrollView::Ptr& pager);
    void borderSplitView(const UIView::Ptr& view);
    static constexpr double kLayoutGuardSeconds = 0.5;
    void resetChannelSlots();
    // After a split layout: windows whose slot is not on the page (and on a page turn, all) are let go off the
    // main thread; then the page's idle windows connect, scrolling comes back and, 0.5 s later, the switch to
    // the single layout.
    void moreVideoSweep(int windowNumber, bool slide, const std::vector<SAVideoView::Ptr>& shown);
    // After a page turn of the single pager to page d: the windows behind are let go, window d connects.
    void singlePageSweep(int d);
    // Before the single layout at the window: every other channel is let go, then `then` on the main queue.
    void switchSweep(const SAVideoView::Ptr& window, std::function<void()> then);
    // Runs the disconnects off the main thread, one sweep after another, then `done` on the main queue: a later
    // sweep's connects follow every earlier sweep's disconnects, and the completions come in the order the
    // sweeps began. The windows let go are marked from now until `done`; their late replies are dropped.
    void runSweep(std::vector<int> channels, std::vector<SAVideoView::Ptr> letGo, std::function<void()> done);
    // The request's windows whose replies are still wanted, in place (the others empty); each is taken once.
    std::vector<SAVideoView::Ptr> takeAwaited(const std::vector<SAVideoView::Ptr>& windows, uint64_t round);
    template <class Delegate, class Call> void tell(const std::weak_ptr<Delegate>& delegate, Call call) {
        if (auto receiver = delegate.lock()) call(*receiver);
    }

    UIScrollView::Ptr _moreVideoView;
    bool _isChangeSingle = false;
    bool _isChnageMore = false;
    double _lastContentOffsetX = 0;
    int _scrollDirection = 0;
    // The landscape pager's left offset and its width less than the long side, beside a phone's sensor housing.
    int _widthForIphoneX1 = 0, _widthForIphoneX2 = 0;
    NSRunLoop::TaskID _pendingTap = 0;
    std::weak_ptr<SAVideoView> _pendingTapWindow;
    NSRunLoop::TaskID _singleGuard = 0, _moreGuard = 0;
    uint64_t _requestRound = 0;
    // Windows with a realtime request in flight, by request round.
    std::set<std::pair<const SAVideoView*, uint64_t>> _awaitingReply;
    // Windows being let go, with the number of sweeps letting each go.
    std::map<const SAVideoView*, int> _lettingGo;
    // The newest split sweep: an older one's completion leaves the page to it.
    uint64_t _sweepRound = 0;
    bool _pageLeft = false;
};
