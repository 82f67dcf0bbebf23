#pragma once
// What the two alarm rows share (the alarm list's SAMessageWarnItemCell, the alarm video page's
// SAMessageWarnVideoCell): the category icon with its unread dot, the name and time lines, the picture with the
// clip length on a shaded strip over its lower edge, and in edit mode a check box at the right edge that moves
// the picture left. The subclass builds the row (buildRow), places the lines after placeRow, and fills it.
//
// A tap on the check box flips the box and the model's isSelect, then tells the delegate.

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "messages/model/SAMessageModel.h"

class SAMessageAlarmRowDelegate {
public:
    virtual ~SAMessageAlarmRowDelegate() = default;
    virtual void selectItemIndex(const NSIndexPath& indexPath, bool state) = 0;
};

class SAMessageAlarmRowCell : public UITableViewCell {
public:
    const SAMessageModel::Ptr& msgModel() const { return _msgModel; }
    bool isEdit() const { return _isEdit; }
    void setIsEdit(bool isEdit);
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    void setDeleagete(std::weak_ptr<SAMessageAlarmRowDelegate> delegate) { _deleagete = std::move(delegate); }
    void selButtonAction();

    // The clip window's length as a row shows it (from 5 s before the alarm to its stop): "00:00" without an
    // alarm time or a stop that reads.
    static std::string clipLengthText(const SAMessageModel::Ptr& model);

    const UIImageView::Ptr& iconImageView() const { return _iconImageView; }
    const UILabel::Ptr& redDot() const { return _redDot; }
    const UILabel::Ptr& deviceLab() const { return _deviceLab; }
    const UILabel::Ptr& dateLab() const { return _dateLab; }
    const UIView::Ptr& imagecView() const { return _imagecView; }
    const UIImageView::Ptr& warnImageView() const { return _warnImageView; }
    const UIView::Ptr& blurView() const { return _blurView; }
    const UILabel::Ptr& timeLab() const { return _timeLab; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }

protected:
    // After the base initialiser: the subviews, added to `parent` (the cell or its content view), the picture
    // named `pictureIdentifier` for the steps scripts.
    void buildRow(const UIView::Ptr& parent, const std::string& pictureIdentifier);
    // Places the icon, the check box, the picture, the clip length and the dot in the row's bounds; returns where
    // the text lines may go: their left edge (`textGap` right of the icon) and width (12 short of the picture).
    struct TextColumn {
        CGFloat x = 0, width = 0, iconY = 0, icon = 0;
    };
    TextColumn placeRow(CGFloat textGap, CGFloat lengthInset);

    SAMessageModel::Ptr _msgModel;
    bool _isEdit = false;
    NSIndexPath _indexPath;
    std::weak_ptr<SAMessageAlarmRowDelegate> _deleagete;
    UIImageView::Ptr _iconImageView, _warnImageView;
    UILabel::Ptr _redDot, _deviceLab, _dateLab, _timeLab;
    UIView::Ptr _imagecView, _blurView;
    UIButton::Ptr _selectBtn;
};
