#include "live/SAChangeTalkView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"

namespace {

// Design units of a 750-unit wide screen.
CGFloat changeTalkUnits(CGFloat value) {
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    return value * std::min(bounds.size.width, bounds.size.height) / 750;
}

}  // namespace

void SAChangeTalkView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    auto weak = NSWeak<SAChangeTalkView>(this);
    auto make = [&](NSInteger tag, const char* key, int slot) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(changeTalkUnits(142) * slot, 0, changeTalkUnits(142), frame.size.height));
        button->setTag(tag);
        button->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
        button->setTitleColor(UIColor::colorWithRed(153 / 255.0, 153 / 255.0, 153 / 255.0, 1), UIControlStateNormal);
        button->setTitleColor(UIColor::colorWithRed(74 / 255.0, 75 / 255.0, 91 / 255.0, 1), UIControlStateSelected);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto view = weak.lock()) view->buttonClick(std::static_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "buttonClick:");
        addSubview(button);
        return button;
    };
    _twoWay = make(100, "two_way_intercom", 1);
    _oneWay = make(101, "one_way_intercom", 2);
    _twoWay->setSelected(true);
}

void SAChangeTalkView::changeTalkType(NSInteger type) {
    _currentType = type;
    auto chosen = type == 1 ? _oneWay : _twoWay;
    auto other = type == 1 ? _twoWay : _oneWay;
    chosen->setSelected(true);
    other->setSelected(false);
    const CGFloat otherX = type == 1 ? 0 : changeTalkUnits(284);
    UIView::animateWithDuration(0.5, [chosen, other, otherX] {
        CGRect frame = chosen->frame();
        frame.origin.x = changeTalkUnits(142);
        chosen->setFrame(frame);
        frame = other->frame();
        frame.origin.x = otherX;
        other->setFrame(frame);
    });
}

void SAChangeTalkView::buttonClick(const UIButton::Ptr& sender) {
    if (!sender || sender->isSelected() || _isLongGes) return;
    const NSInteger type = sender->tag() != 100 ? 1 : 0;
    changeTalkType(type);
    if (auto delegate = _delegate.lock()) delegate->btnChagneCallbackType(type);
}
