#pragma once
// The empty-state view of a list: a picture, a title and an optional detail, centred in the list it is laid
// over. The list's owner tells it after each reload how many items there are; it shows only at none.

#include <memory>
#include <string>

#include "UIKit/UIColor.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"

class EmptyStateView : public UIView {
public:
    using Ptr = std::shared_ptr<EmptyStateView>;
    static Ptr emptyViewWithImage(const std::string& imageName, const std::string& title, const std::string& detail);

    const std::string& imageName() const { return _imageName; }
    const UIImageView::Ptr& imageView() const { return _imageView; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& detailLabel() const { return _detailLabel; }

    // Zero: the picture's own size.
    void setImageSize(CGSize size);
    // Vertical gap between picture and title (may be negative).
    void setTitleOffset(CGFloat offset);
    void setTitleColor(UIColor::Ptr colour);
    // Moves the content down (up when negative) from the list's middle; a placed view moves at once.
    void setVerticalOffset(CGFloat offset);
    CGFloat verticalOffset() const { return _verticalOffset; }
    // YES: fills the whole list and hides what lies under it; NO: just the size of its content, centred.
    bool coversWholeView() const { return _coversWholeView; }
    void setCoversWholeView(bool covers);

    // Lays it over the list (replacing nothing else), shown or hidden by the count.
    void attachTo(const UIScrollView::Ptr& list);
    void updateForItemCount(NSInteger count);

    void layoutSubviews() override;

private:
    CGSize contentSize() const;
    // Its frame in the list it lies on: the list's bounds, or its content's size centred there.
    void placeInList();
    std::string _imageName;
    UIImageView::Ptr _imageView;
    UILabel::Ptr _titleLabel, _detailLabel;
    CGSize _imageSize = CGSizeZero;
    CGFloat _titleOffset = 8;
    CGFloat _verticalOffset = 0;
    bool _coversWholeView = true;
};
