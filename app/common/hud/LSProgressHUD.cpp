/*
 * Covers a view with a loading indicator and keeps it laid out. Creation builds the box, label and
 * ring, then setViewsMessageAndFrame fits them to the message and starts the ring turning. No
 * register of indicators is kept: the static operations find them again by testing the type of the
 * view's subviews. Later changes of text go through relayout, which takes a size measured by the
 * caller and either replaces the ring or leaves it out. The stored animation lets a replacement
 * ring go on turning.
 */
#include "common/hud/LSProgressHUD.h"

#include <cfloat>
#include <cmath>

#include "PLXMacros/LVSystemCommon.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIWindow.h"
#include "common/hud/LSGraintCircleLayer.h"

namespace {

// Where the ring sits in a box without text: in the middle of the 49 x 20 box, wholly inside it.
CGPoint emptyTextRingPosition() { return CGPointMake(LSProgressHUD::emptyBoxWidth / 2, LSProgressHUD::boxHeight / 2); }

// The box lies in the cover, whose frame is the view's bounds, so half the view's size is the
// cover's middle too: (100, 50) for 200 x 100. Call it after setting the box's frame, which would
// otherwise move the box back to the corner.
void centreBox(const UIView::Ptr& box, const UIView::Ptr& view) {
    CGRect bounds = view->bounds();
    box->setCenter(CGPointMake(bounds.size.width / 2, bounds.size.height / 2));
}

}  // namespace

CGSize LSProgressHUD::measureText(const std::string& text, const UIFont::Ptr& font) {
    NSAttributes attributes{{NSFontAttributeName, font}};
    CGFloat width = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(DBL_MAX, 20),
                                                          NSStringDrawingUsesLineFragmentOrigin, attributes)
                        .size.width;
    // Measuring again at the width just found gives the height the text needs there, free of the
    // first pass's limit of 20.
    CGFloat height = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(width, DBL_MAX),
                                                           NSStringDrawingUsesLineFragmentOrigin, attributes)
                         .size.height;
    return CGSizeMake(width, height);
}

CGFloat LSProgressHUD::fontSizeForWindowNumber(NSInteger windowNumber) {
    switch (windowNumber) {
        case 4: return 12;
        case 9: return 10;
        case 16: return 9;
        default: return 14;
    }
}

CALayer::Ptr LSProgressHUD::makeCircleLayer(CGRect bounds, CGPoint position) {
    return LSGraintCircleLayer::layerWithWithBounds(bounds, position, UIColor::colorWithWhite(1, 0.3),
                                                    UIColor::whiteColor(), 2);
}

bool LSProgressHUD::isCircleLayer(const CALayer::Ptr& layer) {
    // A null layer fails the cast and so counts as no ring.
    return std::dynamic_pointer_cast<LSGraintCircleLayer>(layer) != nullptr;
}

LSProgressHUD::Ptr LSProgressHUD::showToView(const UIView::Ptr& view, const std::string& message,
                                             NSInteger windowNumber) {
    return createViewToView(view, message, windowNumber);
}

// The zero frame is temporary, since setViewsMessageAndFrame fits the cover to the view. An
// indicator already there is not looked for: two calls stack two, and each hideForView removes
// one.
LSProgressHUD::Ptr LSProgressHUD::createViewToView(const UIView::Ptr& view, const std::string& message,
                                                   NSInteger windowNumber) {
    if (!view) return nullptr;
    auto hud = NSAlloc<LSProgressHUD>();
    hud->initWithFrame(CGRectZero, windowNumber);
    view->addSubview(hud);
    return hud->setViewsMessageAndFrame(message, view);
}

LSProgressHUD::Ptr LSProgressHUD::showWithMessage(const std::string& message, NSInteger windowNumber) {
    return createViewToView(lvKeyWindow(), message, windowNumber);
}

// Window number 1 falls to the default font size, 14.
LSProgressHUD::Ptr LSProgressHUD::show() { return showWithMessage("", 1); }

