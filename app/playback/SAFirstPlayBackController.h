#pragma once
// The playback page of first-generation ("REDERIRE1") devices and of second-generation ones without time-point
// playback: the day's files on the card play one after another in window 1 of the player SDK. It plays as its
// hotspot twin does (file sequence, slider, ruler, controls, layout); what differs is where the connect info
// comes from (the device service, asked again before every day's list), the month query's span, the retry
// (the day is asked again), leaving (the live windows are reset), the mobile-data warning and a record
// without a path (the next file plays). Main thread only; the SDK's callbacks hop to it.

#include <memory>
#include <string>

#include "playback/SAAPFirstPlayBackController.h"

class SAAlertView;

class SAFirstPlayBackController : public SAAPFirstPlayBackController {
public:
    using Ptr = std::shared_ptr<SAFirstPlayBackController>;

    // The page has not appeared yet: the first appearance starts no file (the list reply does).
    bool isFirstNoData = true;
    // The mobile-data warning's "remind no more" box.
    bool isCloseMobileNetAert = false;
    std::shared_ptr<SAAlertView> netAlertView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void back() override;

    // The connect-info body of the channel: {"deviceChannels": [{"deviceSn", "channelId"}]}.
    NSDictionary connectInfoBody() const;
    void requestForPlayBackListWithStartTime(const std::string& start, const std::string& end) override;
    void resetConnectPlayBackVideo() override;
    void calenderViewSelectCalendarDate(const NSDate& date) override;
    // A release of the thumb seeks only while the window plays (paused counts).
    void sliderValueChange(const SAPlayBackVideoSlider::Ptr& slider) override;
    // The mobile-data warning, at most once a day and only on cellular data.
    void chenNetworkState();

    // Service requests for connect info, for tests.
    int connectInfoRequests() const { return _dayRequest; }

protected:
    bool judgeCurrentWifiName() override { return true; }
    std::string monthConnectInfo() const override { return infoJsonString; }
    std::string monthTimePattern() const override;
    void didStartPlaying() override { chenNetworkState(); }
    void fileWithoutPath(NSInteger index) override;
    bool restartsOnAppear() const override { return !isFirstNoData; }
    bool acceptsListReply() const override { return _sdkRequestOf == _dayRequest; }

private:
    void connectInfoAnswered(int round, const PlistValue& reply, const std::string& start, const std::string& end);
    void connectInfoFailed(int round, const std::string& text);

    // Each day's request is numbered; the service's answer and the device's list are taken only for the
    // newest (the SDK's list callback carries no id).
    int _dayRequest = 0, _sdkRequestOf = 0;
};
