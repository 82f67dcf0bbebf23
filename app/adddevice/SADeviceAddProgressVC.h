#pragma once
// The wait after a camera was given the home Wi-Fi (by code and sound, or through its hotspot): a 60-step ring
// ticking once a second, a protocol query every third tick, the add as soon as the service reports the camera
// "ONLINE", and the failure page when it gives up at step 60 or the user interrupts (from step 20). The
// waiting prompt loops while the page is shown.

#include <memory>
#include <string>

#include "Foundation/NSTimer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "adddevice/SAAudioPlayer.h"
#include "common/hud/SYRingProgressView.h"
#include "shell/SABaseViewController.h"

class SADeviceAddProgressVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SADeviceAddProgressVC>;
    ~SADeviceAddProgressVC() override;

    std::string deviceSn;
    std::string validateCode;
    std::string ctString;
    bool isFromHome = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void setupView();
    const SYRingProgressView::Ptr& processView();
    void startPlayAudio();
    void addNotification();
    void stopTimerAndPlayer();
    void startTimer();
    void stopTimer();
    void progressChange();
    void getDevicePorotolInfo();
    void onLineAddDevice();
    void stopSearch();
    void back() override;

    UILabel::Ptr titleLab() override { return _titleLab; }
    const UILabel::Ptr& tipsLab() const { return _tipsLab; }
    const UIView::Ptr& conView() const { return _conView; }
    const UIButton::Ptr& searchBtn() const { return _searchBtn; }
    const UIView::Ptr& lineView() const { return _lineView; }
    const std::shared_ptr<NSTimer>& timer() const { return _timer; }
    double process() const { return _process; }
    NSInteger index() const { return _index; }
    const SAAudioPlayer::Ptr& player() const { return _player; }
    bool isCanBack() const { return _isCanBack; }
    bool isOnlineAdd() const { return _isOnlineAdd; }
    // An add request is on its way: the give-up at step 60 waits for its answer.
    bool isAdding() const { return _adding; }

private:
    void handleProtocolReply(const PlistValue& reply);
    bool isVisiblePage() const;

    UILabel::Ptr _titleLab, _tipsLab;
    UIView::Ptr _conView, _lineView;
    UIButton::Ptr _searchBtn;
    SYRingProgressView::Ptr _processView;
    std::shared_ptr<NSTimer> _timer;
    double _process = 0;
    NSInteger _index = 0;
    // When the count began: a tick counts the whole seconds since, so ticks a busy main thread skipped still count.
    double _countStart = 0;
    SAAudioPlayer::Ptr _player;
    bool _isCanBack = false;
    bool _isOnlineAdd = false;
    bool _adding = false;
    // Once the flow on this page ended (a final reply, the add, leaving, sign-out), replies still on their way
    // are dropped: the page cancels its own queries only, never another page's requests.
    bool _finished = false;
    bool _giveUpWaiting = false;
    std::shared_ptr<NSObject> _loginObserver;
};
