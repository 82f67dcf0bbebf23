#pragma once
// The PTZ page of one channel: its live video in player window 1 on top, a strip of five tabs under it
// (presets, cruise, trails, keep-watch, timed tasks) whose views lie side by side in a content area the page
// pages itself, and a direction pad on the preset tab and in the trail tab's record panel. The tab views only
// show the page's models and hand taps up; the page alone sends the device commands.
//
// Its opener fetches the control token (cloud protocol), frees the player windows, makes the page with init,
// gives it the channel and pushes it. For a cloud-protocol channel ("PUBLICCLOUD") the page releases and
// fetches the token 120 s after loading and every 120 s after. The page runs the reload block when it is
// left by back, so the opener reconnects. Every way out (back, the pop gesture, sign-out, the page going
// away) stops the renewal and its delayed start, and replies that arrive after the page was left are
// dropped. Main thread only; device replies and player events hop to it.
//
// Its parts: SASingleCloudControlController.cpp (loading, layout, tabs, recording lock, token renewal, pad,
// leaving, background, reply readers), +Video.cpp (the live video), +Presets.cpp (abilities, presets and the
// add dialog), +Cruise.cpp (patrols), +Trail.cpp, +KeepWatch.cpp and +Timing.cpp (the other three tabs).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CategoryView/CategoryTitleView.h"
#include "Foundation/NSIndexPath.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"
#include "Foundation/PlistValue.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"
#include "common/alerts/SAAlertView.h"
#include "home/SAChannelModel.h"
#include "live/SARTRecordVideoTimerView.h"
#include "network/devicelink/SAVideoView.h"
#include "ptz/SACruiseView.h"
#include "ptz/SADeviceTimingView.h"
#include "ptz/SADeviceTrackView.h"
#include "ptz/SAGuardModel.h"
#include "ptz/SAKeepWatchView.h"
#include "ptz/SAPTZPageCommand.h"
#include "ptz/SAPatrolAddNodeVC.h"
#include "ptz/SAPatrolModel.h"
#include "ptz/SAPatrolNodesViewController.h"
#include "ptz/SAPresetListView.h"
#include "ptz/SAPresetModel.h"
#include "ptz/SAPresetPointView.h"
#include "ptz/SATimeTaskListModel.h"
#include "ptz/SATimeTaskModel.h"
#include "ptz/SATrailModel.h"
#include "shell/SABaseViewController.h"

