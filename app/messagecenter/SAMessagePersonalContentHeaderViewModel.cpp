/*
 * Turns a personal message into the texts, permission rows and frames of the detail page. loadData
 * parses the share detail, derives the texts from its status, collects the granted permissions and
 * finally calls layoutFrames, which measures those texts. The status also decides which account is
 * the other party, and the caption and the name must agree on that choice. The results stay in the
 * object until the next loadData, so views have to be refreshed after each call.
 */
#include "messagecenter/SAMessagePersonalContentHeaderViewModel.h"

#include <algorithm>
#include <limits>

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "common/categories/NSString+Size.h"
#include "common/tools/SACommonTools.h"
#include "share/SharePermission.h"

namespace {

constexpr const char* kNoText = "--";

// An empty key means there is no text for the status, so it is answered with the placeholder
// before any lookup.
std::string localizedOrNone(const std::string& key) { return key.empty() ? kNoText : NSLocalizedString(key, ""); }

// The limit is raised to at least 0, because a long caption can leave a negative width for the
// value beside it.
CGSize oneLine(const std::string& text, const UIFont::Ptr& font, CGFloat limitWidth) {
    return Size::yt_textSizeWithFont(text, font, std::max<CGFloat>(0, limitWidth));
}

}  // namespace

// Reserves room for the full permission set on first use only. The returned reference is to the
// member itself, which loadData clears and refills.
NSArray& SAMessagePersonalContentHeaderViewModel::dataArr() {
    if (!_dataArrMade) {
        _dataArr.reserve(SharePermissionSet::kCount);
        _dataArrMade = true;
    }
    return _dataArr;
}

