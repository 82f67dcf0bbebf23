/*
 * Lays a clear, full-size background with a bar of layout buttons above it, and turns touches into
 * calls of one block. initWithFrame stores the orientation flag and the current layout before
 * creatSubViews reads both. Each button's tag is its layout number, which the highlight,
 * buttonForNumber and buttonClick compare with.
 */
#include "live/SAScreenChangeView.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITapGestureRecognizer.h"

void SAScreenChangeView::initWithFrame(CGRect frame, bool withIsLand, int withScreenNumber) {
    UIView::initWithFrame(frame);
    isLand = withIsLand;
    screenNumber = withScreenNumber;
    creatSubViews();
}

void SAScreenChangeView::creatSubViews() {
    const auto A = [](CGFloat n) { return lvAdaptedWidth(n); };
    const CGFloat width = bounds().size.width, height = bounds().size.height;
    // The handlers are stored in views this view owns, so a strong pointer in them would form a
    // cycle and keep the chooser alive.
    std::weak_ptr<SAScreenChangeView> weak = self<SAScreenChangeView>();

    auto background = UIView::viewWithFrame(bounds());
    background->setBackgroundColor(UIColor::clearColor());
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto chooser = weak.lock()) chooser->oneTapClick();
    }, "oneTapClick:");
    background->addGestureRecognizer(tap);
    // Added before the bar, so it lies underneath: touches on the bar go to the bar and do not
    // reach the closing tap.
    addSubview(background);

    _bar = UIView::viewWithFrame(isLand ? CGRectMake(width - A(250), 0, A(250), height)
                                        : CGRectMake(0, height - A(56), width, A(56)));
    _bar->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, isLand ? 0.6 : 0.5));
    addSubview(_bar);

    const struct {
        const char* key;
        int tag;
    } items[] = {{"screen_one", 1}, {"screen_four", 4}, {"screen_nine", 9}, {"screen_sixteen", 16}};
    const auto blue = UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1);
    for (size_t i = 0; i < 4; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTitle(NSLocalizedString(items[i].key, ""), UIControlStateNormal);
        button->setTag(items[i].tag);
        button->titleLabel()->setFont(lvSystemFont(13));
        // The colour is settled here once; a later change of screenNumber affects buttonClick but
        // does not recolour the buttons.
        button->setTitleColor(items[i].tag == screenNumber ? blue : UIColor::whiteColor(), UIControlStateNormal);
        const CGFloat at = CGFloat(i);
        // Stacked downwards in landscape, the fourth starting at A(65) + 3 * A(61); side by side
        // in portrait, the fourth starting at A(20) + 3 * A(84).
        button->setFrame(isLand ? CGRectMake(0, A(65) + A(61) * at, _bar->bounds().size.width, A(61))
                                : CGRectMake(A(20) + A(84) * at, 0, A(84), _bar->bounds().size.height));
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto chooser = weak.lock()) chooser->buttonClick(std::dynamic_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "buttonClick:");
        _bar->addSubview(button);
        _buttons.push_back(button);
    }
}

UIButton::Ptr SAScreenChangeView::buttonForNumber(int number) const {
    for (const auto& button : _buttons)
        if (button->tag() == number) return button;
    return nullptr;
}

void SAScreenChangeView::buttonClick(const UIButton::Ptr& sender) {
    // The cast in the handler gives null for a sender that is not a button; the current layout's
    // own button reports nothing.
    if (!sender || sender->tag() == screenNumber) return;
    // Held for the call: the block may drop the chooser.
    auto keep = self<SAScreenChangeView>();
    if (screenChangeClickBlock) screenChangeClickBlock(int(sender->tag()), true);
}

void SAScreenChangeView::oneTapClick() {
    // Held for the same reason as in buttonClick; 0 matches no button's tag.
    auto keep = self<SAScreenChangeView>();
    if (screenChangeClickBlock) screenChangeClickBlock(0, false);
}