class SASingleCloudControlController : public SABaseViewController,
                                       public ConnectDelegate,
                                       public UIScrollViewDelegate,
                                       public CategoryViewDelegate,
                                       public TrailClickDelegate,
                                       public PatrolClickDelegate,
                                       public TimeTaskClickDelegate,
                                       public KeepWatchViewDelegate,
                                       public AddNodeReloadDelegate,
                                       public SApresetListViewDelegate,
                                       public PatrolListReloadDelegate {
public:
    using Ptr = std::shared_ptr<SASingleCloudControlController>;
    static constexpr NSTimeInterval kTokenRenewalInterval = 120;
    static constexpr int kLocalChannel = 1;
    static constexpr int kTabCount = 5;
    static constexpr int kDefaultMaxPreset = 1024;
    static constexpr int kLocateSpeed = 254;
    ~SASingleCloudControlController() override;

    // ---- The opener's inputs, set before the push ----
    const std::shared_ptr<SAChannelModel>& deviceChannelModel() const { return _deviceChannelModel; }
    void setDeviceChannelModel(std::shared_ptr<SAChannelModel> model) { _deviceChannelModel = std::move(model); }
    const std::function<void()>& CallBackReloadConnectBlock() const { return _CallBackReloadConnectBlock; }
    void setCallBackReloadConnectBlock(std::function<void()> block) { _CallBackReloadConnectBlock = std::move(block); }

    // ---- Views ----
    const SAVideoView::Ptr& containerView() const { return _containerView; }
    // The tab strip, made on first use.
    const CategoryTitleView::Ptr& categoryView();
    const UIScrollView::Ptr& bottomScrollView() const { return _bottomScrollView; }
    // The five tab views, each made on first use.
    const SAPresetPointView::Ptr& preSetPointView();
    const SACruiseView::Ptr& cruiseView();
    const SADeviceTrackView::Ptr& trackView();
    const SAKeepWatchView::Ptr& keepWatchView();
    const SADeviceTimingView::Ptr& timingView();
    const UIButton::Ptr& addPresetBtn() const { return _addPresetBtn; }
    // The show-all toggle of the preset list, made on first use.
    const UIButton::Ptr& upShowBtn();
    // The recording counter over the video, made on first use with a zero frame.
    const SARTRecordVideoTimerView::Ptr& recordTimerView();
    // The height of the content area (and of every tab view plus its 10-point top gap).
    CGFloat contentHeight() const { return _contentHeight; }

    // ---- Models, owned here and shared with the tab views and the pages pushed from here ----
    const std::optional<NSDictionary>& ptzAbility() const { return _ptzAbility; }
    void setPtzAbility(std::optional<NSDictionary> ability) { _ptzAbility = std::move(ability); }
    std::vector<SAPresetModel::Ptr>& presetsArray() { return _presetsArray; }
    std::vector<SAPatrolModel::Ptr>& patrolsArray() { return _patrolsArray; }
    std::vector<SATrailModel::Ptr>& trailsArray() { return _trailsArray; }
    std::vector<SATimeTaskModel::Ptr>& timeTaskArray() { return _timeTaskArray; }
    // nil until the task kinds' reply.
    std::optional<std::vector<SATimeTaskListModel::Ptr>>& taskList() { return _taskList; }
    const SAGuardModel::Ptr& guardModel() const { return _guardModel; }
    void setGuardModel(SAGuardModel::Ptr model) { _guardModel = std::move(model); }
    const SATrailModel::Ptr& currentTrailModel() const { return _currentTrailModel; }
    void setCurrentTrailModel(SATrailModel::Ptr model) { _currentTrailModel = std::move(model); }
    // The page's alert on show (add-preset dialog, waiting-time input, stop-recording question); nil when none.
    const SAAlertView::Ptr& timeAlertView() const { return _timeAlertView; }
    void setTimeAlertView(SAAlertView::Ptr alert) { _timeAlertView = std::move(alert); }
    bool isTrailRecording() const { return _isTrailRecording; }
    void setIsTrailRecording(bool recording) { _isTrailRecording = recording; }
    // The tab chosen while a recording ran.
    int currentSelectIndex() const { return _currentSelectIndex; }
    void setCurrentSelectIndex(int index) { _currentSelectIndex = index; }
    int ptzNumber() const { return _ptzNumber; }
    int currentDirection() const { return _currentDirection; }
    const std::shared_ptr<NSTimer>& tokenTimer() const { return _tokenTimer; }
    // The delayed start of the renewal is waiting.
    bool isTokenTimerStartPending() const { return _tokenStartTask != 0; }
    // Left by back or by the navigation controller (pop gesture, a new root): replies are dropped from then on.
    bool isLeft() const { return _isLeft; }
    // Largest preset number: the ability's "max_preset" when present and not 0, else 1024.
    int maxPreset() const;

    // ---- Lifecycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override;
    void back() override;
    // Leaves after a failed connection: a running recording stops without asking, then back.
    void methodBack();

    // ---- Layout and tabs ----
    void setupViews();
    // Selects tab i's content and issues its query (none for tab 0).
    void showItemViewWithIndex(NSInteger index);
    bool categoryViewCanClickItemAtIndex(CategoryTitleView& view, NSInteger index) override;
    void categoryViewDidClickSelectedItemAtIndex(CategoryTitleView& view, NSInteger index) override;
    // A new direction pad bound to this page (the preset tab's and the record panel's).
    UIView::Ptr creatPTZView();
    // One report of a pad: repeats dropped, 12 the stop of the move started last, other codes a start.
    void directionCode(int code, double speed);
    void directionCancel();

    // ---- Token renewal ----
    void startPTZTokenTimer();
    void getDataPTZToken();
    void releasePTZTokenTimer();

    // ---- Recording counter over the video (the trail tab's) ----
    void showRecordTime();
    void removeRecordTimeView();

    // ---- Background ----
    void enterBackGround(const NSNotification& notification);
    void enterForeground(const NSNotification& notification);

    // ---- Reply readers of every tab ----
    // The device's "result" when the reply is 1000 and the device's errorcode 0, else an empty dictionary.
    static NSDictionary handleSendCallBackData(const PlistValue& reply);
    // 1000 when accepted, else the failing code (the reply's, -6 without data, the device's errorcode).
    static long long handleCallBackDataSuccess(const PlistValue& reply);
    // One device command of the page's channel through the command table (body built on a global queue); the
    // blocks run on the main queue, and not at all once the page was left or has gone.
    void sendPTZCommand(SAPTZPageCommand::Sender sender, NSDictionary param,
                        std::function<void(const PlistValue& reply)> replied, std::function<void()> failed);
    // One change of the head, as every tab makes it: the spinner, the command, then on a reply read as 1000 the
    // `changed` step and the success text, else the failure text after `notChanged` (when given).
    using PageStep = std::function<void(SASingleCloudControlController& page)>;
    void sendPTZChange(SAPTZPageCommand::Sender sender, NSDictionary param, PageStep changed, const char* successKey,
                       const char* failureKey, PageStep notChanged = nullptr);

    // ---- Live video ----
    void connectVideo();
    void connectResponse(const PlistValue& reply);
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    void changeCurrentVideoStatus(int status, const std::string& withErrorString, const SAVideoView::Ptr& withVideoView);
    // The player SDK's connect calls made by the page.
    int connectCount() const { return _connectCount; }

    // ---- Presets and cruise ----
    void getPTZSetAbility();
    void getPresets();
    void addPresetAction();
    // The dialog's "sure" with its two texts: the checks in order, then addPresetWithNo. Whether it was sent.
    bool addPresetConfirmed(const std::string& numberText, const std::string& nameText);
    void addPresetWithNo(NSInteger no, const std::string& name);
    void deletePresetModel(const SAPresetModel::Ptr& model);
    void actionPresetModel(const SAPresetModel::Ptr& model, const NSIndexPath& withIndexPath);
    void didSelectItemWithModel(const SAPresetModel::Ptr& model, const NSIndexPath& index) override;
    void deletItemWithModel(const SAPresetModel::Ptr& model, const NSIndexPath& index) override;
    void showAllAction();
    void changeCollectionViewFrameWithStatus(NSInteger status);
    void getPatrols();
    void openPatrolModel(const SAPatrolModel::Ptr& model);
    void stopPatrolModel(const SAPatrolModel::Ptr& model);
    void PatrolClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) override;
    void patrolListReloadCallBack() override;

    // ---- Trails ----
    void getTrails();
    void recordTrailModel(const SATrailModel::Ptr& model, bool withStatus);
    void TrailActionModel(const SATrailModel::Ptr& model, bool withStatus);
    void trailClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) override;
    // Asks before it stops a recording. Reason 0: the record panel; 1: the page is being left; 2: another tab.
    void trailNormalStopRecord(const SATrailModel::Ptr& model, NSInteger type);
    // Stops a running recording without asking.
    void trailNoNormalStopModel(const SATrailModel::Ptr& model);

    // ---- Keep-watch ----
    void getGuard();
    void guardActionModel(const SAGuardModel::Ptr& model, bool withStatus);
    void modifyGuardModel(const SAGuardModel::Ptr& model, int withStaySeconds);
    void keepWatchViewCallBackType(const std::shared_ptr<SAKeepWatchView>& view, const SAGuardModel::Ptr& model,
                                   NSInteger keepWatchViewType) override;
    void showTimeAlert();
    void clearTellField();
    void addNodeReloadCallBack() override;

    // ---- Timed tasks ----
    void getTimeTaskList();
    void getTimeTasks();
    void timeTaskActionModel(const SATimeTaskModel::Ptr& model);
    void timeTaskClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) override;

