#pragma once
// The licence photo area below the certification rows: two white cards, the title and detail texts and the
// photo area (tag 1002) with its add mark, tip and close button. A tap on the empty area asks the delegate
// for a picture; the close button empties it again.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SACertificationUploadViewDelegate {
public:
    virtual ~SACertificationUploadViewDelegate() = default;
    virtual void uploadCertification() {}
    virtual void changeUploadPhotoState() {}
};

class SACertificationUploadView : public UIView {
public:
    using Ptr = std::shared_ptr<SACertificationUploadView>;
    using ImageBlock = std::function<void(const UIImage::Ptr& image)>;
    static constexpr NSInteger kPhotoTag = 1002;

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;

    // The height the form's footer gives it for a screen width.
    static CGFloat heightForWidth(CGFloat width);

    // Tap on the empty photo area.
    void pickPhonto();
    // A picture is shown: no add mark nor tip, no taps, the close button unless read-only.
    void hideViews();
    // The close button.
    void removeImageAction();
    // Shows the picture (none empties the area without telling anybody).
    void showImage(const UIImage::Ptr& image);

    UIImageView::Ptr showPhotoView;
    UILabel::Ptr tipLabel;
    UIImageView::Ptr addImgView;
    UIButton::Ptr closeBtn;
    UILabel::Ptr titleLabel;
    UILabel::Ptr detailLabel;
    std::weak_ptr<SACertificationUploadViewDelegate> delegate;
    bool fromCerTeminal = false;
    ImageBlock getImageBlock;

private:
    UIView::Ptr _topCard;
    UIView::Ptr _card;
};
