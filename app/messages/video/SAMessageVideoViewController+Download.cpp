// The alarm video page's download of the open clip into today's album folder: the ring on the download button,
// the progress overlay, and the clip marked downloaded once its file is in place.
//
// The SDK writes under a temporary name and removes it when a download fails or stops, so nothing here deletes
// by name: a file under the clip's own name is always a finished download, and another channel's or clip's
// file is never touched.
#include "messages/video/SAMessageVideoViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "common/hud/SAToastHud.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"

namespace {

std::string messageDownloadText(const char* key) { return NSLocalizedString(key, ""); }

// This page words the failures to make, write or find room for the file its own way.
const SAPlaybackDownloadEvents::FailureKeys kFailureKeys{"msg_download_fail_create", "msg_download_fail_write",
                                                         "msg_download_fail_over"};

std::string compactDownloadTime(const std::string& time) {
    return SATimeSliderTools::formatTime(time, "yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss");
}

// [folder, name] of the message's clip in today's folder; empty when a value is refused as a name.
NSArray downloadParts(const SAMessageModel& model) {
    const std::string start = compactDownloadTime(model.alarmTime), end = compactDownloadTime(model.stopTime);
    if (start.empty() || end.empty()) return {};
    return SAVideoTool::getSaveDownPathStartTime(start, end, model.deviceSn, NSString::stringWithFormat("%ld", long(model.channelId)));
}

}  // namespace

std::string SAMessageVideoViewController::getVideoDownloadPathWithMsgModel(const SAMessageModel::Ptr&) {
    // Always the page's current message.
    if (!_msgModel) return {};
    const NSArray parts = downloadParts(*_msgModel);
    if (parts.size() != 2) return {};
    return parts[0].stringValue() + parts[1].stringValue() + ".mp4";
}

void SAMessageVideoViewController::configVideoDownloadStateWithMsgModel(const SAMessageModel::Ptr& model) {
    const std::string path = getVideoDownloadPathWithMsgModel(model);
    // A clip whose file is in today's folder is downloaded, whether this page or an earlier visit fetched it.
    const bool done = !path.empty() && (std::find(downFiles.begin(), downFiles.end(), path) != downFiles.end() ||
                                        NSFileManager::defaultManager()->fileExistsAtPath(path));
    if (done && std::find(downFiles.begin(), downFiles.end(), path) == downFiles.end()) downFiles.push_back(path);
    if (_centerView) _centerView->isDownloade = done;
    if (_lanRightView) _lanRightView->setIsDownloade(done);
}

void SAMessageVideoViewController::downloadVideoAction() {
    if (videoSource == 0 || !_msgModel) return;
    if (videoSource == 1 && currentP2pinfo.empty()) return;
    if (videoSource == 2 && currentP2pJsoninfo.empty()) return;
    const NSArray parts = downloadParts(*_msgModel);
    if (parts.size() != 2) {
        // A serial, time or channel that is no plain file name: nothing is written.
        STProgressHUD::saas_otherShowErrorWithStatus(messageDownloadText("msg_download_fail_create"));
        if (_centerView) _centerView->setCurrentState(2);
        return;
    }
    const std::string folder = parts[0].stringValue(), name = parts[1].stringValue();
    isLoading = true;
    if (_downView) _downView->removeFromSuperview();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGFloat s = std::min(screen.size.width, screen.size.height);
    _downView = SAArcDownView::viewWithFrame(CGRectMake(0, 0, s * 60 / 750, s * 60 / 750), 0.0000001f);
    _downView->setBackgroundColor(UIColor::clearColor());
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    _downView->setCallBackBlock([weak] {
        if (auto page = weak.lock()) page->downPogressViewShow();
    });
    const bool land = NSUserDefaults::standardUserDefaults()->boolForKey("GYLand");
    UIButton::Ptr button = land ? _lanRightView->downBtn() : _centerView->getControlBtnWithTag(2);
    if (button) {
        button->setHidden(true);
        _downView->setCenter(button->center());
        if (auto holder = button->superview()) holder->addSubview(_downView);
    }
    downPath = folder + name;
    auto player = QZSPlayerSDK::shareInstanceSDK();
    player->setPlayerBackDownDelegate(weakAs<DownDelegate>());
    _downPlayId = player->playerDownloadForTimeStart(
        videoSource == 1 ? currentP2pinfo : currentP2pJsoninfo, int(_msgModel->channelId), 0,
        compactDownloadTime(_msgModel->alarmTime), compactDownloadTime(_msgModel->stopTime), 0, folder, name + ".mp4");
    if (_downPlayId < 0) {
        _downPlayId = 0;
        handleDownEvent(SAPlaybackDownloadEvents::read(3, {}, kFailureKeys));
    }
}