LSProgressHUD::Ptr LSProgressHUD::topmostIndicator(const UIView::Ptr& view) {
    if (!view) return nullptr;
    const auto& subviews = view->subviews();
    // Later subviews lie in front, so the search runs backwards.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<LSProgressHUD>(*it)) return hud;
    return nullptr;
}

void LSProgressHUD::hideForView(const UIView::Ptr& view) {
    if (auto hud = topmostIndicator(view)) hud->removeFromSuperview();
}

void LSProgressHUD::hideFromView(const UIView::Ptr& view) { hideForView(view); }

void LSProgressHUD::hide() { hideFromView(lvKeyWindow()); }

bool LSProgressHUD::existFromView(const UIView::Ptr& view) {
    if (!view) return false;
    for (const auto& subview : view->subviews())
        if (std::dynamic_pointer_cast<LSProgressHUD>(subview)) return true;
    return false;
}

void LSProgressHUD::modifyFrameView(const UIView::Ptr& view, CGSize textSize, NSInteger fontSize,
                                    const std::string& content) {
    // A nil view yields no indicator, so relayout, which uses the view unchecked, is not reached
    // with one.
    if (auto hud = topmostIndicator(view)) hud->relayout(view, textSize, fontSize, content, true);
}

void LSProgressHUD::changeFrameView(const UIView::Ptr& view, CGSize textSize, NSInteger fontSize) {
    auto hud = topmostIndicator(view);
    if (!hud) return;
    auto label = hud->messageLabel();
    // The label's present text is passed back in, so only the size, the font and the ring change.
    hud->relayout(view, textSize, fontSize, label ? label->text() : std::string(), false);
}

void LSProgressHUD::modifyContentColor(const UIColor::Ptr& contentColor, const UIColor::Ptr& coverColor,
                                       const UIView::Ptr& view) {
    if (!view) return;
    for (const auto& subview : view->subviews()) {
        auto hud = std::dynamic_pointer_cast<LSProgressHUD>(subview);
        if (!hud) continue;
        hud->setBackgroundColor(coverColor);
        if (auto box = hud->contentView()) box->setBackgroundColor(contentColor);
    }
}

void LSProgressHUD::initWithFrame(CGRect frame, NSInteger windowNumber) {
    UIView::initWithFrame(frame);
    setupViewsWindowNumber(windowNumber);
}

// Each part is added to its parent here because the members are weak: without that it would be
// gone when this method returns. The box comes first, as it holds the other two.
void LSProgressHUD::setupViewsWindowNumber(NSInteger windowNumber) {
    setBackgroundColor(UIColor::blackColor());

    auto box = NSNew<UIView>();
    box->setBackgroundColor(UIColor::blackColor());
    box->layer()->setCornerRadius(5);
    box->setClipsToBounds(true);
    addSubview(box);
    _contentView = box;

    auto label = NSNew<UILabel>();
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setTextColor(UIColor::colorWithRed(1, 1, 1, 1));
    label->setFont(UIFont::systemFontOfSize(fontSizeForWindowNumber(windowNumber)));
    label->setNumberOfLines(0);
    box->addSubview(label);
    _messageLabel = label;

    // One line of the font high.
    CGFloat diameter = float(measureText("nihao", label->font()).height);
    // The zero position is provisional; setViewsMessageAndFrame places the ring once the message
    // is known.
    auto ring = makeCircleLayer(CGRectMake(0, 0, diameter, diameter), CGPointZero);
    box->layer()->addSublayer(ring);
    _circleLayer = ring;
}

