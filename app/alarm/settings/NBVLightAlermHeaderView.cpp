/*
 * Builds the views of a table section header once, at initialisation, and leaves their places to
 * layoutSubviews, which works from the current bounds on each pass.
 */
#include "alarm/settings/NBVLightAlermHeaderView.h"

#include "Foundation/NSBundle.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

namespace {

UIColor::Ptr lightHeaderRGB(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

}  // namespace

void NBVLightAlermHeaderView::initWithReuseIdentifier(const std::string& reuseIdentifier) {
    UITableViewHeaderFooterView::initWithReuseIdentifier(reuseIdentifier);
    // Collapsed to 0.01 pt while the light is off: its title must not draw over the switch row.
    setClipsToBounds(true);
    auto background = NSNew<UIView>();
    background->setBackgroundColor(lightHeaderRGB(242, 243, 245));
    setBackgroundView(background);
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setFont(UIFont::systemFontOfSize(13));
    _titleLabel->setTextColor(lightHeaderRGB(112, 112, 130));
    _titleLabel->setText(NSLocalizedString("Light_effect_alarm_strength", ""));
    contentView()->addSubview(_titleLabel);
    _line = NSNew<UIView>();
    _line->setBackgroundColor(lightHeaderRGB(227, 227, 231));
    contentView()->addSubview(_line);
}

void NBVLightAlermHeaderView::layoutSubviews() {
    UITableViewHeaderFooterView::layoutSubviews();
    const CGRect b = bounds();
    const CGSize title = _titleLabel->sizeThatFits({b.size.width - 30, b.size.height});
    // Centres the title by its measured height: a 16 pt title in a 40 pt header gets y = 12. When
    // the header is lower than the title, y turns negative and the text reaches past both edges,
    // where only the clipping set at initialisation hides it.
    _titleLabel->setFrame(CGRectMake(15, (b.size.height - title.height) / 2, b.size.width - 30, title.height));
    _line->setFrame(CGRectMake(0, b.size.height - 0.7, b.size.width, 0.7));
}
