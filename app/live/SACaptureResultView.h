#pragma once
// What the two capture result pop-ups share (SARTScreenCaptureView in portrait, SARTLandScreenCaptureView in
// landscape): a thumbnail with a play mark for recordings, the title and the look and share buttons. A button
// first removes the pop-up, then tells the block (1 look, 2 share) with the result; the host places, fills,
// shows and hides it and decides what the actions do. Main thread.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"

class SACaptureResultView : public UIView {
public:
    using Ptr = std::shared_ptr<SACaptureResultView>;
    using ScreenCaptureBlock =
        std::function<void(int action, bool isVideo, const UIImage::Ptr& coverImage, const std::string& localPath)>;
    using UIView::init;

    void initWithFrame(CGRect frame) override;

    const UIImageView::Ptr& coverImgView() const { return _coverImgView; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIButton::Ptr& seeBtn() const { return _seeBtn; }
    const UIButton::Ptr& shareBtn() const { return _shareBtn; }
    const UIButton::Ptr& playBtn() const { return _playBtn; }
    bool isVideo() const { return _isVideo; }
    void setIsVideo(bool isVideo);
    const UIImage::Ptr& coverImage() const { return _coverImage; }
    void setCoverImage(UIImage::Ptr image);
    const std::string& localPath() const { return _localPath; }
    void setLocalPath(const std::string& path) { _localPath = path; }
    void setScreenCaptureBlock(ScreenCaptureBlock block) { _screenCaptureBlock = std::move(block); }

    void controlButtonAction(const UIButton::Ptr& sender);
    void hideAlertview();

    void layoutSubviews() override;

    // What the pages' blocks do with a result. Look: the local album on the file's tab. Share: the share sheet
    // of the result itself, a recording by its file, a picture by its image.
    static std::shared_ptr<UIViewController> albumPageWithLocalPath(const std::string& localPath);
    static std::shared_ptr<UIActivityViewController> shareSheet(bool isVideo, const UIImage::Ptr& coverImage,
                                                                const std::string& localPath);

protected:
    // Places the thumbnail, title and buttons for the pop-up's bounds.
    virtual void layoutParts(CGRect bounds) = 0;

private:
    void setUI();
    UIImageView::Ptr _coverImgView;
    UILabel::Ptr _titleLab;
    UIButton::Ptr _seeBtn, _shareBtn, _playBtn;
    bool _isVideo = false;
    UIImage::Ptr _coverImage;
    std::string _localPath;
    ScreenCaptureBlock _screenCaptureBlock;
};

// Portrait: the thumbnail on the left (hosts use 290 x 84).
class SARTScreenCaptureView : public SACaptureResultView {
public:
    using Ptr = std::shared_ptr<SARTScreenCaptureView>;

protected:
    void layoutParts(CGRect bounds) override;
};

// Landscape: the thumbnail on top (hosts use 145 x 168).
class SARTLandScreenCaptureView : public SACaptureResultView {
public:
    using Ptr = std::shared_ptr<SARTLandScreenCaptureView>;

protected:
    void layoutParts(CGRect bounds) override;
};
