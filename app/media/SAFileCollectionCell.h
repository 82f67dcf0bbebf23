#pragma once
// What the album's two item cells share: the thumbnail with its border, the selection veil and the select
// button of the edit mode. The button reports a flip through itemSelected; the cells pass it to their delegates.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImageView.h"
#include "common/controls/YLButton.h"
#include "media/SAFileMediaModel.h"

class SAFileCollectionCell : public UICollectionViewCell {
public:
    using Ptr = std::shared_ptr<SAFileCollectionCell>;

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;

    const SAFileMediaModel::Ptr& mediaModel() const { return _mediaModel; }
    virtual void setMediaModel(SAFileMediaModel::Ptr model);
    const NSIndexPath& curIndexPath() const { return _curIndexPath; }
    void setCurIndexPath(const NSIndexPath& indexPath) { _curIndexPath = indexPath; }
    bool isEdit() const { return _isEdit; }
    void setIsEdit(bool edit);
    // The marked item: a blue border.
    bool isSelect() const { return _isSelect; }
    void setIsSelect(bool select);

    const UIImageView::Ptr& coverImgView() const { return _coverImgView; }
    const UIView::Ptr& coverView() const { return _coverView; }
    const YLButton::Ptr& selectBtn() const { return _selectBtn; }

    // The select button's tap: flips it, shows or hides the veil and reports the new state.
    void selectAction();

protected:
    virtual void itemSelected(const NSIndexPath& indexPath, bool selected) = 0;
    // The border of an item that is not marked.
    virtual UIColor::Ptr plainBorderColor() const = 0;
    void updateMarks();

private:
    SAFileMediaModel::Ptr _mediaModel;
    NSIndexPath _curIndexPath;
    bool _isEdit = false;
    bool _isSelect = false;
    UIImageView::Ptr _coverImgView;
    UIView::Ptr _coverView;
    YLButton::Ptr _selectBtn;
};