LSProgressHUD::Ptr LSProgressHUD::setViewsMessageAndFrame(const std::string& message, const UIView::Ptr& view) {
    auto self = std::static_pointer_cast<LSProgressHUD>(shared_from_this());
    auto box = contentView();
    auto label = messageLabel();
    auto ring = circleLayer();
    // Without a view, or once the box or label has gone, the indicator is returned unchanged. A
    // missing ring is tolerated further down.
    if (!view || !box || !label) return self;
    setFrame(view->bounds());
    _bgView = view;
    label->setText(message);

    CGFloat boxWidth = emptyBoxWidth;
    if (!message.empty()) {
        CGSize text = measureText(message, label->font());
        // Ring, gap and text side by side: text of 60 x 15 gives a box 15 + 5 + 60 = 80 wide, the
        // ring centred at (7.5, 10) and the label at (20, 2.5).
        boxWidth = text.height + spacing + text.width;
        if (ring) ring->setPosition(CGPointMake(text.height / 2, boxHeight / 2));
        label->setFrame(CGRectMake(text.height + spacing, (boxHeight - text.height) / 2, text.width, text.height));
    } else {
        if (ring) ring->setPosition(emptyTextRingPosition());
        label->setFrame(CGRectMake(spacing, boxHeight / 2, 0, 0));
    }
    box->setFrame(CGRectMake(0, 0, boxWidth, boxHeight));
    centreBox(box, view);

    auto rotation = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    // A twelfth of a turn every 0.1 seconds makes a full turn in 1.2 seconds.
    rotation->setToValue(float(M_PI / 6));
    rotation->setDuration(0.1);
    // Each repeat carries on from the angle the last one reached; otherwise the ring would jump
    // back every 0.1 seconds.
    rotation->setCumulative(true);
    rotation->setRepeatCount(HUGE_VALF);
    rotation->setRemovedOnCompletion(false);
    rotation->setFillMode(kCAFillModeForwards);
    _otherRotationAnimation = rotation;
    if (ring) ring->addAnimation(rotation, "ss");
    return self;
}

// The caller must have measured textSize in the system font of fontSize, for nothing is measured
// here. Text of 50 x 12 gives a box 12 + 50 + 5 = 67 wide, a ring 12 across centred at (6, 10) and
// the label at (17, 4).
void LSProgressHUD::relayout(const UIView::Ptr& view, CGSize textSize, NSInteger fontSize,
                             const std::string& content, bool withRing) {
    auto box = contentView();
    auto label = messageLabel();
    if (!box || !label) return;
    setFrame(view->bounds());
    label->setText(content);
    label->setFont(UIFont::systemFontOfSize(CGFloat(fontSize)));
    CGFloat w = textSize.width, h = textSize.height;
    box->setFrame(CGRectMake(0, 0, content.empty() ? emptyBoxWidth : h + w + spacing, boxHeight));

    // The ring in the box: at most one a sublayer.
    auto sublayers = layer()->sublayers();
    // The ring is two levels down, in the box's layer, hence the nested loops. They walk copies of
    // the sublayer lists, so removing a layer does not disturb the iteration.
    for (const auto& sublayer : sublayers) {
        auto inner = sublayer->sublayers();
        for (const auto& candidate : inner) {
            if (!isCircleLayer(candidate)) continue;
            candidate->setHidden(true);
            candidate->removeFromSuperlayer();
            break;
        }
    }
    // Cleared even when no ring follows, so that circleLayer answers nil and updateProgress does
    // nothing.
    _circleLayer.reset();
    if (withRing) {
        CGPoint position = content.empty() ? emptyTextRingPosition() : CGPointMake(h / 2, boxHeight / 2);
        auto ring = makeCircleLayer(CGRectMake(0, 0, h, h), position);
        box->layer()->addSublayer(ring);
        _circleLayer = ring;
        // An animation belongs to the layer it was added to and went with the old ring, so the new
        // one has to be given it again.
        if (_otherRotationAnimation) ring->addAnimation(_otherRotationAnimation, "ss");
    }
    label->setFrame(CGRectMake(h + spacing, (boxHeight - h) / 2, w, h));
    centreBox(box, view);
}

// Builds on the present transform, so twelve calls add up to a full turn.
void LSProgressHUD::updateProgress() {
    if (auto ring = circleLayer())
        ring->setTransform(CATransform3DRotate(ring->transform(), M_PI / 6, 0, 0, 1));
}
