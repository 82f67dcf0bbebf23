/*
 * Builds the pop-up card from the items and the record set beforehand, then turns a tap into a
 * record change or a dismissal, followed by the block call. The grid is drawn once, when the view
 * loads, and in that pass the code picks out the three items that carry state: cloud storage,
 * alarms and privacy. Later taps go through btnClick, which tests the network before it touches
 * anything. Items and record must be in place before the view loads, as the setters do not redraw
 * the card.
 */
#include "home/SAHomeDeviceSetVC.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "network/SARequestManager.h"

namespace {

// Mobile data or Wi-Fi; an unknown state counts as unreachable, as the reachability monitor reports it.
bool networkReachable() {
    NSInteger status = SARequestManager::sharedManager()->status();
    return status == 1 || status == 2;
}

}  // namespace

void SAHomeDeviceSetVC::viewDidLoad() { setupView(); }

void SAHomeDeviceSetVC::setupView() {
    // An existing card means the grid is built; going on would stack a second card and append the
    // buttons again.
    if (_card) return;
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    CGFloat W = screen.width;
    CGFloat e = std::ceil(W / 375 * 20), g = std::ceil(W / 375 * 10), inset = std::ceil(W / 375 * 15);
    // Three squares and four gaps fill the card: at a width of 375, e is 20 and inset 15, so l is
    // (375 - 30 - 80) / 3, about 88.3.
    CGFloat l = (W - 2 * inset - 4 * e) / 3;
    // The shorter side sets the type size, so a landscape screen does not enlarge the titles.
    CGFloat fontScale = std::min(W, screen.height) / 375;

    view()->setBackgroundColor(UIColor::colorWithWhite(0, 0.2));
    _card = UIView::viewWithFrame(CGRectMake(inset, 0, W - std::ceil(W / 375 * 30), 0));
    _card->setBackgroundColor(UIColor::whiteColor());
    _card->layer()->setCornerRadius(10);
    view()->addSubview(_card);

    auto weak = NSWeak(this);
    const std::string cloudTitle = NSLocalizedString("tvm_cloud_save", "");
    const std::string alarmTitle = NSLocalizedString("tvm_alarm_message", "");
    for (size_t i = 0; i < _sets.size(); ++i) {
        const NSDictionary& item = _sets[i];
        auto lookUp = [&item](const char* key) {
            auto found = item.find(key);
            return found == item.end() ? std::string() : found->second.stringValue();
        };
        // Column and row come from the index: item 4 gives 4 % 3 = 1 and 4 / 3 = 1, the middle of
        // the second row.
        CGRect frame = CGRectMake(e + (e + l) * CGFloat(i % 3), g + (g + l) * CGFloat(i / 3), l, l);
        auto button = SAHomeSetButton::button();
        button->setFrame(frame);
        const std::string title = lookUp("title");
        button->setTitle(title, UIControlStateNormal);
        button->setTitleColor(LVColor::lv_colorWithHexString("#333333"), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(fontScale * 12, UIFontWeightRegular));
        button->setImage(UIImage::imageNamed(lookUp("image")), UIControlStateNormal);
        button->setImage(UIImage::imageNamed(lookUp("selectImage")), UIControlStateSelected);
        button->setTag(NSInteger(i));
        button->setDict(item);
        // The page owns the button and the button owns this closure, so a strong capture would
        // keep the page alive for good.
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->btnClick(std::static_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "btnClick:");
        _card->addSubview(button);
        _buttons.push_back(button);

        // The match is on the displayed text, so the items' titles must be in the same language as
        // the two lookups above.
        if (title == cloudTitle) {
            auto tag = UIButton::buttonWithType(UIButtonTypeCustom);
            tag->setFrame(CGRectMake(frame.origin.x + l * 0.5, frame.origin.y + l * 0.26, 31, 15));
            tag->setTitle(NSLocalizedString("tvm_no_have_open", ""), UIControlStateNormal);
            tag->setTitle(NSLocalizedString("device_using", ""), UIControlStateSelected);
            tag->setBackgroundImage(UIImage::imageNamed("device_cloude_not"), UIControlStateNormal);
            tag->setBackgroundImage(UIImage::imageNamed("device_cloude_use"), UIControlStateSelected);
            tag->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
            tag->titleLabel()->setFont(UIFont::systemFontOfSize(fontScale * 7, UIFontWeightRegular));
            tag->setTitleEdgeInsets(UIEdgeInsetsMake(-2, 0, 2, 0));
            tag->titleLabel()->setAdjustsFontSizeToFitWidth(true);
            tag->titleLabel()->setMinimumScaleFactor(0.5);
            // The tag lies over the button; taking no touches itself, it lets a tap there reach
            // the button.
            tag->setUserInteractionEnabled(false);
            tag->setSelected(_model && _model->cloudStatus());
            _card->addSubview(tag);
            _cloudTag = tag;
        } else if (title == alarmTitle) {
            button->setBadgeHidden(!_model || _model->unreadCount == 0);
        }
        if (lookUp("key") == "PrivatePattern") _privateBtn = button;
    }
    // Seven items need ceil(7 / 3) = 3 rows, so at a width of 375 the card is 10 + 3 * 98.3, about
    // 305 high.
    CGFloat rows = std::ceil(CGFloat(_sets.size()) / 3);
    CGFloat height = g + (g + l) * rows;
    CGRect card = _card->frame();
    _card->setFrame(CGRectMake(card.origin.x, (screen.height - height) / 2, card.size.width, height));
    if (_privateBtn) _privateBtn->setSelected(_model && _model->enable);
}

void SAHomeDeviceSetVC::btnClick(const UIButton::Ptr& button) {
    if (!button) return;
    if (!networkReachable()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
        return;
    }
    // Dismissal or the block may drop the last outside reference to the page while its members are
    // still in use below.
    auto self = shared_from_this();
    // The record is changed before the block runs, so the block reads the new state from it.
    if (button == _privateBtn) {
        button->setSelected(!button->isSelected());
        if (_model) _model->enable = button->isSelected();
    } else {
        dismissViewControllerAnimated(true);
    }
    auto set = std::dynamic_pointer_cast<SAHomeSetButton>(button);
    if (_block) _block(_model, set ? set->dict() : NSDictionary());
}

void SAHomeDeviceSetVC::touchesBegan(const UITouchSet&, UIEvent*) { dismissViewControllerAnimated(true); }
