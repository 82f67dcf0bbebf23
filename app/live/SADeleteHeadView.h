#pragma once
// The header over the top of the live pager while a window is dragged: "pull here to delete" in blue, and
// "release to delete" in red once the touch is inside the delete zone.

#include <memory>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SADeleteHeadView : public UIView {
public:
    using Ptr = std::shared_ptr<SADeleteHeadView>;

    // Hidden, S x 88 / 750 high (S the screen's short side), inside the container.
    static Ptr headWithWidth(CGFloat width, CGFloat shortSide, const UIView::Ptr& container);

    bool isAllowDelete() const { return _isAllowDelete; }
    const UIImageView::Ptr& deleteImageView() const { return _deleteImageView; }
    const UILabel::Ptr& deleteLabel() const { return _deleteLabel; }
    void changeWidth(CGFloat width);
    void changeStatus(bool allow);

private:
    bool _isAllowDelete = false;
    CGFloat _shortSide = 0;
    UIImageView::Ptr _deleteImageView;
    UILabel::Ptr _deleteLabel;
};