// Picks the font name by system version, below 9 or not, and falls back to the system font so
// callers get a usable font when the named one is not installed.
UIFont::Ptr SAMessagePersonalContentHeaderViewModel::pingFangFont(CGFloat size) {
    const bool old = !NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({9, 0, 0});
    auto font = UIFont::fontWithName(old ? "PingFang SC" : "PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

std::string SAMessagePersonalContentHeaderViewModel::titleWithStatus(const std::string& status) {
    return localizedOrNone(ShareStatus::messageTitleKey(status));
}

std::string SAMessagePersonalContentHeaderViewModel::timeTimeWithStatus(const std::string& status) {
    return localizedOrNone(ShareStatus::messageTimeKey(status));
}

// A cancelled share gets the owner caption, matching otherParty, which returns the owner for that
// status.
std::string SAMessagePersonalContentHeaderViewModel::userTitleWithStatus(const std::string& status) {
    if (status == ShareStatus::SHARE_CANCEL) return NSLocalizedString("User_to_which_the_device_belongs", "");
    // The states a share message names; an offer ("INIT") and unknown states have no caption.
    if (ShareStatus::messageTitleKey(status).empty()) return kNoText;
    return NSLocalizedString("shared_people", "");
}

SAMessagePersonContentShareModel::Ptr SAMessagePersonalContentHeaderViewModel::otherParty(
    const SAMessagePersonContentModel::Ptr& content) {
    if (!content || content->shareStatus.empty()) return nullptr;
    // Only a withdrawn share is told to its receiver: the owner is the other party then.
    return content->shareStatus == ShareStatus::SHARE_CANCEL ? content->shareUserInfo : content->sharedUserInfo;
}

// Without content or status this gives "--", but a known status whose party is absent gives an
// empty string.
std::string SAMessagePersonalContentHeaderViewModel::userNameWithStatus(const SAMessagePersonContentModel::Ptr& content) {
    if (!content || content->shareStatus.empty()) return kNoText;
    auto party = otherParty(content);
    return party ? party->nickname : std::string();
}

// Eleven characters without "@" are treated as a phone number and go through the phone formatter;
// the "@" test keeps an e-mail address of that length out. Other accounts are returned as they
// are, and no party gives an empty string.
std::string SAMessagePersonalContentHeaderViewModel::userCount(const SAMessagePersonContentModel::Ptr& content) {
    auto party = otherParty(content);
    if (!party) return {};
    const std::string& account = party->account;
    if (NSString::length(account) == 11 && !NSString::containsString(account, "@"))
        return SACommonTools::lv_getSecrectStringWithPhoneNumber(account);
    return account;
}

// Produces one row per entry in the order of entries(), which loadData relies on to match rows and
// permissions by index.
NSArray SAMessagePersonalContentHeaderViewModel::permissonContentArr() {
    NSArray rows;
    rows.reserve(SharePermissionSet::kCount);
    for (const auto& entry : SharePermissionSet::entries())
        rows.push_back(PlistValue::dictionary({{"title", NSLocalizedString(std::string(entry.titleKey), "")},
                                               {"sTitle", NSLocalizedString(std::string(entry.detailKey), "")},
                                               {"img", std::string(entry.image)}}));
    return rows;
}

// Accepts a null model or a detail that yields no content: the status is then empty and no
// permission rows are added.
void SAMessagePersonalContentHeaderViewModel::loadData(const SAMessagePersonalModel::Ptr& model) {
    auto content = model ? SAMessagePersonContentModel::fromShareDetail(model->shareDetail) : nullptr;
    const std::string status = content ? content->shareStatus : std::string();
    title = titleWithStatus(status);
    time = timeTimeWithStatus(status) + (model ? model->createTime : std::string());
    userNameTitle = userTitleWithStatus(status);
    deviceNameTitle = NSLocalizedString("shared_device", "");
    deviceName = content ? content->deviceSn : std::string();
    // Joined without a separator: nickname "Ann" and account "1234567" give "Ann1234567". With no
    // content it is "--" plus an empty string, so a single placeholder remains.
    userName = userNameWithStatus(content) + userCount(content);

    NSArray& rows = dataArr();
    // The array is reused between loads, so without this the rows of the previous message would
    // stay in front.
    rows.clear();
    if (content) {
        const NSArray all = permissonContentArr();
        const auto& entries = SharePermissionSet::entries();
        for (size_t index = 0; index < entries.size(); ++index)
            if (SharePermissionSet::isGranted(content->permission, entries[index].key)) rows.push_back(all[index]);
    }
    // Must come last, since the frames are measured from the strings set above.
    layoutFrames();
}

void SAMessagePersonalContentHeaderViewModel::layoutFrames() {
    const CGFloat width = lvScreenWidth();
    const CGFloat unlimited = std::numeric_limits<CGFloat>::max();
    const auto font = pingFangFont(16);

    const CGFloat titleHeight = std::max<CGFloat>(oneLine(title, font, width - 30).height, 22);
    titleRect = CGRectMake(15, 15, width - 30, titleHeight);
    timeRect = CGRectMake(15, CGRectGetMaxY(titleRect) + 4, width - 30, 17);
    titleContentRect = CGRectMake(0, 0, width, CGRectGetMaxY(timeRect) + 9);

    // Captions are measured without a width limit; each value then starts where its caption ends
    // and may use the rest up to a 15-point margin.
    const CGSize deviceTitleSize = oneLine(deviceNameTitle, font, unlimited);
    deviceNameTitleRect = CGRectMake(15, 17, deviceTitleSize.width, deviceTitleSize.height);
    const CGFloat deviceX = CGRectGetMaxX(deviceNameTitleRect);
    const CGSize deviceSize = oneLine(deviceName, font, width - deviceX - 15);
    // An empty serial measures no height; its line keeps the caption's, so the next line does not ride over it.
    deviceNameRect = CGRectMake(deviceX, deviceNameTitleRect.origin.y, deviceSize.width,
                                std::max(deviceSize.height, deviceTitleSize.height));

    const CGSize userTitleSize = oneLine(userNameTitle, font, unlimited);
    userNameTitleRect = CGRectMake(15, CGRectGetMaxY(deviceNameRect) + 9, userTitleSize.width, userTitleSize.height);
    const CGFloat userX = CGRectGetMaxX(userNameTitleRect);
    const CGSize userSize = oneLine(userName, font, width - userX - 15);
    userNameRect = CGRectMake(userX, userNameTitleRect.origin.y, userSize.width, userSize.height);

    contentRect = CGRectMake(0, CGRectGetMaxY(titleContentRect), width, CGRectGetMaxY(userNameRect) + 17);
    // The bottom of the lower band, which the page uses as the height of the table header.
    totalHeight = CGRectGetMaxY(contentRect);
}
