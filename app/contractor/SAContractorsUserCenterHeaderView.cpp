/*
 * Draws the account header and fills it from the shared profile. initWithFrame builds the views
 * once through setUI; updateInfo can then be called as often as needed. The getters create their
 * view on first use, so setUI and updateInfo share the same instances. The avatar appears in two
 * steps: the stored picture at once, then again after a download has been saved.
 */
#include "contractor/SAContractorsUserCenterHeaderView.h"

#include "Foundation/NSBundle.h"
#include "Masonry/MASConstraintMaker.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIFont.h"
#include "account/SAUserInfoModel.h"
#include "common/categories/UIColor+Extension.h"
#include "mine/SAMineTopView.h"
#include "network/SAUserInfo.h"

namespace {
constexpr CGFloat kIconSide = 62;
}  // namespace

void SAContractorsUserCenterHeaderView::initWithFrame(CGRect frame) {
    UIImageView::initWithFrame(frame);
    setImage(lvImageNamed("minetop_newback"));
    // An image view ignores touches by default, and its subviews would get none either.
    setUserInteractionEnabled(true);
    setUI();
}

const UIImageView::Ptr& SAContractorsUserCenterHeaderView::icon() {
    if (_icon) return _icon;
    _icon = NSNew<UIImageView>();
    _icon->setContentMode(UIViewContentModeScaleAspectFill);
    _icon->setClipsToBounds(true);
    // Half of the 62-point side, 31, makes the picture a circle. The constraint in setUI uses the
    // same constant, so the two change together.
    _icon->layer()->setCornerRadius(kIconSide / 2);
    _icon->layer()->setMasksToBounds(true);
    return _icon;
}

const UILabel::Ptr& SAContractorsUserCenterHeaderView::nameLabel() {
    if (_nameLabel) return _nameLabel;
    _nameLabel = NSNew<UILabel>();
    _nameLabel->setTextColor(UIColorExtension::colorWithHexString("333333"));
    _nameLabel->setFont(UIFont::systemFontOfSize(18, UIFontWeightMedium));
    _nameLabel->setText(NSLocalizedString("--", ""));
    return _nameLabel;
}

const UILabel::Ptr& SAContractorsUserCenterHeaderView::accountLabel() {
    if (_accountLabel) return _accountLabel;
    _accountLabel = NSNew<UILabel>();
    _accountLabel->setTextColor(UIColorExtension::colorWithHexString("333333"));
    _accountLabel->setFont(UIFont::boldSystemFontOfSize(10));
    _accountLabel->setText(NSLocalizedString("--", ""));
    return _accountLabel;
}

const UIButton::Ptr& SAContractorsUserCenterHeaderView::logoButton() {
    if (_logoButton) return _logoButton;
    _logoButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _logoButton->setTitle(NSLocalizedString("contractors", ""), UIControlStateNormal);
    _logoButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _logoButton->titleLabel()->setFont(UIFont::systemFontOfSize(10));
    _logoButton->setBackgroundImage(lvImageNamed("btn_press_normal"), UIControlStateNormal);
    // The badge is a button only for its title over a background picture; with interaction off it
    // does not react to taps.
    _logoButton->setUserInteractionEnabled(false);
    _logoButton->layer()->setCornerRadius(8);
    _logoButton->layer()->setMasksToBounds(true);
    return _logoButton;
}

// The getters must run before the constraints, which use the fields directly and would find null
// pointers. The views must also be in the hierarchy before constraints can tie them to the header.
void SAContractorsUserCenterHeaderView::setUI() {
    auto me = self<UIView>();
    addSubview(icon());
    addSubview(nameLabel());
    addSubview(accountLabel());
    addSubview(logoButton());
    mas_makeConstraints(_icon, [&](MASConstraintMaker& make) {
        make.width().height().equalTo(kIconSide);
        make.left().equalTo(me).offset(23);
        // The icon starts 50 points below the status bar and ends at 50 + 62 = 112.
        make.top().equalTo(me).offset(lvStatusBarHeight() + 50);
    });
    mas_makeConstraints(_nameLabel, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_right(_icon)).offset(13);
        // The name ends 2 points above the icon's centre and the account starts 3 below it, so the
        // pair sits around the centre with a gap of 5.
        make.bottom().equalTo(mas_centerY(_icon)).offset(-2);
        make.right().equalTo(me).offset(-15);
        make.height().equalTo(25);
    });
    // No width or right edge is set: the label takes the width of its text, and the badge, tied to
    // its right edge, moves along with it.
    mas_makeConstraints(_accountLabel, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_right(_icon)).offset(13);
        make.top().equalTo(mas_centerY(_icon)).offset(3);
        make.height().equalTo(14);
    });
    mas_makeConstraints(_logoButton, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_right(_accountLabel)).offset(6);
        make.centerY().equalTo(mas_centerY(_accountLabel));
        make.width().equalTo(46);
        make.height().equalTo(16);
    });
}

void SAContractorsUserCenterHeaderView::showStoredAvatar() {
    auto avatar = SAUserInfo::getUserAvatar();
    // With no stored picture the logged-out avatar stands in, so the circle is never left empty by
    // a missing file.
    icon()->setImage(avatar ? avatar : lvImageNamed("mine_logout_avatar"));
}

void SAContractorsUserCenterHeaderView::updateInfo() {
    auto profile = SAUserInfo::userInfo()->userInfoModel();
    // Shown before the download starts, so the header has a picture while waiting, and keeps it if
    // the download fails.
    showStoredAvatar();
    if (profile && !profile->headPictureUrl.empty()) {
        // By the avatar rules (https, a time-out, a size cap); the picture saved shows.
        std::weak_ptr<SAContractorsUserCenterHeaderView> weak = self<SAContractorsUserCenterHeaderView>();
        // The callback holds the header weakly and reads the picture back from storage, so a
        // header released meanwhile is skipped.
        SAUserInfoModel::fetchAvatar(profile->headPictureUrl, [weak](bool saved) {
            auto header = weak.lock();
            if (saved && header) header->showStoredAvatar();
        });
    }
    // Without a profile both labels become empty; the "--" they were created with does not come
    // back.
    nameLabel()->setText(profile ? profile->nickname : std::string());
    accountLabel()->setText(profile ? SAMineTopView::profileAccountLine(profile->phone, profile->mail, profile->account)
                                    : std::string());
}
