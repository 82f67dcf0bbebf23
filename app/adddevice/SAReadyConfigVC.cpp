/*
 * Lays out a page of numbered steps under a title and picks which page follows. viewDidLoad builds
 * everything through creatUI, which takes the data from steps() and a row for each step from
 * creatOnConfigView, then moves the rows into place. Sound follows visibility: viewWillAppear
 * starts the player that player() makes on demand, and viewDidDisappear drops it. The strings
 * deviceSn, validateCode and ctInfoString are carried along: nextButtonClick reads ctInfoString to
 * choose the page and hands all three on, so they must be set before the button is tapped.
 */
#include "adddevice/SAReadyConfigVC.h"

#include <algorithm>
#include <cstdio>

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "adddevice/SAConectWifiTipVC.h"
#include "adddevice/SADeviceWifiInfoVC.h"
#include "common/tools/QZCCreatImage.h"
#include "home/scene/SASceneReply.h"

namespace {

// The design grid's unit: the shorter screen side over 750.
CGFloat readyConfigUnit() {
    // Taking the shorter side keeps the unit the same in both orientations: 375 x 812 and 812 x
    // 375 both give 0.5, so 88 grid units become 44 points.
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height) / 750;
}

}  // namespace

// The keys must match the ones creatOnConfigView looks up. A title is a localization key, not the
// text shown, and the order here decides the badge numbers.
NSArray SAReadyConfigVC::steps() {
    return NSArray{NSDictionary{{"imageName", "icon_addDev_linkpower"}, {"title", "device_netConfig_second"}},
                   NSDictionary{{"imageName", "icon_addDev_reset"}, {"title", "tvm_long_tap_RST"}}};
}

void SAReadyConfigVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    creatUI();
}

void SAReadyConfigVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto played = player()) played->play();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void SAReadyConfigVC::viewDidDisappear(bool animated) {
    SABaseViewController::viewDidDisappear(animated);
    // Clearing the pointer after stop() is what makes the next player() call build a new player.
    if (_player) {
        _player->stop();
        _player = nullptr;
    }
}

// Made on first use and kept until viewDidDisappear clears it. The result refers to the member
// itself, so a caller that needs it for longer should copy the pointer, as viewWillAppear does.
const SAAudioPlayer::Ptr& SAReadyConfigVC::player() {
    if (!_player) _player = SAAudioPlayer::initWithContentsOfFile("device_reset", false, [](bool) {});
    return _player;
}

void SAReadyConfigVC::creatUI() {
    const CGFloat s = readyConfigUnit();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat width = screen.width, height = screen.height;
    auto window = UIApplication::sharedApplication()->keyWindow();
    // The version is asked first because safeAreaInsets exists from iOS 11 on. A null window
    // counts as having no home indicator.
    const bool indicator = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
                           window->safeAreaInsets().bottom > 0;
    // Taken off the title's top below: with a unit of 0.5 and no indicator the title starts at
    // barsHeight() + 94 - 64, which is 30 points past the bars.
    const CGFloat n = indicator ? 88 : 64;
    _titleLabel = NSNew<UILabel>();
    // The design's page began under the bars; this one begins at the screen's top.
    _titleLabel->setFrame(CGRectMake(0, SASceneReply::barsHeight() + 188 * s - n, width, 64 * s));
    _titleLabel->setText(NSLocalizedString("tvm_ready_config", ""));
    _titleLabel->setTextColor(UIColor::blackColor());
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    _titleLabel->setFont(UIFont::systemFontOfSize(std::min(width, height) / 375 * 23, UIFontWeightMedium));
    view()->addSubview(_titleLabel);
    const NSArray list = steps();
    for (size_t i = 0; i < list.size(); ++i) {
        auto row = creatOnConfigView(list[i].dictionaryValue(), NSInteger(i));
        CGRect frame = row->frame();
        // Rows come back at y = 0 and get their place here. The step is the row's own height plus
        // a gap, so even spacing relies on pictures of equal height: at 100 points and a unit of
        // 0.5, row 1 starts 40 + 117.94 points below the title.
        frame.origin.y = CGRectGetMaxY(_titleLabel->frame()) + 80 * s + (frame.size.height + 35.88 * s) * CGFloat(i);
        row->setFrame(frame);
        _rows.push_back(row);
    }
    // The page owns the button, so a handler holding the page strongly would keep both alive.
    auto weak = NSWeak<SAReadyConfigVC>(this);
    // On a 375 x 667 screen this gives x 24, y 667 - 162 - 44 = 461, width 327 and height 44. The
    // corner radius is half the height, which rounds the ends fully.
    const CGRect buttonFrame = CGRectMake(48 * s, height - 324 * s - 88 * s, width - 96 * s, 88 * s);
    _nextButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _nextButton->setFrame(buttonFrame);
    _nextButton->layer()->setCornerRadius(44 * s);
    _nextButton->setClipsToBounds(true);
    _nextButton->setTitle(NSLocalizedString("device_listend_tipsSound", ""), UIControlStateNormal);
    _nextButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    _nextButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _nextButton->setBackgroundImage(
        QZCCreatImage::creatImageFromColors({UIColor::colorWithRed(0, 149 / 255.0, 1, 1), UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1)},
                                            1, CGRectMake(0, 0, buttonFrame.size.width, buttonFrame.size.height)),
        UIControlStateNormal);
    _nextButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->nextButtonClick();
    }, UIControlEventTouchUpInside, "nextButtonClick:");
    view()->addSubview(_nextButton);
}

