/*
 * Shows who is signed in and reports taps to its owner through a block. At creation it builds the
 * views, then fills them from stored values so that something shows before a profile arrives;
 * configData later replaces the texts from the shared profile and may start an avatar download.
 * The account pill starts with a minimum width and is pinned to its measured text at each refill.
 * Callbacks that can outlast the header hold it weakly.
 */
#include "mine/SAMineTopView.h"

#include <algorithm>
#include <cfloat>

#include "Masonry/MASConstraintMaker.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/UIFont.h"
#include "account/SAUserInfoModel.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/ToolBox.h"
#include "network/SAUserInfo.h"

namespace {
constexpr CGFloat kAccountHeight = 14;
constexpr CGFloat kArrowSide = 12;
}  // namespace

CGFloat SAMineTopView::accountLabelWidth(const std::string& text) {
    // Measured without a limit in either direction, so the text stays on one line. The font must
    // match the one set on accountLab in buildViews, or the pill would be sized for another text.
    const CGSize size = ToolBox::instance()->setTextboundingRectWithSize(PlistValue(text), CGSizeMake(FLT_MAX, FLT_MAX),
                                                                         UIFont::systemFontOfSize(10));
    // The 8 extra points leave 4 on each side of the centred text. At a scale of 1, a text of 40
    // gives 48 and is raised to 66, while a text of 70 gives 78.
    return std::max(size.width + 8, lvAdaptedWidth(66));
}

std::string SAMineTopView::profileAccountLine(const std::string& phone, const std::string& mail, const std::string& account) {
    if (!phone.empty()) return SACommonTools::lv_getSecrectStringWithPhoneNumber(phone);
    if (!mail.empty()) return SACommonTools::lv_getSecrectStringWithMail(mail);
    // Reached when phone and mail are both empty; the account goes out unmasked and may itself be
    // empty, which initWithFrame takes as the sign to use the stored account.
    return account;
}

void SAMineTopView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The views must exist before the texts are set below. buildViews also takes a weak pointer to
    // this header, so a shared pointer must already own it when initWithFrame runs.
    buildViews();

    nameLab->setText(SAUserInfo::getNickname().value_or(std::string()));
    std::string line;
    if (auto profile = SAUserInfo::userInfo()->userInfoModel())
        line = profileAccountLine(profile->phone, profile->mail, profile->account);
    if (line.empty()) {
        // Before any profile: the typed account, masked by its form.
        const std::string stored = SAUserInfo::getAccount().value_or(std::string());
        // An "@" marks the stored account as a mail address; without one it is masked as a phone
        // number, and an empty account leaves the line empty.
        if (stored.find('@') != std::string::npos) line = SACommonTools::lv_getSecrectStringWithMail(stored);
        else if (!stored.empty()) line = SACommonTools::lv_getSecrectStringWithPhoneNumber(stored);
    }
    accountLab->setText(line);
    showStoredAvatar();
}

