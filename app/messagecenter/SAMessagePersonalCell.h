#pragma once
// A row of the personal messages: a personal message (red dot while unread) or an open to-do (always a dot),
// with its text and time. In edit mode a selection box at the right flips the message's isSelect and tells
// the delegate; isEdit is read when the model is set, so an edit table sets it first.

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "messagecenter/SAMessagePersonalModel.h"
#include "messagecenter/SAMessagePersonalTodoModel.h"

class SAMessagePersonalCellDelegate {
public:
    virtual ~SAMessagePersonalCellDelegate() = default;
    // The row's selection box was flipped to `state`.
    virtual void selectItemIndex(const NSIndexPath& indexPath, bool state) {
        (void)indexPath;
        (void)state;
    }
};

class SAMessagePersonalCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalCell>;
    static constexpr const char* reuseIdentifier = "SAMessagePersonalCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const SAMessagePersonalModel::Ptr& messageModel() const { return _messageModel; }
    void setMessageModel(SAMessagePersonalModel::Ptr model);
    const SAMessagePersonalTodoModel::Ptr& todoModel() const { return _todoModel; }
    void setTodoModel(SAMessagePersonalTodoModel::Ptr model);
    bool isEdit() const { return _isEdit; }
    // YES shows the selection box.
    void setIsEdit(bool isEdit);
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    std::shared_ptr<SAMessagePersonalCellDelegate> deleagete() const { return _deleagete.lock(); }
    void setDeleagete(std::weak_ptr<SAMessagePersonalCellDelegate> delegate) { _deleagete = std::move(delegate); }

    // The selection box's touch-up-inside.
    void selButtonAction(const UIButton::Ptr& sender);

    const UIImageView::Ptr& iconImageView() const { return _iconImageView; }
    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& dateLab() const { return _dateLab; }
    const UILabel::Ptr& redDot() const { return _redDot; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }

private:
    SAMessagePersonalModel::Ptr _messageModel;
    SAMessagePersonalTodoModel::Ptr _todoModel;
    bool _isEdit = false;
    NSIndexPath _indexPath;
    std::weak_ptr<SAMessagePersonalCellDelegate> _deleagete;
    UIImageView::Ptr _iconImageView;
    UILabel::Ptr _nameLab, _dateLab, _redDot;
    UIButton::Ptr _selectBtn;
};
