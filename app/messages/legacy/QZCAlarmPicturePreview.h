#pragma once
// The picture preview of a first- or second-generation alarm in the alarm list: the alert with the alarm's
// picture (from the disk cache, else fetched from the device through the player SDK), whose second button opens
// the alarm's clip page. Each preview asks the service for the device's connect info afresh.
//
// A preview's replies and picture events are its own: a late connect reply or transfer event of an earlier
// preview is dropped, and the clip page gets only the connect info of the message it opens.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIViewController.h"
#include "common/alerts/QZAlertView.h"
#include "messages/model/SAMessageModel.h"

class QZCAlarmPicturePreview : public NSObject, public QZAlertViewDelegate, public DownFileDelegate {
public:
    using Ptr = std::shared_ptr<QZCAlarmPicturePreview>;
    // The page the alert shows over and the clip page is pushed from; told when a picture arrived.
    void init(const std::shared_ptr<UIViewController>& page, std::function<void()> pictureArrived);

    void downloadImageShowTip(const SAMessageModel::Ptr& message);
    void connectVideoViewResponseObject(uint64_t round, const PlistValue& reply, const SAMessageModel::Ptr& message);
    void handlePictureEvent(int playerId, int state, const PlistValue& reply);
    void alertView(QZAlertView& alertView, NSInteger buttonIndex) override;
    void downFilePlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) override;
    // The alert's title: "yyyy-MM-dd HH:mm:ss" re-joined from the time's characters.
    static std::string titleOf(const std::string& alarmTime);
    void close();

    const QZAlertView::Ptr& alertview() const { return _alertview; }
    const UIImageView::Ptr& alertImageView() const { return _alertImageView; }
    const std::string& jsonString() const { return _jsonString; }
    int downPlayerId() const { return _downPlayerId; }
    const SAMessageModel::Ptr& selectMessageModel() const { return _selected; }

private:
    void showAlarmView(const SAMessageModel::Ptr& message, const std::string& picture);
    void fetchConnectInfo(const SAMessageModel::Ptr& message);
    void fail(const std::string& text);

    std::weak_ptr<UIViewController> _page;
    std::function<void()> _pictureArrived;
    SAMessageModel::Ptr _selected;
    // Which preview is open; replies of an earlier one are dropped.
    uint64_t _round = 0;
    // The connect info of the open preview's message, and which round fetched it.
    std::string _jsonString;
    std::string _currentDownPathFile;
    int _downPlayerId = 0;
    QZAlertView::Ptr _alertview;
    UIImageView::Ptr _alertImageView;
};
