#pragma once
// The remote-operation code page. Showing mode (the owner's): the code and its expiry, shared or saved as a
// picture of the page without its buttons. Entering mode (the installer's): six digits accepted on the
// service, then the caller's refresh block and a pop.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "common/controls/XXTextField.h"
#include "contractor/SAStartRemoteModel.h"
#include "shell/SABaseViewController.h"

class SARemoteIdentifierCodeViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SARemoteIdentifierCodeViewController>;
    static constexpr const char* kAlbumName = "Nimbrava_Photo";

    // ---- Set by the opener before the page loads ----
    SAStartRemoteModel::Ptr remoteModel;  // showing mode
    bool isReceiveRemote = false;         // entering mode
    std::function<void()> refreshBlock;   // entering mode: after a successful accept

    void viewDidLoad() override;

    void requestForOperationCode();
    void acceptRemoteRequest();
    void receiveRemoteAction(const UIButton::Ptr& sender);
    void shareAction(const UIButton::Ptr& sender);
    void saveAlbumAction(const UIButton::Ptr& sender);
    static UIImage::Ptr imageWithView(const UIView::Ptr& view);

    UIView::Ptr containerCodeView;
    XXTextField::Ptr remoteCodeTF;
    UILabel::Ptr codeTimeLabel;
    UIButton::Ptr shareBtn, saveAlbumBtn, receiveRemoteBtn;
    UIImage::Ptr shareImage;
    UIImageView::Ptr backImageView, codeBackImageView;
    UIView::Ptr codeBoxView;
    UILabel::Ptr codeCaptionLabel, detailDesLabel;

    // The gap g of the layout (whole points) and the container's top in this mode.
    static CGFloat layoutGap();
    CGFloat containerTop() const;

private:
    void creatCommonViews();
    void creatShowingViews();
    void creatEnteringViews();
    void layoutCodeTimeLabel();
    void handleAcceptReply(const PlistValue& reply);
    // The code field is empty: says so and answers YES.
    bool refuseWithoutCode() const;
    // The picture of the page without the two buttons, made on first use.
    const UIImage::Ptr& pageImage();
};
