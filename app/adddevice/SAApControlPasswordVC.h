#pragma once
// The page of a camera reached over its own hotspot ("ZUD-A-" + serial): it starts discovery, asks the camera
// whether its administrator still has no password, and then sets the first password or checks the one it has,
// before the hotspot live page takes over. Every command first checks the phone is still on exactly that
// hotspot; a password goes only once discovery holds the record of this serial, since whatever answers at the
// hotspot address under a look-alike name would get it. Main thread only; SDK callbacks hop to it.

#include <memory>
#include <string>

#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITextField.h"
#include "adddevice/SALanAddDeviceModel.h"
#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"

class SAAplinkSearchNoDeviceViewDelegate {
public:
    virtual ~SAAplinkSearchNoDeviceViewDelegate() = default;
    virtual void reSearchDevice() {}
};

// Advice when the camera does not answer as expected, with a button that searches again.
class SAAplinkSearchNoDeviceView : public UIView {
public:
    using Ptr = std::shared_ptr<SAAplinkSearchNoDeviceView>;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    void reSearchDevice();

    std::weak_ptr<SAAplinkSearchNoDeviceViewDelegate> delegate;
    UILabel::Ptr titleLabel, tipLabel1, tipLabel2;
    UIView::Ptr tipImage1, tipImage2, mark1, mark2;
    UIButton::Ptr searchButton;
};

class SAApControlPasswordVC : public SABaseViewController,
                              public DeviceSearchCallBackDelegate,
                              public SAAplinkSearchNoDeviceViewDelegate {
public:
    using Ptr = std::shared_ptr<SAApControlPasswordVC>;
    static constexpr int kDiscoveryMilliseconds = 2000;
    static constexpr NSTimeInterval kSearchDelay = 0.3;
    static constexpr CGFloat kDimmedAlpha = 0.27;

    std::string deviceSn;
    std::string validateCode;
    SALanAddDeviceModel::Ptr searchModel;
    NSInteger controlType = 0;  // 0 not decided, 1 set a first password, 2 check the one the camera has

    UIScrollView::Ptr backScrollView, backLoadingScrollView;
    UILabel::Ptr setTitleLabel, detailLabel;
    UITextField::Ptr textFieldNumber, textFieldName, textFieldPwd;
    UIButton::Ptr sureButton, eyeButton;
    SAAplinkSearchNoDeviceView::Ptr noDeviceView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void back() override;

    void getLocalAndWifiName();
    bool judgeCurrentWifiName();
    void apChangePophRoot();
    void deviceSearch();
    void afterSearch();
    void checkStartPasswordMethod();
    void creatSubView();
    void pwdTextFieldDidChange();
    void securityBtnClicked();
    void sureButtonClickMethod();
    void modifyPasswordMethod();
    void checkPasswordMethod();
    void deviceSearchCallBackData(const PlistValue& data) override;
    void showNoDeviceView();
    void reSearchDevice() override;

    // The target of every command: the hotspot address, user "admin", the given password (empty: none).
    static SAChannelModel::Ptr hotspotTarget(const std::string& password);
    // The camera's own reply in a relay reply's "data" text; nil when there is none or it does not read.
    static PlistValue cameraReply(const PlistValue& reply);
    // The camera's "error" → "errorcode" from a relay reply's "data" text; nullopt when it does not read.
    static std::optional<long long> cameraErrorcode(const PlistValue& reply);
    // Whether discovery holds this camera's own record: only then does a password leave the phone.
    bool holdsOwnRecord() const { return searchModel && searchModel->sn == deviceSn && !deviceSn.empty(); }
    // Tests: a command whose answer the page waits for (its spinner stays up meanwhile).
    bool commandRunning() const { return _commandRunning; }

private:
    bool isVisiblePage() const;
    void showFormOfType(NSInteger type);
    void handOverToLive(const std::string& password);
    void layoutForm();
    void commandEnded() { _commandRunning = false; }
    void sendWithPassword(const NSDictionary& command, const std::string& envelopePassword,
                          const std::string& livePassword, const char* failureKey);
    NSRunLoop::TaskID _afterSearchTask = 0;
    bool _commandRunning = false;
};
