#pragma once
// One alarm of the alarm video page's day list and of the clip batch deletion page: the category icon and
// name, the time of day, the picture with the clip length over its lower edge, an unread dot, and in edit
// mode a check box that pins the picture 30 points further left. isSelect colours the picture's border for the
// alarm the page has open; the check state is the model's own isSelect.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "messages/model/SAMessageModel.h"

class SAMessageWarnVideoDelegate {
public:
    virtual ~SAMessageWarnVideoDelegate() = default;
    virtual void selectItemIndex(const NSIndexPath& indexPath, bool state) = 0;
};

class SAMessageWarnVideoCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAMessageWarnVideoCell>;
    static constexpr const char* kIdentifier = "SAMessageWarnVideoCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const SAMessageModel::Ptr& msgModel() const { return _msgModel; }
    void setMsgModel(SAMessageModel::Ptr model);
    bool isEdit() const { return _isEdit; }
    void setIsEdit(bool isEdit);
    bool isSelect() const { return _isSelect; }
    void setIsSelect(bool isSelect);
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    void setDeleagete(std::weak_ptr<SAMessageWarnVideoDelegate> delegate) { _deleagete = std::move(delegate); }
    void selButtonAction();

    // The clip window's length as the row shows it: "00:00" without an alarm time.
    static std::string clipLengthText(const SAMessageModel::Ptr& model);

    const UIImageView::Ptr& iconImageView() const { return _iconImageView; }
    const UILabel::Ptr& deviceLab() const { return _deviceLab; }
    const UILabel::Ptr& dateLab() const { return _dateLab; }
    const UIView::Ptr& imagecView() const { return _imagecView; }
    const UIImageView::Ptr& warnImageView() const { return _warnImageView; }
    const UILabel::Ptr& timeLab() const { return _timeLab; }
    const UILabel::Ptr& redDot() const { return _redDot; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }

private:
    SAMessageModel::Ptr _msgModel;
    bool _isEdit = false, _isSelect = false;
    NSIndexPath _indexPath;
    std::weak_ptr<SAMessageWarnVideoDelegate> _deleagete;
    UIImageView::Ptr _iconImageView, _warnImageView;
    UILabel::Ptr _deviceLab, _dateLab, _timeLab, _redDot;
    UIView::Ptr _imagecView, _blurView;
    UIButton::Ptr _selectBtn;
};
