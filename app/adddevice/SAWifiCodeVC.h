#pragma once
// The Wi-Fi code page: shows the camera the network as a QR code ({"s": name, "p": the password obscured with
// the cameras' key}) and, 1.0 s after every appearance, plays the name and password as the sound wave with the
// volume raised; leaving the page cancels a pending start, stops the wave and puts the volume back where the
// user had it. The help pop-up and the enlarged code stay on the page and do not stop the sound. Start and stop
// go through one serial queue, so a stop is never overtaken by the start before it. Neither the texts nor the
// QR text are logged.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "adddevice/SASendVoiceView.h"
#include "common/tools/SAVolumeListener.h"
#include "shell/SABaseViewController.h"

class CIImage;

class SAWifiCodeVC : public SABaseViewController, public VolumeListenerDelegate {
public:
    using Ptr = std::shared_ptr<SAWifiCodeVC>;
    ~SAWifiCodeVC() override;

    std::string SSID;
    std::string pwd;
    std::string deviceSn;
    std::string validateCode;
    std::string ctString;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setupNavi();
    void helpClick();
    void addMyObserver();
    void setupView();
    // The one-line QR text of the dictionary: the pretty-printed JSON without its line feeds.
    static std::optional<std::string> convertToJsonData(const PlistValue& dictionary);
    // The QR code of the text (level M) scaled without interpolation to the width; nil for no text.
    static UIImage::Ptr creatQRcodeWithUrlstring(const std::string& text, CGFloat size);
    static UIImage::Ptr createNonInterpolatedUIImageFormCIImage(const std::shared_ptr<CIImage>& image, CGFloat size);
    // The QR text of this page's network (nothing when the key setting is unusable).
    std::optional<std::string> qrText() const;
    void imageAction();
    void removeAction();
    const UIImageView::Ptr& bigerImgView();
    void volumeDidChanged(double volume) override;
    void playSound();
    void toPlaySound();
    void stopPlaySound();
    void nextClick();

    const UIImageView::Ptr& codeImgView() const { return _codeImgView; }
    bool bigerShown() const { return _bigerImgView && _bigerImgView->superview(); }
    UILabel::Ptr titleLab() override { return _titleLab; }
    const UILabel::Ptr& tips1Lab() const { return _tips1Lab; }
    const UILabel::Ptr& tips2Lab() const { return _tips2Lab; }
    const UIView::Ptr& voiceContainerView() const { return _voiceContainerView; }
    CGFloat voiceContainerViewHeight() const { return _voiceContainerHeight; }
    const SASendVoiceView::Ptr& voiceView();
    const UIButton::Ptr& nextBtn() const { return _nextBtn; }
    const UIButton::Ptr& helpButton() const { return _helpButton; }
    const SAVolumeListener::Ptr& volumeListener() const { return _volumeListener; }
    bool soundPending() const { return _pendingStart != 0; }

private:
    static dispatch_queue_t soundQueue();
    UIImageView::Ptr _codeImgView, _bigerImgView;
    UILabel::Ptr _titleLab, _tips1Lab, _tips2Lab;
    UIView::Ptr _voiceContainerView;
    CGFloat _voiceContainerHeight = 0;
    SASendVoiceView::Ptr _voiceView;
    UIButton::Ptr _nextBtn, _helpButton;
    SAVolumeListener::Ptr _volumeListener;
    NSRunLoop::TaskID _pendingStart = 0;
    // The user's volume before the page raised it; put back on leaving.
    std::optional<float> _volumeBefore;
};
