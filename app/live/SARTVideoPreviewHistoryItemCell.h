#pragma once
// One recording in the live page's strip: the placeholder cover, a darkening band along the bottom with the
// start time ("HH:mm"), and a play mark in the middle that takes no touches.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "playback/SAVideoRecordFileModel.h"

class SARTVideoPreviewHistoryItemCell : public UICollectionViewCell {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewHistoryItemCell>;
    using UICollectionViewCell::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const SAVideoRecordFileModel::Ptr& fileModel() const { return _fileModel; }
    void setFileModel(SAVideoRecordFileModel::Ptr model);

    const UIImageView::Ptr& coverImgView() const { return _coverImgView; }
    const UILabel::Ptr& dateLab() const { return _dateLab; }
    const UIButton::Ptr& playBtn() const { return _playBtn; }
    const UIView::Ptr& shadeView() const { return _shadeView; }

    void layoutSubviews() override;

private:
    SAVideoRecordFileModel::Ptr _fileModel;
    UIImageView::Ptr _coverImgView;
    UIView::Ptr _shadeView;
    UILabel::Ptr _dateLab;
    UIButton::Ptr _playBtn;
};
