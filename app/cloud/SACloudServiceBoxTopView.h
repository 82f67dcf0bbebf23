#pragma once
// The gold head of the service box: the channel's name with the service badge, and either the package in
// effect (name or paused name, end date, day counts, gift ribbon) or the "off" tip. Shows only what the box
// hands it; the paused parts follow isLocked only while a package is in effect.

#include <cstdint>
#include <memory>
#include <string>

#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SACloudStorageModel;

class SACloudServiceBoxTopView : public UIView {
public:
    using Ptr = std::shared_ptr<SACloudServiceBoxTopView>;
    using UIView::initWithFrame;
    // Made with isOpen NO; the background image keeps this frame whatever width the table gives the view.
    void initWithFrame(CGRect frame) override;

    bool isOpen() const { return _isOpen; }
    void setIsOpen(bool isOpen);
    bool isLocked() const { return _isLocked; }
    void setIsLocked(bool isLocked);
    const std::shared_ptr<SACloudStorageModel>& itemModel() const { return _itemModel; }
    void setItemModel(std::shared_ptr<SACloudStorageModel> itemModel);

    const UIImageView::Ptr& backImageView() const { return _backImageView; }
    const UIImageView::Ptr& iconImageView() const { return _iconImageView; }
    const UIImageView::Ptr& giveImageView() const { return _giveImageView; }
    const UILabel::Ptr& giveLab() const { return _giveLab; }
    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& stateLab() const { return _stateLab; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& blockLab() const { return _blockLab; }
    const UILabel::Ptr& dateLab() const { return _dateLab; }
    const UILabel::Ptr& infoLab() const { return _infoLab; }
    const UILabel::Ptr& tipsLab() const { return _tipsLab; }
    const UILabel::Ptr& pauseLabel() const { return _pauseLabel; }

    void layoutSubviews() override;

    // Shared by the box's parts (their fonts are cloudScaledFont's F(x)): the box's dark gold "#3B2905"; the white
    // A(46) x A(18) badge on translucent gold.
    static UIColor::Ptr darkGold();
    static UILabel::Ptr makeLabel(const UIFont::Ptr& font, const UIColor::Ptr& color);
    static UILabel::Ptr makeBadge(const std::string& text);
    // "yyyy-MM-dd HH:mm:ss" written "yyyy-MM-dd", `days` calendar days later; empty when it does not parse.
    static std::string dayText(const std::string& time, int64_t days = 0);
    // The day counts of the package: "cloud_service_times" with the used and the valid days, the first
    // occurrence of the used days in medium F(18) over the label's font.
    static NSAttributedString dayCountsText(int64_t expireDays, int64_t validDays, const UIFont::Ptr& font,
                                            const UIColor::Ptr& color);

private:
    void setUI();

    bool _isOpen = false;
    bool _isLocked = false;
    std::shared_ptr<SACloudStorageModel> _itemModel;
    CGRect _creationFrame{};
    UIImageView::Ptr _backImageView, _iconImageView, _giveImageView;
    UILabel::Ptr _giveLab, _nameLab, _stateLab, _titleLab, _blockLab, _dateLab, _infoLab, _tipsLab, _pauseLabel;
};
