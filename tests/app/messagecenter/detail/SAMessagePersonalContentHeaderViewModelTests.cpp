// The share message detail's header model: the texts of every share state, the other party's name and masked
// account, the granted permission rows, share details that do not read (as a notification may bring them), and
// the header's frames on two screen widths; then the header view, the section header and the row cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Foundation/NSProcessInfo.h"
#include "Foundation/PlistJSON.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "app/messagecenter/detail/MessageDetailTestSupport.h"
#include "common/categories/NSString+Size.h"
#include "messagecenter/SAMessagePersonalContentCell.h"
#include "messagecenter/SAMessagePersonalContentHeaderView.h"
#include "messagecenter/SAMessagePersonalContentHeaderViewModel.h"
#include "messagecenter/SAMessagePersonalContentSectionHeaderView.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"

using namespace MessageDetailTest;
using NimbravaTest::hex;

namespace {

// Gives a new model for each message, so that no text or row of an earlier case can carry over.
// Reloading the same model has a test of its own.
SAMessagePersonalContentHeaderViewModel::Ptr loaded(const SAMessagePersonalModel::Ptr& message) {
    auto model = NSNew<SAMessagePersonalContentHeaderViewModel>();
    model->loadData(message);
    return model;
}

// The record is written out as text and read again by the model, so a case also goes through the
// parsing that a message from the service goes through.
SAMessagePersonalContentHeaderViewModel::Ptr loaded(const json& record, const std::string& createTime = "2026-12-20 09:30:00") {
    return loaded(listed(record.dump(), 41, createTime));
}

}  // namespace

// The state picks the texts and the party. SHARE_CANCEL shows the owner from shareUserInfo, and
// other states, even unknown ones, show the receiver from sharedUserInfo. An empty state shows
// dashes for the party too, although the record names both.
TEST(MessageDetailHeaderModel, EveryShareStateNamesItsTitleTimeAndOtherParty) {
    struct Case {
        const char* status;
        const char* title;      // text key, or "--"
        const char* timePrefix;  // text key, or "--"
        const char* userTitle;   // text key, or "--"
        const char* userName;    // the other party as shown
    } cases[] = {
        {"ACCEPT", "Your_shared_device_has_been_received", "Receiving_time", "shared_people", "Rita137****0002"},
        {"IGNORE", "Device_you_shared_did_not_receive", "Reject_time", "shared_people", "Rita137****0002"},
        {"AUTO_CANCEL", "Device_you_shared_did_not_receive", "Reject_time", "shared_people", "Rita137****0002"},
        {"SHARE_CANCEL", "The_device_shared_with_you_has_been_unshared", "Cancel_sharing_time",
         "User_to_which_the_device_belongs", "Olga139****0001"},
        {"SHARED_CANCEL", "The_device_you_shared_has_been_removed_by_user", "Remove_time", "shared_people",
         "Rita137****0002"},
        {"INIT", "--", "--", "--", "Rita137****0002"},
        {"LATER_STATE", "--", "--", "--", "Rita137****0002"},
        {"", "--", "--", "--", "--"},
    };
    // Dashes are compared as they stand and not looked up as a text key.
    const auto shown = [](const char* key) { return std::string(key) == "--" ? std::string("--") : text(key); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto model = loaded(shareRecord(c.status));
        EXPECT_EQ(model->title, shown(c.title));
        EXPECT_EQ(model->time, shown(c.timePrefix) + "2026-12-20 09:30:00") << "the prefix, then the time, no gap";
        EXPECT_EQ(model->userNameTitle, shown(c.userTitle));
        EXPECT_EQ(model->userName, c.userName);
        EXPECT_EQ(model->deviceNameTitle, text("shared_device"));
        EXPECT_EQ(model->deviceName, "NBVDETAIL01") << "the serial, not the name";
        // The static functions are asked for the same state as the loaded model, so the two cannot
        // drift apart without a failure here.
        EXPECT_EQ(SAMessagePersonalContentHeaderViewModel::titleWithStatus(c.status), shown(c.title));
        EXPECT_EQ(SAMessagePersonalContentHeaderViewModel::timeTimeWithStatus(c.status), shown(c.timePrefix));
        EXPECT_EQ(SAMessagePersonalContentHeaderViewModel::userTitleWithStatus(c.status), shown(c.userTitle));
    }
    // A record without any state reads as the empty state.
    json stateless = shareRecord("ACCEPT");
    // Taking the member out differs from the "" case above, where it is present but empty. Both
    // must end in dashes, while the serial, which does not depend on the state, is still read.
    stateless.erase("shareStatus");
    auto model = loaded(stateless);
    EXPECT_EQ(model->title, "--");
    EXPECT_EQ(model->userName, "--");
    EXPECT_EQ(model->deviceName, "NBVDETAIL01");
}

