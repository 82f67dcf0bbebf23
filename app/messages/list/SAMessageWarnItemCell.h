#pragma once
// One alarm message of the alarm list: the category icon with an unread dot, the channel's (or device's)
// name, the time or event type, and on the right the picture with the clip length over its lower edge; in
// edit mode a check box at the right edge and the picture moved left to make room.

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "messages/model/SAMessageModel.h"

class MessageWarnItemCellDelegate {
public:
    virtual ~MessageWarnItemCellDelegate() = default;
    virtual void selectItemIndex(const NSIndexPath& indexPath, bool state) = 0;
};

class SAMessageWarnItemCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAMessageWarnItemCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const SAMessageModel::Ptr& msgModel() const { return _msgModel; }
    void setMsgModel(SAMessageModel::Ptr model);
    bool isEdit() const { return _isEdit; }
    void setIsEdit(bool isEdit);
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    void setDeleagete(std::weak_ptr<MessageWarnItemCellDelegate> delegate) { _deleagete = std::move(delegate); }
    void selButtonAction();

    // The device-picture file of a first- or second-generation alarm: "NimbravaAlarmImage/<serial><alarm
    // id><time>.jpg" in the documents folder (made when missing), ":" written "-" in the name. Empty when the
    // name would not be one plain file name.
    static std::string getRandomPicLocalPath(const std::string& alarmTime, const std::string& alarmGuid,
                                             const std::string& deviceSn);

    const UIImageView::Ptr& iconImageView() const { return _iconImageView; }
    const UILabel::Ptr& redDot() const { return _redDot; }
    const UILabel::Ptr& deviceLab() const { return _deviceLab; }
    const UILabel::Ptr& dateLab() const { return _dateLab; }
    const UIView::Ptr& imagecView() const { return _imagecView; }
    const UIImageView::Ptr& warnImageView() const { return _warnImageView; }
    const UIView::Ptr& blurView() const { return _blurView; }
    const UILabel::Ptr& timeLab() const { return _timeLab; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }

private:
    SAMessageModel::Ptr _msgModel;
    bool _isEdit = false;
    NSIndexPath _indexPath;
    std::weak_ptr<MessageWarnItemCellDelegate> _deleagete;
    UIImageView::Ptr _iconImageView;
    UILabel::Ptr _redDot;
    UILabel::Ptr _deviceLab;
    UILabel::Ptr _dateLab;
    UIView::Ptr _imagecView;
    UIImageView::Ptr _warnImageView;
    UIView::Ptr _blurView;
    UILabel::Ptr _timeLab;
    UIButton::Ptr _selectBtn;
};
