#pragma once
// The last step of a share by QR code: asks the device service for a share token carrying the chosen
// permissions, shows "DEVICESHARE:" + token as a QR code on a card with its expiry, and saves the card's
// picture into the photo library or hands it to the share sheet.
//
// The token lives only in this page's memory (never logged or stored); leaving the page discards it. When the
// code's expiry time comes while the page is open the card turns to its failure state, whose tap asks for a
// new code half a second later (leaving the page first cancels that request).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSTimer.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"
#include "shell/SABaseViewController.h"

class CIImage;

class SAQRShareViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAQRShareViewController>;
    ~SAQRShareViewController() override;

    // Set by the opener before the push (copies).
    std::string devideSn;
    NSDictionary permission;

    const std::string& shareToken() const { return _shareToken; }
    const UIImage::Ptr& shareImage() const { return _shareImage; }
    const UIImageView::Ptr& secondBackView() const { return _secondBackView; }
    const UIImageView::Ptr& qrImageView() const { return _qrImageView; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UIScrollView::Ptr& scrollView() const { return _scrollView; }
    const UIButton::Ptr& saveButton() const { return _saveButton; }
    const UIButton::Ptr& shareButtonView() const { return _shareButton; }
    // The logo over the code; nil while no code is shown.
    UIImageView::Ptr logoView() const;
    // A request scheduled by a tap on the failure picture and not yet sent.
    bool retryPending() const { return _retryTimer && _retryTimer->isValid(); }
    // A create request was sent and its outcome not yet handled.
    bool requestPending() const { return _requestPending; }
    // The shown code's expiry is being watched.
    bool expiryPending() const { return _expiryTimer && _expiryTimer->isValid(); }

    // creatUI, then getData.
    void viewDidLoad() override;
    // Cancels a scheduled getData and the expiry watch.
    void viewWillDisappear(bool animated) override;

    void creatUI();
    // Asks for a new token: the card empties and waits.
    void getData();
    // The QR code of the text with the logo in the centre of the code.
    void creatQrImageToken(const std::string& text);
    // Failure picture and text; the picture becomes tappable.
    void creatQrFail();
    // Tap on the failure picture: schedules getData in 0.5 s.
    void refreshTarget();
    void savePicture();
    void shareButton();

    // The card's code of the text: level M, scaled unsmoothed to the code's side, dark modules black, light clear.
    static UIImage::Ptr codeImage(const std::string& text);
    static std::shared_ptr<CIImage> createQRForString(const std::string& text);
    static UIImage::Ptr createNonInterpolatedUIImageFormCIImage(const std::shared_ptr<CIImage>& image, CGFloat size);
    static UIImage::Ptr imageBlackToTransparent(const UIImage::Ptr& image, int red, int green, int blue);
    // The view's layer at the screen scale, not opaque, at the view's size.
    static UIImage::Ptr imageWithView(const UIView::Ptr& view);

    // The seconds from now until an expiry time as the service writes it ("yyyy-MM-dd HH:mm:ss" local time,
    // or seconds or milliseconds since 1970); nothing when it cannot be read.
    static std::optional<NSTimeInterval> secondsUntilExpiry(const PlistValue& expireTime);

private:
    void handleCreateReply(const PlistValue& reply);
    void watchExpiry(const PlistValue& expireTime);
    void cancelTimers();
    void emptyCard();

    std::string _shareToken;
    UIImage::Ptr _shareImage;
    UIScrollView::Ptr _scrollView;
    UIImageView::Ptr _backImageView, _secondBackView, _qrImageView;
    UILabel::Ptr _timeLabel;
    UIButton::Ptr _saveButton, _shareButton;
    std::shared_ptr<NSTimer> _retryTimer, _expiryTimer;
    uint64_t _requestGeneration = 0;
    bool _requestPending = false;
};
