#pragma once
// The landscape playback pages' right column: capture (index 1), record (2) and download (3). A tap on the
// download button of a clip marked downloaded opens it through seeDownloadVideoBlock instead.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class VideoPBLanRightViewDelegate {
public:
    virtual ~VideoPBLanRightViewDelegate() = default;
    virtual void clickPBRightViewIndex(int /*index*/, bool /*select*/) {}
};

class SAPBVideoLanRightView : public UIView {
public:
    using Ptr = std::shared_ptr<SAPBVideoLanRightView>;
    void init();

    std::weak_ptr<VideoPBLanRightViewDelegate> delegate;
    void setDelegate(std::weak_ptr<VideoPBLanRightViewDelegate> value) { delegate = std::move(value); }
    std::function<void()> seeDownloadVideoBlock;
    void setSeeDownloadVideoBlock(std::function<void()> block) { seeDownloadVideoBlock = std::move(block); }

    const UIButton::Ptr& topBtn();
    const UIButton::Ptr& centerBtn();
    const UIButton::Ptr& downBtn();
    bool isDownloade() const { return _isDownloade; }
    void setIsDownloade(bool value);
    bool disDownloade() const { return _disDownloade; }
    void setDisDownloade(bool value);
    void btnAction(const UIButton::Ptr& button);

    void layoutSubviews() override;

private:
    UIButton::Ptr _topBtn, _centerBtn, _downBtn;
    bool _isDownloade = false, _disDownloade = false;
};