// The length decides first. Eleven characters without an @ are taken for a mobile number:
// 13812345678 shows as 138****5678, and 12345678901, which is no valid one, is left out. Accounts
// with an @ or of another length are shown in full, as 1381234567 is.
TEST(MessageDetailHeaderModel, AnElevenCharacterAccountWithoutAtIsMaskedAsAMobileNumber) {
    // Length is counted in UTF-16 units. Ten digits and an emoji make 10 + 2 = 12, so that account
    // is shown in full, whereas a count of code points would give 11 and hide it. The CJK account
    // is 11 units long though it takes 33 bytes, so it is hidden.
    struct Case {
        const char* what;
        json account;
        json nickname;
        const char* userName;
    } cases[] = {
        {"a mobile number", "13812345678", "Rita", "Rita138****5678"},
        {"a mobile number as a JSON number", 13812345678LL, "Rita", "Rita138****5678"},
        {"11 digits, no valid mobile number", "12345678901", "Rita", "Rita"},
        {"11 letters", "abcdefghijk", "Rita", "Rita"},
        {"11 CJK characters", "一二三四五六七八九十壹", "Rita", "Rita"},
        {"11 characters with @", "ab@c.cn1234", "Rita", "Rita" "ab@c.cn1234"},
        {"an e-mail address", "owner@nimbrava.local", "Rita", "Rita" "owner@nimbrava.local"},
        {"10 digits", "1381234567", "Rita", "Rita1381234567"},
        {"12 digits", "138123456789", "Rita", "Rita138123456789"},
        {"10 digits and an emoji (12 UTF-16 units)", "1381234567😀", "Rita", "Rita1381234567😀"},
        {"no account", nullptr, "Rita", "Rita"},
        {"no nickname", "13812345678", nullptr, "138****5678"},
        {"neither", nullptr, nullptr, ""},
        {"a nickname that is an object", "13812345678", {{"a", 1}}, "138****5678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // IGNORE is a state that shows sharedUserInfo, the member replaced below.
        json record = shareRecord("IGNORE");
        json receiver = json::object();
        // A null in the table means that the member is left out of the record, not that it is
        // written as null. With neither member the party is an empty object, and the name shown is
        // "" and not dashes.
        if (!c.account.is_null()) receiver["account"] = c.account;
        if (!c.nickname.is_null()) receiver["nickname"] = c.nickname;
        record["sharedUserInfo"] = receiver;
        EXPECT_EQ(loaded(record)->userName, c.userName);
        auto content = SAMessagePersonContentModel::fromShareDetail(record.dump());
        ASSERT_TRUE(content);
        // The model's name is these two parts put together with no gap, so their sum has to equal
        // the text checked above.
        EXPECT_EQ(SAMessagePersonalContentHeaderViewModel::userNameWithStatus(content) +
                      SAMessagePersonalContentHeaderViewModel::userCount(content),
                  c.userName);
    }
}

// A permission counts when its value is true or a number other than 0, so 2 grants and 0 does not.
// Texts such as "true" or "1" grant nothing. The permission member may itself be JSON text, which
// is then read as the set.
TEST(MessageDetailHeaderModel, OnlyGrantedPermissionsAreListedInTheFixedOrder) {
    struct Case {
        const char* what;
        json permission;  // null: the member is missing
        // Written in the fixed order of the page and not in the order of the record. nlohmann's
        // objects sort their keys, so alarmMsg comes first in the text, yet its row is expected
        // last.
        std::vector<std::string> keys;
    } cases[] = {
        {"view and ptz of three", {{"view", true}, {"voice", false}, {"ptz", true}}, {"view", "ptz"}},
        {"all six, written in another order",
         {{"alarmMsg", true}, {"ptz", true}, {"view", true}, {"cloudRecord", true}, {"voice", true}, {"localRecord", true}},
         {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"}},
        {"numbers", {{"view", 1}, {"voice", 0}, {"alarmMsg", 2}}, {"view", "alarmMsg"}},
        {"texts grant nothing", {{"view", "true"}, {"voice", "1"}}, {}},
        {"nothing granted", {{"view", false}}, {}},
        {"an empty set", json::object(), {}},
        {"unknown keys", {{"sing", true}}, {}},
        {"no permission member", nullptr, {}},
        {"a permission that is a text", "view", {}},
        {"a permission that is a list", json::array({"view"}), {}},
        {"a permission that is JSON text", R"({"voice": true})", {"voice"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json record = shareRecord("ACCEPT");
        // Null is the table's sign for a missing member; it is erased, so a permission written as
        // null is not what this case covers.
        if (c.permission.is_null())
            record.erase("permission");
        else
            record["permission"] = c.permission;
        auto model = loaded(record);
        EXPECT_EQ(keysOfRows(model->dataArr()), c.keys);
    }
    // Each row carries the permission's title, subtitle and icon.
    auto model = loaded(shareRecord("ACCEPT", {{"view", true}, {"voice", false}, {"ptz", true}}));
    // An ASSERT, as the checks below index both rows. The ptz row is fourth of the six but second
    // here, because rows that are not granted are skipped and leave no gap.
    ASSERT_EQ(model->dataArr().size(), 2u);
    EXPECT_EQ(model->dataArr()[0]["title"].stringValue(), text("tvm_video_real"));
    EXPECT_EQ(model->dataArr()[0]["sTitle"].stringValue(), text("tvm_see_real_video"));
    EXPECT_EQ(model->dataArr()[1]["title"].stringValue(), text("tvm_cloud_control"));
    EXPECT_EQ(model->dataArr()[1]["sTitle"].stringValue(), text("tvm_cloud_control_rule"));
    EXPECT_EQ(model->dataArr()[1]["img"].stringValue(), "share_ptz_head");
}

// These rows are the full list from which loadData picks the granted ones, so their order is the
// order on the page. keysOfRows() finds a permission by its image name, which means that a renamed
// image has to be changed there as well.
TEST(MessageDetailHeaderModel, TheSixRowsCarryThePermissionTexts) {
    struct Row {
        const char* title;
        const char* sTitle;
        const char* img;
    } expected[] = {{"tvm_video_real", "tvm_see_real_video", "share_video_head"},
                    {"tvm_talk", "tvm_talk_use_no_other", "share_vioce_head"},
                    {"tvm_local_backvideo_play", "tvm_see_local_record", "share_backplay_head"},
                    {"tvm_cloud_control", "tvm_cloud_control_rule", "share_ptz_head"},
                    {"tvm_cloudsave_play", "tvm_see_cloudsave_record", "share_cloud_back_head"},
                    {"tvm_alarm_message", "tvm_see_alarm_message_record", "share_alarm_head"}};
    const NSArray rows = SAMessagePersonalContentHeaderViewModel::permissonContentArr();
    ASSERT_EQ(rows.size(), 6u);
    for (size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(rows[index]["title"].stringValue(), text(expected[index].title));
        EXPECT_EQ(rows[index]["sTitle"].stringValue(), text(expected[index].sTitle));
        EXPECT_EQ(rows[index]["img"].stringValue(), expected[index].img);
        // An image name that matches the table but has no picture behind it would leave the row's
        // icon empty, so the resource is loaded too.
        EXPECT_TRUE(UIImage::imageNamed(expected[index].img)) << "the icon is a resource";
    }
}

TEST(MessageDetailHeaderModel, ShareDetailsThatDoNotReadShowDashesAndNoRows) {
    // 200000 brackets opened and closed again: well formed, so only its depth can make it
    // unreadable. The model has to treat it like any other broken text.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Two kinds of failure look different. When the text as a whole does not read, or the state is
    // a list, the state is empty and the party is "--". When there is a state but the party is
    // missing or of the wrong kind, the party is "". A numeric state belongs to the second kind:
    // it counts as a state, though one without a title.
    struct Case {
        const char* what;
        std::string shareDetail;
        const char* title;  // "--" or the key
        const char* userName;
        const char* deviceName;
    } cases[] = {
        {"empty", "", "--", "--", ""},
        {"not JSON", "share of Porch", "--", "--", ""},
        {"cut short", R"({"shareStatus": "ACCEPT", "deviceSn": )", "--", "--", ""},
        {"a list", "[1, 2, 3]", "--", "--", ""},
        {"a text", R"("ACCEPT")", "--", "--", ""},
        {"null", "null", "--", "--", ""},
        {"nested far too deep", deep, "--", "--", ""},
        {"not UTF-8", "{\"shareStatus\": \"\xff\xfe\"}", "--", "--", ""},
        {"a state that is a list", R"({"shareStatus": ["ACCEPT"], "deviceSn": "NBV1"})", "--", "--", "NBV1"},
        {"a state that is a number", R"({"shareStatus": 5})", "--", "", ""},
        {"a party that is a text", R"({"shareStatus": "ACCEPT", "sharedUserInfo": "Rita"})",
         "Your_shared_device_has_been_received", "", ""},
        {"a party of wrong members", R"({"shareStatus": "SHARE_CANCEL", "shareUserInfo": {"nickname": [1], "account": {}}})",
         "The_device_shared_with_you_has_been_unshared", "", ""},
        {"a serial that is a number", R"({"shareStatus": "ACCEPT", "deviceSn": 12345})",
         "Your_shared_device_has_been_received", "", "12345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = loaded(listed(c.shareDetail));
        EXPECT_EQ(model->title, std::string(c.title) == "--" ? "--" : text(c.title));
        EXPECT_EQ(model->userName, c.userName);
        // A serial written as a number is taken as its text, so 12345 shows as "12345". A state
        // that does not read leaves a good serial alone, which is why "NBV1" still appears.
        EXPECT_EQ(model->deviceName, c.deviceName);
        EXPECT_TRUE(model->dataArr().empty());
        // Even without a single value the captions and the title's line take room, so the table
        // header never collapses to nothing.
        EXPECT_GT(model->totalHeight, 0);
    }
    // No message at all, or one without a time.
    auto none = loaded(SAMessagePersonalModel::Ptr());
    EXPECT_EQ(none->title, "--");
    // Without a message there is no time to add, and the prefix for an empty state stands alone.
    // The check below is the opposite case: a known state whose message has no time shows its
    // prefix alone.
    EXPECT_EQ(none->time, "--");
    EXPECT_EQ(none->userName, "--");
    auto timeless = listed(shareRecord("IGNORE").dump());
    timeless->createTime.clear();
    EXPECT_EQ(loaded(timeless)->time, text("Reject_time"));
}

// One model takes three messages in a row, as it does in a page that is refreshed: three rows,
// then one, then none. Rows that were added to the old list would show as extra keys in the second
// load.
TEST(MessageDetailHeaderModel, TheRowListIsRebuiltOnEveryLoad) {
    auto model = NSNew<SAMessagePersonalContentHeaderViewModel>();
    model->loadData(listed(shareRecord("ACCEPT", {{"view", true}, {"voice", true}, {"alarmMsg", true}}).dump()));
    EXPECT_EQ(keysOfRows(model->dataArr()), (std::vector<std::string>{"view", "voice", "alarmMsg"}));
    // The capacity is checked while the list holds three rows, so it shows the room reserved and
    // not the growth from adding rows.
    EXPECT_GE(model->dataArr().capacity(), 6u) << "made with room for the six";
    model->loadData(listed(shareRecord("SHARE_CANCEL", {{"ptz", true}}).dump(), 42, "2026-12-21 08:00:00"));
    EXPECT_EQ(keysOfRows(model->dataArr()), (std::vector<std::string>{"ptz"}));
    EXPECT_EQ(model->title, text("The_device_shared_with_you_has_been_unshared"));
    EXPECT_EQ(model->time, text("Cancel_sharing_time") + "2026-12-21 08:00:00");
    EXPECT_EQ(model->userName, "Olga139****0001");
    // A share detail that does not read must also clear what the message before it left, both rows
    // and title.
    model->loadData(listed("garbage"));
    EXPECT_TRUE(model->dataArr().empty());
    EXPECT_EQ(model->title, "--");
}

TEST(MessageDetailHeaderModel, TheFontIsRegularPingFangByTheSystemsName) {
    auto info = NSProcessInfo::processInfo();
    // The process info is shared by the whole test program, so the true version is noted here and
    // put back after the cases.
    const std::string version = info->systemVersion();
    struct Case {
        const char* system;
        const char* name;
    } cases[] = {{"8.4", "PingFang SC"}, {"9.0", "PingFangSC-Regular"}, {"16.2", "PingFangSC-Regular"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        ASSERT_TRUE(info->setSystemVersionForTesting(c.system));
        const auto font = SAMessagePersonalContentHeaderViewModel::pingFangFont(16);
        ASSERT_TRUE(font);
        // The expected name is what UIFont makes of the requested one, so the check does not
        // depend on how the system spells the name of the font it finds. The cases put the change
        // of name between 8.4 and 9.0.
        EXPECT_EQ(font->fontName(), UIFont::fontWithName(c.name, 16)->fontName());
        EXPECT_DOUBLE_EQ(font->pointSize(), 16);
    }
    info->setSystemVersionForTesting(version);
}

// The screen size is shared by the whole test program. Each test sets the size it is given, and
// TearDown returns to 375 x 667, so that later tests do not lay out on the wider screen.
class MessageDetailHeaderFrames : public testing::TestWithParam<CGSize> {
protected:
    void SetUp() override { UIScreen::mainScreen()->setPortraitSize(GetParam()); }
    void TearDown() override { UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667)); }
};

TEST_P(MessageDetailHeaderFrames, TheFramesFollowTheTextsOnTheScreensWidth) {
    const CGFloat width = GetParam().width;
    // Makes sure that the width the model lays out with follows the test's screen size; otherwise
    // the frames below would be compared on the wrong width.
    ASSERT_DOUBLE_EQ(lvScreenWidth(), width);
    const auto font = SAMessagePersonalContentHeaderViewModel::pingFangFont(16);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontName(), "PingFangSC-Regular");
    EXPECT_DOUBLE_EQ(font->pointSize(), 16);
    // Measures with the same font and the same function as the model. The expected frames thus
    // follow the texts of the current language, with the margins and gaps as the fixed numbers.
    const auto size = [&](const std::string& line, CGFloat limit) { return Size::yt_textSizeWithFont(line, font, limit); };
    const CGFloat unlimited = std::numeric_limits<CGFloat>::max();
    // These states cover a full set of texts, the other party taken from the owner, dashes beside
    // a name, and dashes for the party as well.
    for (const char* status : {"ACCEPT", "SHARE_CANCEL", "INIT", ""}) {
        SCOPED_TRACE(status);
        auto m = loaded(shareRecord(status));
        // A worked case on 375 points with a title no higher than 22: the time starts at 15 + 22 +
        // 4 = 41 and ends at 58, and the title band is 58 + 9 = 67 high. The white part then
        // starts at 67.
        const CGFloat titleHeight = std::max<CGFloat>(size(m->title, width - 30).height, 22);
        EXPECT_EQ(m->titleRect, CGRectMake(15, 15, width - 30, titleHeight));
        EXPECT_EQ(m->timeRect, CGRectMake(15, 15 + titleHeight + 4, width - 30, 17));
        EXPECT_EQ(m->titleContentRect, CGRectMake(0, 0, width, CGRectGetMaxY(m->timeRect) + 9));
        // The captions are measured without a limit and never shortened; the value beside one gets
        // what is left. With a caption 80 wide on 375 points, the value starts at 95 and may take
        // 375 - 95 - 15 = 265.
        const CGSize deviceTitle = size(m->deviceNameTitle, unlimited);
        EXPECT_EQ(m->deviceNameTitleRect, CGRectMake(15, 17, deviceTitle.width, deviceTitle.height));
        const CGFloat deviceX = 15 + deviceTitle.width;
        const CGSize device = size(m->deviceName, width - deviceX - 15);
        EXPECT_EQ(m->deviceNameRect, CGRectMake(deviceX, 17, device.width, device.height));
        EXPECT_DOUBLE_EQ(device.height, deviceTitle.height) << "one line of the same font";
        const CGSize userTitle = size(m->userNameTitle, unlimited);
        // The user row is placed by the height of the device's value and not by that of its
        // caption, which is why that value needs a height even when it is empty.
        const CGFloat userY = 17 + device.height + 9;
        EXPECT_EQ(m->userNameTitleRect, CGRectMake(15, userY, userTitle.width, userTitle.height));
        const CGFloat userX = 15 + userTitle.width;
        const CGSize user = size(m->userName, width - userX - 15);
        EXPECT_EQ(m->userNameRect, CGRectMake(userX, userY, user.width, user.height));
        // The rows have frames within the white part, whose own origin is the end of the title
        // band. Its height is thus the bottom of the last row plus 17, and the total adds the band
        // above it.
        EXPECT_EQ(m->contentRect,
                  CGRectMake(0, CGRectGetMaxY(m->titleContentRect), width, CGRectGetMaxY(m->userNameRect) + 17));
        EXPECT_DOUBLE_EQ(m->totalHeight, CGRectGetMaxY(m->contentRect));
        EXPECT_GT(device.height, 0);
    }
}

// The height of the device's value places the row below. If an empty value measured 0, the user
// row would start at 17 + 0 + 9 = 26 and run across the device caption, so an empty value takes
// the height of its caption.
TEST_P(MessageDetailHeaderFrames, AnEmptyDeviceLineKeepsItsCaptionsHeight) {
    // The first text does not read at all, the second reads but has no serial. Both leave the
    // device line empty.
    for (const std::string shareDetail : {std::string("unreadable"), json{{"shareStatus", "ACCEPT"}}.dump()}) {
        SCOPED_TRACE(shareDetail);
        auto m = loaded(listed(shareDetail));
        EXPECT_EQ(m->deviceName, "");
        EXPECT_DOUBLE_EQ(m->deviceNameRect.size.width, 0);
        EXPECT_DOUBLE_EQ(m->deviceNameRect.size.height, m->deviceNameTitleRect.size.height);
        EXPECT_GT(m->deviceNameRect.size.height, 0);
        EXPECT_DOUBLE_EQ(m->userNameTitleRect.origin.y, CGRectGetMaxY(m->deviceNameTitleRect) + 9) << "no overlap";
    }
}

TEST_P(MessageDetailHeaderFrames, ShortTitlesGetA22PointLineAndLongOnesOneLineOfTheWidth) {
    const CGFloat width = GetParam().width;
    // "--" is lower than 22 points in the font; the longest title is wider than the line.
    auto dashes = loaded(shareRecord("INIT"));
    EXPECT_DOUBLE_EQ(dashes->titleRect.size.height, 22);
    const auto font = SAMessagePersonalContentHeaderViewModel::pingFangFont(16);
    const std::string longTitle = text("The_device_you_shared_has_been_removed_by_user") + " " +
                                  text("The_device_shared_with_you_has_been_unshared");
    // Two titles are joined so that the text is certain to be wider than the line in the language
    // in use. The checks below would show nothing about shortening with a text that fits.
    ASSERT_GT(Size::yt_textSizeWithFont(longTitle, font, 1e6).width, width - 30);
    // The title's single line, whatever its width.
    const CGFloat oneLine = Size::yt_textSizeWithFont(longTitle, font, width - 30).height;
    // Less than two line heights means one line: a limit on the width shortens the text and does
    // not wrap it, which agrees with labels of one line.
    EXPECT_LT(oneLine, 2 * font->lineHeight());
    auto removed = loaded(shareRecord("SHARED_CANCEL"));
    EXPECT_DOUBLE_EQ(removed->titleRect.size.width, width - 30);
    EXPECT_LE(removed->titleRect.size.height, std::max<CGFloat>(22, oneLine));
    // A long device serial and account stop 15 points before the edge.
    json record = shareRecord("ACCEPT");
    // 120 letters are wider than either screen, so both values run into the limit and end at 360
    // on 375 points and at 399 on 414.
    record["deviceSn"] = std::string(120, 'N');
    record["sharedUserInfo"]["nickname"] = std::string(120, 'R');
    auto wide = loaded(record);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(wide->deviceNameRect), width - 15);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(wide->userNameRect), width - 15);
}

// Both widths run through all three frame tests, and the expected numbers are worked out from the
// width and not written down for one screen.
INSTANTIATE_TEST_SUITE_P(Widths, MessageDetailHeaderFrames, testing::Values(CGSizeMake(375, 667), CGSizeMake(414, 896)));

// ---- The views -------------------------------------------------------------------------------------------

class MessageDetailViews : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {};

TEST_F(MessageDetailViews, TheHeaderViewAppliesEveryTextAndFrame) {
    auto view = NSNew<SAMessagePersonalContentHeaderView>();
    // Before a model: the captions of their rows.
    EXPECT_EQ(view->devieceLabel()->text(), text("shared_device"));
    // The view starts with the caption for the shared person. SHARE_CANCEL below is a state with a
    // different party caption and time text, so a label that setModel() misses would keep its
    // starting text and fail.
    EXPECT_EQ(view->userLabel()->text(), text("shared_people"));
    EXPECT_EQ(view->timeLabel()->text(), text("shared_time"));
    auto model = loaded(shareRecord("SHARE_CANCEL", {{"view", true}}));
    view->setModel(model);
    EXPECT_EQ(view->model(), model);
    EXPECT_EQ(view->titleContentView()->frame(), model->titleContentRect);
    EXPECT_EQ(view->contentView()->frame(), model->contentRect);
    // The frames are relative to the parent named in the last member, so the parent is checked
    // along with them. A label put into the wrong band would have the right frame and still be
    // drawn in the wrong place.
    struct Expect {
        UILabel::Ptr label;
        std::string text;
        CGRect frame;
        CGFloat size;
        const char* colour;
        UIView::Ptr parent;
    } labels[] = {
        {view->titleLabel(), model->title, model->titleRect, 16, "#4A4B5B", view->titleContentView()},
        {view->timeLabel(), model->time, model->timeRect, 12, "#4A4B5C", view->titleContentView()},
        {view->devieceLabel(), model->deviceNameTitle, model->deviceNameTitleRect, 16, "#4A4B5B", view->contentView()},
        {view->devieceDesLabel(), model->deviceName, model->deviceNameRect, 16, "#4A4B5B", view->contentView()},
        {view->userLabel(), model->userNameTitle, model->userNameTitleRect, 16, "#4A4B5B", view->contentView()},
        {view->userDesLabel(), model->userName, model->userNameRect, 16, "#4A4B5B", view->contentView()},
    };
    for (const auto& e : labels) {
        SCOPED_TRACE(e.text);
        EXPECT_EQ(e.label->text(), e.text);
        EXPECT_EQ(e.label->frame(), e.frame);
        EXPECT_EQ(e.label->font()->fontName(), "PingFangSC-Regular");
        EXPECT_DOUBLE_EQ(e.label->font()->pointSize(), e.size);
        // The time's colour, #4A4B5C, differs from the others' #4A4B5B in the last digit and is
        // compared exactly, so the two must not be merged into one constant.
        EXPECT_EQ(hex(e.label->textColor()), e.colour);
        // The model measures each text as one line, so a label that wrapped would not fit its
        // frame.
        EXPECT_EQ(e.label->numberOfLines(), 1);
        EXPECT_EQ(e.label->superview(), e.parent);
    }
    EXPECT_EQ(hex(view->backgroundColor()), "#F5F5F5");
    EXPECT_EQ(hex(view->contentView()->backgroundColor()), "#FFFFFF");
    // Alpha starts at 1, so the 0 expected below must have been written by getRed. The colour
    // itself has to exist, as a band without a colour would have nothing to ask.
    CGFloat r = 0, g = 0, b = 0, a = 1;
    ASSERT_TRUE(view->titleContentView()->backgroundColor());
    view->titleContentView()->backgroundColor()->getRed(&r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(a, 0) << "the title band is transparent";

    // Drawn: grey above, white below.
    view->setFrame(CGRectMake(0, 0, lvScreenWidth(), model->totalHeight));
    window->addSubview(view);
    window->layoutIfNeeded();
    window->render();
    auto bitmap = window->snapshotBitmap();
    // Texts stop 15 points before the right edge, so a pixel 4 points from it shows pure
    // background. A height of 4 falls into the title band, where the grey of the view shows
    // through, and 3 points above the bottom falls into the white part.
    EXPECT_EQ(NimbravaTest::pixelAtPoint(bitmap, lvScreenWidth() - 4, 4), NimbravaTest::pixelFromWord(0xFFF5F5F5));
    EXPECT_EQ(NimbravaTest::pixelAtPoint(bitmap, lvScreenWidth() - 4, model->totalHeight - 3), NimbravaTest::kWhite);
    view->removeFromSuperview();
}

TEST_F(MessageDetailViews, TheSectionHeaderShowsTheGrantedFunctionsCaption) {
    auto header = NSAlloc<SAMessagePersonalContentSectionHeaderView>();
    header->initWithReuseIdentifier(SAMessagePersonalContentSectionHeaderView::kReuseIdentifier);
    header->setFrame(CGRectMake(0, 0, 375, 51));
    // The label gets its frame in the layout pass, so this has to run before the frame is read. On
    // 375 points a margin of 15 on both sides leaves 345.
    header->layoutIfNeeded();
    EXPECT_EQ(header->reuseIdentifier(), "SAMessagePersonalContentSectionHeaderView");
    EXPECT_EQ(header->label()->text(), text("shared_func"));
    EXPECT_EQ(header->label()->frame(), CGRectMake(15, 0, 345, 51));
    EXPECT_DOUBLE_EQ(header->label()->font()->pointSize(), 16);
    EXPECT_EQ(hex(header->label()->textColor()), "#4A4B5B");
    EXPECT_EQ(hex(header->contentView()->backgroundColor()), "#F5F5F5");
    EXPECT_TRUE(header->clipsToBounds());
}

TEST_F(MessageDetailViews, TheCellShowsACompleteRowAndNothingElse) {
    auto cell = NSAlloc<SAMessagePersonalContentCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, SAMessagePersonalContentCell::kReuseIdentifier);
    cell->setFrame(CGRectMake(0, 0, 375, 80));
    // Index 3 is the ptz row in the fixed order of the six, which is why the texts expected below
    // are those of tvm_cloud_control.
    const PlistValue complete = SAMessagePersonalContentHeaderViewModel::permissonContentArr()[3];
    struct Case {
        const char* what;
        PlistValue row;
        bool shown;
    } cases[] = {
        {"a row", complete, true},
        {"nil", PlistValue(), false},
        {"a text", PlistValue("ptz"), false},
        {"a list", PlistValue::array(), false},
        {"without an image", PlistValue::dictionary({{"title", "Steer"}, {"sTitle", "Pan and tilt"}}), false},
        {"without a subtitle", PlistValue::dictionary({{"title", "Steer"}, {"img", "share_ptz_head"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A complete row is loaded first in every case, as in a cell that the table uses again. A
        // row that is incomplete or no dictionary at all must then clear both texts and the icon,
        // and not leave the old ones or show the half it has.
        cell->loadData(complete);
        cell->loadData(c.row);
        EXPECT_EQ(cell->titleLabel()->text(), c.shown ? text("tvm_cloud_control") : "");
        EXPECT_EQ(cell->desLabel()->text(), c.shown ? text("tvm_cloud_control_rule") : "");
        EXPECT_EQ(bool(cell->icon()->image()), c.shown);
    }
    // The frames are read after this layout pass. They do not depend on the contents, so it does
    // not matter that the last case left the cell empty.
    cell->layoutIfNeeded();
    // In a row of 80 points the icon is centred: 19 + 42 / 2 = 40. That line also parts the two
    // texts, the title ending on it and the subtitle starting there. Both start at 15 + 42 + 10 =
    // 67 and end 15 points before the edge, at 360.
    EXPECT_EQ(cell->icon()->frame(), CGRectMake(15, 19, 42, 42));
    EXPECT_EQ(cell->icon()->contentMode(), UIViewContentModeScaleAspectFit);
    EXPECT_DOUBLE_EQ(cell->titleLabel()->frame().origin.x, 67);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(cell->titleLabel()->frame()), 360);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(cell->titleLabel()->frame()), 40) << "its bottom on the icon's centre line";
    EXPECT_DOUBLE_EQ(cell->desLabel()->frame().origin.y, 40) << "its top on the icon's centre line";
    EXPECT_DOUBLE_EQ(cell->desLabel()->frame().origin.x, 67);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(cell->desLabel()->frame()), 360);
    const CGRect line = cell->lineView()->frame();
    EXPECT_DOUBLE_EQ(line.origin.x, 15);
    // The line keeps the left margin of 15 but runs to the right edge, 15 + 360 = 375. With its
    // height of 0.8 it starts at 79.2, so it stays within the cell and closes it at 80.
    EXPECT_DOUBLE_EQ(line.size.width, 360);
    EXPECT_DOUBLE_EQ(line.size.height, 0.8);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(line), 80);
    EXPECT_EQ(hex(cell->lineView()->backgroundColor()), "#EDEDEE");
    EXPECT_EQ(hex(cell->titleLabel()->textColor()), "#191F25");
    EXPECT_DOUBLE_EQ(cell->titleLabel()->font()->pointSize(), 16);
    EXPECT_EQ(hex(cell->desLabel()->textColor()), "#999999");
    EXPECT_DOUBLE_EQ(cell->desLabel()->font()->pointSize(), 14);
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_EQ(hex(cell->backgroundColor()), "#FFFFFF");
}
