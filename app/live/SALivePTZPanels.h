#pragma once
// The live page's pan-tilt panels: the portrait panel (a new one each showing) and the landscape pad (made
// once) steer the selected window's camera through SAVideoPTZTool with the channel's stored speed, held in
// 4 to 254; a repeated code is not sent again. Loss of control (3040) closes them, and a closed pad steers
// nothing more (a finger still on it only ends its move); the panel's settings button
// opens the PTZ page after the page let go of recording, talk and listening and every player window. The page
// owns one of these and answers its delegate. Main thread.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"

class SAVideoView;
class SARTVideoDirectionControlView;
class SARTVideoLanDirectionControlView;

// What the panels need of the live page.
class SALivePTZPanelsDelegate {
public:
    virtual ~SALivePTZPanelsDelegate() = default;
    // The page's windows in order; the selected one is element selectLocalChannel − 1.
    virtual std::vector<std::shared_ptr<SAVideoView>> ptzVideoViews() = 0;
    virtual int ptzSelectLocalChannel() = 0;
    // The portrait PTZ button (tag 10089) and the landscape one (panelLanView.fullBtn).
    virtual bool ptzButtonSelected() = 0;
    virtual void setPtzButtonSelected(bool selected) = 0;
    virtual bool ptzLandscapeButtonSelected() = 0;
    virtual void setPtzLandscapeButtonSelected(bool selected) = 0;
    // Recording, talk (unless openTalk) and listening of the page's window n stopped, as before any hand-over.
    virtual void ptzReleaseRecordTalkAndListening(int n, bool openTalk) = 0;
    // Shows the PTZ page.
    virtual void ptzPushViewController(const std::shared_ptr<UIViewController>& controller) = 0;
    // The portrait panel of a cloud-protocol channel wants the page's lower area at its top.
    virtual void ptzScrollBottomViewToTop() {}
};

class SALivePTZPanels : public NSObject {
public:
    using Ptr = std::shared_ptr<SALivePTZPanels>;

    const std::weak_ptr<SALivePTZPanelsDelegate>& delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<SALivePTZPanelsDelegate> delegate) { _delegate = std::move(delegate); }

    // The landscape pad, made on first use with its frame at the right of the landscape screen; the page adds
    // it to its view while landscape PTZ is on.
    std::shared_ptr<SARTVideoLanDirectionControlView> lanCloudControlView();
    const std::shared_ptr<SARTVideoDirectionControlView>& videoDirectionControlView() const {
        return _videoDirectionControlView;
    }
    // The portrait panel is on the key window.
    bool isPortraitPadOpen() const;
    // Shows a new portrait panel for the selected window (nothing without one).
    void creatVideoDirectionControlView();
    // The panel's settings button: the PTZ page of the window's channel.
    void ptzSetPushVideoView(const std::shared_ptr<SAVideoView>& videoView);
    // Before the PTZ page: recording, talk and listening of window n stopped and the panels closed, keeping the
    // control token of a cloud-protocol channel. Nothing unless window n is playing.
    void ptzReleaseRecordAndAudioNlocalChannel(int n, bool openTalk);

    int ptzNumber() const { return _ptzNumber; }
    // The next report of the last direction is sent again (the host closed a panel itself).
    void resetPtzNumber() { _ptzNumber = 0; }
    int currentDirection() const { return _currentDirection; }

    // The user-defaults key of a channel's speed: "<serial>_<remote channel>".
    static std::string speedKey(const std::shared_ptr<SAVideoView>& videoView);
    // A stored or reported speed as the head takes it.
    static int clampedSpeed(double speed);

private:
    std::shared_ptr<SAVideoView> selectedVideoView();
    // One reported code: repeats dropped, 12 the stop of the running move, others a start.
    void directionCode(int code, int speed, const std::shared_ptr<SAVideoView>& videoView);
    // The service took control away: the token released and the panels closed (the portrait one unless auto).
    void controlLost(const std::shared_ptr<SAVideoView>& videoView, bool keepPortraitPanel);
    void openPTZPage(const std::shared_ptr<SAVideoView>& videoView);
    void release(int n, bool openTalk, bool keepCloudToken);

    std::weak_ptr<SALivePTZPanelsDelegate> _delegate;
    std::shared_ptr<SARTVideoLanDirectionControlView> _lanCloudControlView;
    std::shared_ptr<SARTVideoDirectionControlView> _videoDirectionControlView;
    int _ptzNumber = 0;
    int _currentDirection = 0;
};
