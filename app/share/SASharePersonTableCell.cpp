/*
 * Builds one row of a share list and refills it as the table reuses it. initWithStyle creates the
 * subviews, layoutSubviews places them from the current content size, and setPersonModel swaps in
 * a share, writing badge and texts at once while the avatar arrives later through a download. The
 * model pointer and the download token link those two halves: a finished download is applied only
 * if the cell still holds the model it was started for. initWithStyle has to run first, because
 * the other steps use the subviews it creates.
 */
#include "share/SASharePersonTableCell.h"
#include "share/SAShareUnits.h"

#include <algorithm>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "SDWebImage/SDWebImageDownloader.h"
#include "UIKit/UIFont.h"
#include "account/SAUserInfoModel.h"

namespace {

UILabel::Ptr personCellLabel(CGFloat fontSize, const char* colour) {
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(LVColor::lv_colorWithHexString(colour));
    return label;
}

}  // namespace

void SASharePersonTableCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _headImageView = NSNew<UIImageView>();
    _headImageView->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    _headImageView->setClipsToBounds(true);
    _headImageView->setContentMode(UIViewContentModeScaleAspectFill);
    _headImageView->setAccessibilityIdentifier("sharePersonHead");
    _nameLabel = personCellLabel(15, "#191F25");
    _accountLabel = personCellLabel(13, "#999999");
    _stateLabel = personCellLabel(14, "#666666");
    _stateLabel->setTextAlignment(NSTextAlignmentCenter);
    _stateLabel->setClipsToBounds(true);
    _stateLabel->setAccessibilityIdentifier("sharePersonState");
    _lineView = NSNew<UIView>();
    _lineView->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    for (const UIView::Ptr& view :
         std::vector<UIView::Ptr>{_headImageView, _nameLabel, _accountLabel, _stateLabel, _lineView})
        contentView()->addSubview(view);
}

void SASharePersonTableCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGFloat width = contentView()->bounds().size.width;
    const CGFloat height = contentView()->bounds().size.height;
    _headImageView->setFrame(CGRectMake(shareUnit(30), shareUnit(26), shareUnit(100), shareUnit(100)));
    // The radius is half the 100-unit side, which turns the square into a circle; change both
    // together. The badge below follows the same rule with 26 for a height of 52, giving round
    // ends.
    _headImageView->layer()->setCornerRadius(shareUnit(50));
    const CGFloat textX = CGRectGetMaxX(_headImageView->frame()) + shareUnit(16);
    // The text starts at 30 + 100 + 16 = 146 units and is width - 313 wide, so it ends at width -
    // 167, one unit before the badge begins at width - 166. Moving the avatar or the badge means
    // working out 313 again.
    _nameLabel->setFrame(CGRectMake(textX, shareUnit(34), width - shareUnit(313), shareUnit(44)));
    _accountLabel->setFrame(CGRectMake(textX, CGRectGetMaxY(_nameLabel->frame()) + shareUnit(10), width - shareUnit(313), shareUnit(36)));
    // The badge's middle is 50 + 26 = 76 units down, level with the avatar's middle at 26 + 50.
    _stateLabel->setFrame(CGRectMake(width - shareUnit(166), shareUnit(50), shareUnit(136), shareUnit(52)));
    _stateLabel->layer()->setCornerRadius(shareUnit(26));
    _lineView->setFrame(CGRectMake(shareUnit(32), height - shareUnit(1), width - shareUnit(32), shareUnit(1)));
}

// The receivers' avatars come from addresses the service hands out: they are fetched only over https and
// within the limits of the account's own avatar, never read from a file or another scheme.
const std::shared_ptr<SDWebImageDownloader>& SASharePersonTableCell::avatarDownloader() {
    // The static local is built on the first call and then shared by all cells. The limits are set
    // inside the initialiser, so no download can start before they apply.
    static const auto downloader = [] {
        auto made = NSNew<SDWebImageDownloader>();
        made->setMaximumReplyBytes(SAUserInfoModel::avatarByteLimit);
        made->setDownloadTimeout(SAUserInfoModel::avatarTimeout);
        return made;
    }();
    return downloader;
}

std::string SASharePersonTableCell::shownAccount(const std::string& account) {
    const NSUInteger length = NSString::length(account);
    // The length is unsigned, so the test also keeps length - 5 from wrapping round on short
    // accounts. "abcdefgh" has length 8 and is cut from index 3, giving "defgh"; "abcd" comes back
    // whole.
    return length >= 6 ? NSString::substringFromIndex(account, length - 5) : account;
}

// Sets colours and font as well as the text, because a reused cell may still carry the blue
// background, white text and smaller font of the "INIT" badge.
void SASharePersonTableCell::shareStatus(const std::string& text) {
    _stateLabel->setText(text);
    _stateLabel->setBackgroundColor(UIColor::whiteColor());
    _stateLabel->setTextColor(LVColor::lv_colorWithHexString("#666666"));
    _stateLabel->setFont(UIFont::systemFontOfSize(14));
}

void SASharePersonTableCell::setIsHideLine(bool isHideLine) {
    _isHideLine = isHideLine;
    _lineView->setHidden(isHideLine);
}

void SASharePersonTableCell::setPersonModel(SASharePersonModel::Ptr model) {
    _personModel = std::move(model);
    // The previous share's download is cancelled and its picture removed before the null check, so
    // neither outlives the change of model even when the new one is null.
    if (_avatarToken) _avatarToken->cancel();
    _avatarToken.reset();
    _headImageView->setImage(nullptr);
    if (!_personModel) return;
    const std::string& state = _personModel->shareStatus;
    if (state == "INIT") {
        _stateLabel->setText(NSLocalizedString("tvm_wait_accept", ""));
        _stateLabel->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
        _stateLabel->setTextColor(UIColor::whiteColor());
        _stateLabel->setFont(UIFont::systemFontOfSize(12));
    } else if (state == "ACCEPT") {
        shareStatus(NSLocalizedString("tvm_shared", ""));
    } else if (state == "IGNORE") {
        shareStatus(NSLocalizedString("tvm_ignored", ""));
    } else if (state == "SHARE_CANCEL" || state == "SHARED_CANCEL") {
        shareStatus(NSLocalizedString("tvm_cancel_share", ""));
    } else if (state == "AUTO_CANCEL") {
        shareStatus(NSLocalizedString("tvm_overtime", ""));
    }
    _nameLabel->setText(_personModel->nickname);
    _accountLabel->setText(shownAccount(_personModel->account));
    loadAvatar(_personModel->headPictureUrl);
}

void SASharePersonTableCell::loadAvatar(const std::string& address) {
    if (!SAUserInfoModel::isFetchableAvatarURL(address)) return;
    auto weak = NSWeak<SASharePersonTableCell>(this);
    // The callback keeps this model alive, so its address cannot be taken by a new model while the
    // download runs. That makes the pointer comparison in the callback reliable. The cell itself
    // is held weakly, so a pending download does not prolong its life.
    auto shown = _personModel;
    _avatarToken = avatarDownloader()->downloadImageWithURL(
        NSURL::URLWithString(address),
        [weak, shown](const UIImage::Ptr& image, const std::optional<NSData>&, const std::optional<NSError>&, bool) {
            auto cell = weak.lock();
            // A reused cell shows another share by now.
            if (!cell || cell->_personModel != shown) return;
            cell->_avatarToken.reset();
            // Without an image the view keeps the background colour, since setPersonModel has
            // already removed the previous picture.
            if (image) cell->_headImageView->setImage(image);
        });
}