private:
    // The page's toast of a text key.
    static void tellUser(const char* key);
    void observeNotifications();
    // Every exit's common part: the renewal and its delayed start stopped, the screen allowed to sleep.
    void stopTokenRenewal();
    void leaveCleanUp();
    void popPage();
    void placeTabViews();
    UIView::Ptr tabViewAtIndex(NSInteger index);
    void handleVideoEvent(int state, const NSDictionary& msg);
    void failWithText(const std::string& text);
    void videoPlaying();
    // The list handed the page's presets again, its frame on the preset last driven to, and redrawn.
    void refreshPresetList();
    void presetAdded(NSInteger no, const std::string& name);
    void presetDeleted(const SAPresetModel::Ptr& model);
    template <class T> std::weak_ptr<T> weakAs() { return std::shared_ptr<T>(self<SASingleCloudControlController>()); }

    std::shared_ptr<SAChannelModel> _deviceChannelModel;
    std::function<void()> _CallBackReloadConnectBlock;

    SAVideoView::Ptr _containerView;
    UIView::Ptr _categoryHolder;
    CategoryTitleView::Ptr _categoryView;
    UIScrollView::Ptr _bottomScrollView;
    SAPresetPointView::Ptr _preSetPointView;
    SACruiseView::Ptr _cruiseView;
    SADeviceTrackView::Ptr _trackView;
    SAKeepWatchView::Ptr _keepWatchView;
    SADeviceTimingView::Ptr _timingView;
    UIButton::Ptr _addPresetBtn;
    UIButton::Ptr _upShowBtn;
    SARTRecordVideoTimerView::Ptr _recordTimerView;
    CGFloat _contentHeight = 0;

    std::shared_ptr<NSTimer> _tokenTimer;
    NSRunLoop::TaskID _tokenStartTask = 0;
    std::optional<NSDictionary> _ptzAbility;
    std::vector<SAPresetModel::Ptr> _presetsArray;
    std::vector<SAPatrolModel::Ptr> _patrolsArray;
    std::vector<SATrailModel::Ptr> _trailsArray;
    std::vector<SATimeTaskModel::Ptr> _timeTaskArray;
    std::optional<std::vector<SATimeTaskListModel::Ptr>> _taskList;
    SAGuardModel::Ptr _guardModel;
    // The preset the head was last driven to: the list's frame follows it through adds and deletes.
    std::weak_ptr<SAPresetModel> _locatedPreset;
    SATrailModel::Ptr _currentTrailModel;
    SAAlertView::Ptr _timeAlertView;
    bool _isTrailRecording = false;
    int _currentSelectIndex = 0;
    int _ptzNumber = 0;
    int _currentDirection = 0;
    // Control went to another user during this press: the rest of it steers nothing, its end still goes out.
    bool _controlLostUntilLift = false;
    bool _isLeft = false;
    int _connectCount = 0;
    uint64_t _connectRound = 0;
};
