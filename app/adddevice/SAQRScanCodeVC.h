#pragma once
// The QR scanner of device adding. Every scanned text (the camera's, an album picture's) comes through
// addDeviceQRString: in raw-text mode (setFrom4G YES) the first non-empty text goes to the handler and the
// page pops itself; else the text is read as a device code ("sn=...;ct=...;vc=..." or a plain serial), a
// share code ("DEVICESHARE:token") or another terminal's login code ("QRCODELOGIN_..."), and routed. A branch
// that stays on the page resumes scanning.
//
// The camera (AVFoundation's capture session, its metadata output reporting on the main queue) reads QR codes
// over the whole picture (in raw-text mode also EAN-13, EAN-8 and Code-128); a detection stops the capture
// until a branch resumes it or the page shows again. An album picture is cropped and read by Core Image's QR
// detector. The torch button, the 1.2 s scan line and the refused-camera alert follow the camera.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "AVFoundation/AVCaptureSession.h"
#include "Foundation/NSTimer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "shell/SABaseViewController.h"

class SAQRScanCodeVC : public SABaseViewController,
                       public AVCaptureMetadataOutputObjectsDelegate,
                       public UIImagePickerControllerDelegate {
public:
    using Ptr = std::shared_ptr<SAQRScanCodeVC>;

    bool from4G() const { return _from4G; }
    void setFrom4G(bool from4G) { _from4G = from4G; }
    void setHandler(std::function<void(const std::string& text)> handler) { _handler = std::move(handler); }
    // Whether the camera is looking for a code; the count of restarts after a branch that stayed.
    bool isScanning() const { return _scanning; }
    int resumeCount() const { return _resumes; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // The camera: set up once the permission is granted; started each time the page is about to show.
    void setUpScanner();
    void startScan();
    void stopScan();
    void captureOutputDidOutputMetadataObjects(AVCaptureMetadataOutput& output,
                                               const std::vector<AVMetadataObject::Ptr>& metadataObjects) override;
    const AVCaptureSession::Ptr& session() const { return _session; }
    const AVCaptureMetadataOutput::Ptr& metadataOutput() const { return _output; }
    // The torch: the button toggles, openLight asks the camera for that state.
    void lightClick();
    void openLight(bool on);
    // The album: a picture picked, cropped, then read by the QR detector.
    void chosePicButtonDidClicked();
    void didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
    // The scan line's run down the frame (the timer's fire).
    void scanLineAnimation();
    const std::shared_ptr<NSTimer>& scanLineTimer() const { return _lineTimer; }

    // A text the camera or an album picture gave.
    void addDeviceQRString(const std::string& text);
    // The device query of a scanned serial and the routing by its result.
    void getDeviceInfoDeivceNumber(const std::string& serial, const std::string& allString);
    // The key-value form: "sn", "ct" and "vc", each the value after its part's last "=", spaces removed.
    static std::map<std::string, std::string> extractQRString(const std::string& text);
    // The serial a scanned text names (empty when the key-value form has none).
    static std::string serialOf(const std::string& text);
    void getShareQRInfoToken(const std::string& token);
    // A login code: reported, then the confirmation page presented over the scanner; scanning resumes
    // when the service refuses it or cannot be reached.
    void scanCodeLoginString(const std::string& text);
    void inputButtonClick();

    UIButton::Ptr inputButton;
    UIButton::Ptr backButton;
    UILabel::Ptr titleLabel;
    UILabel::Ptr tipLabel;
    UIButton::Ptr lightButton;
    UIButton::Ptr picButton;
    UIImageView::Ptr scanFrame;
    UIImageView::Ptr scanLine;
    UIView::Ptr overlay;

private:
    void resume();
    void addDeviceMethod();
    void setUpControls();
    void showCameraRefused();
    void readCroppedPicture(const UIImage::Ptr& picture);

    bool _from4G = false;
    bool _scanning = false;
    int _resumes = 0;
    std::function<void(const std::string&)> _handler;
    AVCaptureSession::Ptr _session;
    AVCaptureMetadataOutput::Ptr _output;
    AVCaptureVideoPreviewLayer::Ptr _preview;
    std::shared_ptr<NSTimer> _lineTimer;
};