void SAMessageVideoViewController::downPlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) {
    // Another page's download (the SDK has one receiver per kind) is not this clip's.
    SAPlaybackDownloadEvents::post(weakAs<SAMessageVideoViewController>(), playerId, withEventState, withJsonData,
                                   &SAMessageVideoViewController::handleDownEvent, &SAMessageVideoViewController::_downPlayId,
                                   kFailureKeys, 0);
}

void SAMessageVideoViewController::handleDownEvent(const SAPlaybackDownloadEvents::Event& event) {
    using Kind = SAPlaybackDownloadEvents::Event::Kind;
    switch (event.kind) {
    case Kind::Failed:
        downErrorString(event.failure);
        deleteFailFile();
        return;
    case Kind::Progress: {
        const double p = event.percent;
        if (p != 0 && _downView) _downView->setProgress(float(p / 100));
        // A stopped download's late 100 % would leave the next one's overlay full, and a full overlay does not cancel.
        downProgress = float(SAPlaybackDownloadEvents::progressOf(event, isLoading));
        if (_downProgressView) _downProgressView->setProgress(downProgress);
        return;
    }
    case Kind::Finished: {
        const std::string file = downPath.empty() ? std::string() : downPath + ".mp4";
        if (isLoading) {
            SAToastHud::shareInstance()->showMessageWithHud(messageDownloadText("msg_download_success"));
            if (_downProgressView) _downProgressView->hide();
            _downProgressView.reset();
            if (!file.empty() && std::find(downFiles.begin(), downFiles.end(), file) == downFiles.end()) downFiles.push_back(file);
        } else {
            // Stopped: the SDK removed its unfinished file; the name is not listed.
            downFiles.erase(std::remove(downFiles.begin(), downFiles.end(), file), downFiles.end());
        }
        isLoading = false;
        const bool done = !file.empty() && std::find(downFiles.begin(), downFiles.end(), file) != downFiles.end();
        _centerView->isDownloade = done;
        _lanRightView->setIsDownloade(done);
        _centerView->setCurrentState(_videoPanlView->controlView()->playBtn()->isSelected() ? 1 : 2);
        if (auto button = _centerView->getControlBtnWithTag(2)) button->setHidden(false);
        _lanRightView->downBtn()->setHidden(false);
        if (_downView) _downView->removeFromSuperview();
        _downView.reset();
        downPath.clear();
        _downPlayId = 0;
        return;
    }
    case Kind::Ignored: return;
    }
}

void SAMessageVideoViewController::downErrorString(const std::string& text) {
    if (!text.empty()) STProgressHUD::saas_otherShowErrorWithStatus(text);
    isLoading = false;
    // The SDK's one 7 after the stop puts the buttons back.
    if (_downPlayId > 0) QZSPlayerSDK::shareInstanceSDK()->playerDownloadStop(_downPlayId);
}

void SAMessageVideoViewController::deleteFailFile() {
    if (_centerView) _centerView->setCurrentState(2);
    // Nothing to delete: the SDK's temporary file is gone with the stop (see the top of the file).
    if (_downPlayId <= 0) {
        // No SDK download ran (it refused to start): no 7 will come, so the buttons come back now.
        if (auto button = _centerView ? _centerView->getControlBtnWithTag(2) : nullptr) button->setHidden(false);
        if (_lanRightView) _lanRightView->downBtn()->setHidden(false);
        if (_downView) _downView->removeFromSuperview();
        _downView.reset();
        downPath.clear();
    }
}

void SAMessageVideoViewController::downPogressViewShow() {
    if (!isLoading) return;
    if (_downProgressView) _downProgressView->hide();
    _downProgressView = SADownProgressView::showProgressView();
    if (!_downProgressView) return;
    _downProgressView->setProgress(downProgress);
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    _downProgressView->setCallBackBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        page->_downProgressView.reset();
        page->downErrorString("");
        page->deleteFailFile();
    });
}