void SAMineTopView::buildViews() {
    backImgView = NSNew<UIImageView>();
    backImgView->setImage(lvImageNamed("minetop_newback"));
    backImgView->setContentMode(UIViewContentModeScaleAspectFill);
    backImgView->setClipsToBounds(true);
    addSubview(backImgView);
    mas_makeConstraints(backImgView, [&](MASConstraintMaker& make) { make.edges().equalTo(self<UIView>()); });

    avatarImgView = NSNew<UIImageView>();
    // Half of the 62-unit side set below, which makes the square picture a circle.
    avatarImgView->layer()->setCornerRadius(lvAdaptedWidth(31));
    avatarImgView->setClipsToBounds(true);
    avatarImgView->setUserInteractionEnabled(true);
    addSubview(avatarImgView);
    // The header owns the views that keep these handlers, so a strong pointer here would form a
    // cycle and the header would never be freed.
    std::weak_ptr<SAMineTopView> weak = self<SAMineTopView>();
    LVGesture::addTapGestureRecognizer(avatarImgView, [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        auto header = weak.lock();
        if (header && header->_mineTopViewBlock) header->_mineTopViewBlock(2);
    });
    mas_makeConstraints(avatarImgView, [&](MASConstraintMaker& make) {
        make.width().height().equalTo(lvAdaptedWidth(62));
        make.left().equalTo(self<UIView>()).offset(lvAdaptedWidth(23));
        make.top().equalTo(self<UIView>()).offset(lvAdaptedWidth(90));
    });

    nameLab = NSNew<UILabel>();
    nameLab->setFont(UIFont::boldSystemFontOfSize(18));
    nameLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    addSubview(nameLab);
    mas_makeConstraints(nameLab, [&](MASConstraintMaker& make) {
        make.top().equalTo(mas_top(avatarImgView)).offset(lvAdaptedWidth(6));
        make.left().equalTo(mas_right(avatarImgView)).offset(lvAdaptedWidth(16));
        // An upper limit, so a short name keeps its own width. The arrow's left edge lies 30 + 12
        // = 42 points from the right, which leaves 13 points between it and the longest name.
        make.right().lessThanOrEqualTo(mas_right(self<UIView>())).offset(-55);
    });

    accountLab = NSNew<UILabel>();
    accountLab->setFont(UIFont::systemFontOfSize(10));
    accountLab->setTextColor(UIColor::whiteColor());
    accountLab->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    accountLab->setTextAlignment(NSTextAlignmentCenter);
    accountLab->layer()->setCornerRadius(7);
    accountLab->setClipsToBounds(true);
    addSubview(accountLab);
    // No text is set yet, so the pill gets a minimum width here and the exact one with the first
    // configData.
    layoutAccountLabel(false);

    tapBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    tapBtn->setBackgroundColor(UIColor::clearColor());
    tapBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            auto header = weak.lock();
            if (header && header->_mineTopViewBlock) header->_mineTopViewBlock(1);
        },
        UIControlEventTouchUpInside, "tapBtnClicked");
    addSubview(tapBtn);
    mas_makeConstraints(tapBtn, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_right(avatarImgView)).offset(lvAdaptedWidth(12));
        make.right().equalTo(self<UIView>()).offset(-lvAdaptedWidth(24));
        make.top().equalTo(self<UIView>()).offset(lvAdaptedWidth(12));
        make.bottom().equalTo(self<UIView>()).offset(-lvAdaptedWidth(24));
    });

    arrowImgView = NSNew<UIImageView>();
    arrowImgView->setImage(lvImageNamed("home_enter"));
    // Touches fall through to the button under it.
    arrowImgView->setUserInteractionEnabled(false);
    addSubview(arrowImgView);
    mas_makeConstraints(arrowImgView, [&](MASConstraintMaker& make) {
        make.width().height().equalTo(kArrowSide);
        make.centerY().equalTo(mas_centerY(avatarImgView));
        make.right().equalTo(self<UIView>()).offset(-30);
    });
}

void SAMineTopView::layoutAccountLabel(bool exact) {
    const auto place = [&](MASConstraintMaker& make) {
        make.height().equalTo(kAccountHeight);
        make.bottom().equalTo(mas_bottom(avatarImgView)).offset(-lvAdaptedWidth(10));
        make.left().equalTo(mas_right(avatarImgView)).offset(lvAdaptedWidth(16));
        if (exact) make.width().equalTo(accountLabelWidth(accountLab->text()));
        else make.width().greaterThanOrEqualTo(lvAdaptedWidth(66));
    };
    // Remaking drops the label's earlier constraints. configData can run many times, and widths
    // added on top of each other would conflict as soon as the account text changed.
    if (exact) mas_remakeConstraints(accountLab, place);
    else mas_makeConstraints(accountLab, place);
}

void SAMineTopView::showStoredAvatar() {
    auto avatar = SAUserInfo::getUserAvatar();
    avatarImgView->setImage(avatar ? avatar : lvImageNamed("mine_logout_avatar"));
}

void SAMineTopView::configData() {
    auto profile = SAUserInfo::userInfo()->userInfoModel();
    // Without a stored picture the one on screen stays, unlike in showStoredAvatar, which falls
    // back to the placeholder.
    if (auto avatar = SAUserInfo::getUserAvatar()) avatarImgView->setImage(avatar);
    if (profile && !profile->headPictureUrl.empty()) {
        // The profile's address by the avatar rules (https, a time-out, a size cap); what it saves shows.
        std::weak_ptr<SAMineTopView> weak = self<SAMineTopView>();
        SAUserInfoModel::fetchAvatar(profile->headPictureUrl, [weak](bool saved) {
            auto header = weak.lock();
            if (saved && header) header->showStoredAvatar();
        });
    }
    // A missing profile clears the name and the account instead of leaving those of an earlier
    // one.
    nameLab->setText(profile ? profile->nickname : std::string());
    accountLab->setText(profile ? profileAccountLine(profile->phone, profile->mail, profile->account) : std::string());
    // Must follow setText, since the exact width is measured from the label's current text.
    layoutAccountLabel(true);
}
