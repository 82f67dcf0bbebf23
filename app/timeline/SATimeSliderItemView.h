#pragma once
// The picture box of one record in the record box's list: the placeholder picture, a shade at the bottom
// with the record's start as "HH:mm", and a play mark in the middle that lets taps through.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "playback/SAVideoRecordFileModel.h"

class SATimeSliderItemView : public UIView {
public:
    using Ptr = std::shared_ptr<SATimeSliderItemView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const UIImageView::Ptr& coverImgView() const { return _coverImgView; }
    const UILabel::Ptr& timeLab() const { return _timeLab; }
    const UIButton::Ptr& playBtn() const { return _playBtn; }
    const SAVideoRecordFileModel::Ptr& fileModel() const { return _fileModel; }
    void setFileModel(SAVideoRecordFileModel::Ptr model);
    void playButtonAction(const UIButton::Ptr&) {}

    void layoutSubviews() override;

private:
    UIImageView::Ptr _coverImgView;
    UIView::Ptr _shadeView;
    UILabel::Ptr _timeLab;
    UIButton::Ptr _playBtn;
    SAVideoRecordFileModel::Ptr _fileModel;
};
