/*
 * Builds a row from a label, a system switch and a separator, and reports turns of the switch to a
 * weakly held delegate. initWithStyle creates and pins everything through configViews, so it has
 * to run before addDataWithModel, which writes to the label. A turn travels from the control's
 * value-changed event through switchAction to the delegate as a plain on or off.
 */
#include "common/cells/SAListRightSwitchCell.h"

#include <algorithm>

#include "Masonry/MASConstraintMaker.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISwitch.h"

void SAListRightSwitchCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    configViews();
}

void SAListRightSwitchCell::configViews() {
    _itemLabel = NSNew<UILabel>();
    _itemLabel->setTextColor(UIColor::colorWithRed(50 / 255.0, 54 / 255.0, 58 / 255.0, 1));
    _itemLabel->setFont(UIFont::systemFontOfSize(15));
    _controlSwitch = NSNew<UISwitch>();
    _controlSwitch->setOnTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
    // The cell owns the switch, so the closure holds the cell weakly and locks it for the length
    // of one call.
    auto weakSelf = NSWeak(this);
    _controlSwitch->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto cell = weakSelf.lock()) cell->switchAction(std::static_pointer_cast<UISwitch>(sender));
        },
        UIControlEventValueChanged, "switchAction:");
    _line = NSNew<UIView>();
    _line->setBackgroundColor(UIColor::colorWithRed(238 / 255.0, 236 / 255.0, 240 / 255.0, 1));
    auto content = contentView();
    content->addSubview(_itemLabel);
    content->addSubview(_controlSwitch);
    content->addSubview(_line);
    setSelectionStyle(UITableViewCellSelectionStyleNone);

    mas_makeConstraints(_itemLabel, [&](MASConstraintMaker& make) {
        make.left().equalTo(content).offset(15);
        make.centerY().equalTo(content);
    });
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The unit is 1/750 of the shorter screen side, whatever the orientation. At 390 points it is
    // 0.52, giving the switch constraints of 46.8 x 26.
    const CGFloat unit = std::min(screen.width, screen.height) / 750;
    mas_makeConstraints(_controlSwitch, [&](MASConstraintMaker& make) {
        make.right().equalTo(content).offset(-15);
        make.centerY().equalTo(content);
        make.width().equalTo(unit * 90);
        make.height().equalTo(unit * 50);
    });
    // The line is placed by constraints, so it follows the content's size without a layoutSubviews
    // override.
    mas_makeConstraints(_line, [&](MASConstraintMaker& make) {
        make.left().equalTo(content).offset(15);
        make.right().bottom().equalTo(content);
        make.height().equalTo(0.7);
    });
}

void SAListRightSwitchCell::addDataWithModel(const SAListBaseItem::Ptr& item) {
    // A null row clears the label, so a reused cell does not show an old title. The row's
    // switchIsOn is not read; the switch position is set through controlSwitch().
    _itemLabel->setText(item ? item->title : std::string());
}

void SAListRightSwitchCell::switchAction(const std::shared_ptr<UISwitch>& sender) {
    if (!sender) return;
    // The control has already changed when this event arrives, so isOn() is the new state. If the
    // delegate is gone, the turn is dropped silently.
    if (auto delegate = _delegate.lock()) delegate->switchControlAction(sender->isOn());
}