// A key missing from the step is read as an empty string instead of dereferencing end().
UIView::Ptr SAReadyConfigVC::creatOnConfigView(const NSDictionary& step, NSInteger index) {
    const CGFloat s = readyConfigUnit();
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    const auto imageName = step.find("imageName");
    auto picture = UIImage::imageNamed(imageName == step.end() ? std::string() : imageName->second.stringValue());
    // A missing picture leaves the row without height.
    const CGSize pictureSize = picture ? picture->size() : CGSizeZero;
    auto row = UIView::viewWithFrame(CGRectMake(0, 0, width, pictureSize.height));
    auto image = UIImageView::imageViewWithImage(picture);
    image->setFrame(CGRectMake(342 * s, 0, pictureSize.width, pictureSize.height));
    row->addSubview(image);
    auto badge = NSNew<UILabel>();
    // A square whose corner radius is half its side draws as a circle, here centred on the
    // picture's height.
    badge->setFrame(CGRectMake(48 * s, (pictureSize.height - 32 * s) / 2, 32 * s, 32 * s));
    badge->setBackgroundColor(UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1));
    badge->setTextColor(UIColor::whiteColor());
    badge->setTextAlignment(NSTextAlignmentCenter);
    badge->setFont(UIFont::systemFontOfSize(13));
    badge->layer()->setCornerRadius(16 * s);
    badge->setClipsToBounds(true);
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(index + 1));
    badge->setText(number);
    row->addSubview(badge);
    auto text = NSNew<UILabel>();
    const CGFloat left = CGRectGetMaxX(badge->frame()) + 4 * s;
    // The text beside the badge takes the row's height (centred on the badge as a line of its own would be):
    // the English steps need several lines in the column left of the picture, and shrink on a narrow phone.
    const CGFloat textHeight = std::max<CGFloat>(40 * s, pictureSize.height);
    // In grid units the text starts at 84 and is 342 - 4 - 80 = 258 wide, so it ends at 342, where
    // the picture begins. The lower bound of 0 rules out a negative width.
    text->setFrame(CGRectMake(left, CGRectGetMidY(badge->frame()) - textHeight / 2,
                              std::max<CGFloat>(0, 342 * s - 4 * s - CGRectGetMaxX(badge->frame())), textHeight));
    text->setAdjustsFontSizeToFitWidth(true);
    text->setMinimumScaleFactor(0.6);
    text->setTextColor(UIColor::colorWithRed(0.2, 0.2, 0.2, 1));
    text->setFont(UIFont::systemFontOfSize(14));
    text->setTextAlignment(NSTextAlignmentLeft);
    text->setNumberOfLines(0);
    const auto title = step.find("title");
    text->setText(NSLocalizedString(title == step.end() ? std::string() : title->second.stringValue(), ""));
    row->addSubview(text);
    view()->addSubview(row);
    return row;
}

void SAReadyConfigVC::nextButtonClick() {
    auto navigation = navigationController();
    if (!navigation) return;
    // The match is on the exact text, so an empty ctInfoString takes the branch below.
    if (ctInfoString == "8") {
        auto next = NSNew<SADeviceWifiInfoVC>();
        next->deviceSn = deviceSn;
        next->validateCode = validateCode;
        next->ctInfoString = ctInfoString;
        navigation->pushViewController(next, true);
        return;
    }
    auto next = NSNew<SAConectWifiTipVC>();
    next->deviceSn = deviceSn;
    next->validateCode = validateCode;
    next->ctInfoString = ctInfoString;
    navigation->pushViewController(next, true);
}
