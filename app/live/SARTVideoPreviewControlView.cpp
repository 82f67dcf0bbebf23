/*
 * Builds a row of four equal buttons and turns a touch on one into a type number for the delegate.
 * A single index ties the parts together: initWithFrame uses it to choose the identifier, the
 * pictures and the tag, layoutSubviews to choose the column, and clickItem gets it back from the
 * tag. The buttons are not kept in members, so they are looked up among the subviews by tag.
 */
#include "live/SARTVideoPreviewControlView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

namespace {

struct ControlImages {
    const char* normal;
    const char* selected;
    const char* disabled;
};

// Named for the steps scripts: the buttons show only pictures.
constexpr const char* kIdentifiers[] = {"liveSnapshot", "liveRecord", "liveTalk", "livePtz"};

// The rows are in type order and must stay in step with kIdentifiers. The first row has the same
// picture for normal and selected, so the toggle made by clickItem does not show on that button.
constexpr ControlImages kImages[] = {{"take_photo_iconN", "take_photo_iconN", "take_photo_gray"},
                                     {"record_video_icon_N", "record_video_icon", "record_video_gray"},
                                     {"voice_icon_N", "voice_icon", "talk_no_use_icon"},
                                     {"PZT_iconN", "PZT_icon", "cloud_no_use_icon"}};

}  // namespace

void SARTVideoPreviewControlView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    // The row owns the buttons and the buttons own the handler, so a strong pointer here would
    // keep the row alive for good.
    std::weak_ptr<SARTVideoPreviewControlView> weak = self<SARTVideoPreviewControlView>();
    for (NSInteger i = 0; i < 4; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTag(kFirstTag + i);
        button->setAccessibilityIdentifier(kIdentifiers[i]);
        button->setImage(UIImage::imageNamed(kImages[i].normal), UIControlStateNormal);
        button->setImage(UIImage::imageNamed(kImages[i].selected), UIControlStateSelected);
        button->setImage(UIImage::imageNamed(kImages[i].disabled), UIControlStateDisabled);
        LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(8, 8, 8, 8));
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto row = weak.lock()) row->clickItem(std::dynamic_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "clickItem:");
        addSubview(button);
    }
}

UIButton::Ptr SARTVideoPreviewControlView::getControlBtnWithTag(NSInteger type) const {
    for (const auto& view : subviews())
        if (view->tag() == kFirstTag + type) return std::dynamic_pointer_cast<UIButton>(view);
    return nullptr;
}

void SARTVideoPreviewControlView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    // Bounds 360 wide give 90 to each button, so type 2 starts at x = 180.
    const CGFloat width = size.width / 4, height = lvAdaptedWidth(56);
    for (NSInteger i = 0; i < 4; ++i)
        if (auto button = getControlBtnWithTag(i)) button->setFrame(CGRectMake(width * CGFloat(i), (size.height - height) / 2, width, height));
}

void SARTVideoPreviewControlView::clickItem(const UIButton::Ptr& sender) {
    if (!sender) return;
    const UIButton::Ptr held = sender;
    held->setSelected(!held->isSelected());
    const NSInteger tag = held->tag();
    // A tag other than the first three counts as type 3.
    const NSInteger type = tag == kFirstTag ? 0 : tag == kFirstTag + 1 ? 1 : tag == kFirstTag + 2 ? 2 : 3;
    if (auto receiver = delegate.lock()) receiver->clickControlItemWithType(type, held->isSelected());
}
