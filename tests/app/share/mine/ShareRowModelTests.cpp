// The two share models read from reply items, the shared-to-me row's texts for each state, its account tail and
// time, and both buttons reaching the delegate with the row's index path.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/Pixels.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "share/SAMyShareModel.h"
#include "share/SAMyShareTableViewCell.h"
#include "share/SAShareMeModel.h"
#include "share/SAShareMeTableViewCell.h"
#include "share/SAShareNVRTableViewCell.h"
#include "support/DateTestSupport.h"
#include "support/RunLoopTest.h"

namespace {

using json = nlohmann::json;

// Sends the value through text and the parser, so the models get what a parsed reply would give
// them. Fragments must be allowed because some tests pass a bare null, number or text, which is
// neither an object nor an array.
PlistValue plist(const json& value) { return NSJSONSerialization::JSONObjectWithData(value.dump(), NSJSONReadingAllowFragments); }

using NimbravaTest::hex;

// Keeps each call in order with its status and row, so a test can check how often the cell called
// as well as what it said.
class ShareMeDelegateRecord : public ShareMeClickDelegate {
public:
    void shareMeClickDelegateCallBackStatus(int32_t status, const NSIndexPath& indexPath) override {
        calls.push_back({status, indexPath});
    }
    std::vector<std::pair<int32_t, NSIndexPath>> calls;
};

}  // namespace

class ShareRowModelTest : public NimbravaTest::RunLoopTest {};

// An item may carry an account and a nickname at its top level too. Those must not be shown as the
// sharer, so the second case expects two empty texts even though both members are present.
TEST_F(ShareRowModelTest, TheSharerComesOnlyFromShareUserInfo) {
    struct Case {
        const char* name;
        json item;
        std::string account, nickname;
    } cases[] = {
        {"both", {{"shareNumber", "S1"}, {"shareUserInfo", {{"account", "13800138000"}, {"nickname", "Ann"}}}},
         "13800138000", "Ann"},
        {"top-level ones are not the sharer",
         {{"shareNumber", "S2"}, {"account", "me@example.test"}, {"nickname", "Me"}}, "", ""},
        {"no nickname", {{"shareNumber", "S3"}, {"shareUserInfo", {{"account", "12345"}}}}, "12345", ""},
        {"info not an object", {{"shareNumber", "S4"}, {"shareUserInfo", "Ann"}}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = SAShareMeModel::fromKeyValues(plist(c.item));
        ASSERT_TRUE(model);
        EXPECT_EQ(model->account, c.account);
        EXPECT_EQ(model->nickname, c.nickname);
    }
    auto full = SAShareMeModel::fromKeyValues(plist({{"shareNumber", "N9"},
                                                     {"shareStatus", "ACCEPT"},
                                                     {"deviceSn", "SN9"},
                                                     {"deviceName", "Porch"},
                                                     {"channelName", "CH1"},
                                                     {"createTime", 1772600767123LL},
                                                     {"accessProtocol", "REDERIRE1"},
                                                     {"permission", {{"view", true}, {"ptz", 1}}}}));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->shareNumber, "N9");
    EXPECT_EQ(full->shareStatus, "ACCEPT");
    EXPECT_EQ(full->deviceSn, "SN9");
    EXPECT_EQ(full->deviceName, "Porch");
    EXPECT_EQ(full->channelName, "CH1");
    EXPECT_DOUBLE_EQ(full->createTime, 1772600767123.0) << "milliseconds past 2^32 are kept whole";
    EXPECT_EQ(full->accessProtocol, "REDERIRE1");
    // Both members are kept although one is a boolean and the other the number 1.
    EXPECT_EQ(full->permission.size(), 2u);
    // Anything but an object gives a null model, the empty array included, so callers have to
    // check the result before using it.
    for (const json& bad : {json(nullptr), json(3), json("text"), json::array()}) {
        EXPECT_FALSE(SAShareMeModel::fromKeyValues(plist(bad))) << bad.dump();
        EXPECT_FALSE(SAMyShareModel::fromKeyValues(plist(bad))) << bad.dump();
    }
}

// The device deliberately has its own count 5, channelName "all" and channelId 99. None of them
// may show through when the channel lacks the member: the absent count must read 0 and not 5, and
// a null id 0 and not 99.
TEST_F(ShareRowModelTest, AChannelOverridesFourMembersOfItsDevice) {
    const json device = {{"deviceSn", "NVR1"}, {"deviceName", "Shop"}, {"deviceType", "NVR"}, {"freeMaxShareCount", 8},
                         {"shareCount", 5}, {"accessProtocol", "PUBLICCLOUD"}, {"channelName", "all"}, {"channelId", 99}};
    struct Case {
        const char* name;
        json channel;
        int32_t id;
        std::string channelName, type;
        int32_t count;
    } cases[] = {
        {"every member", {{"channelId", 3}, {"channelName", "Gate"}, {"channelType", "IPC"}, {"shareCount", 2}}, 3, "Gate",
         "IPC", 2},
        {"numeric texts", {{"channelId", "4"}, {"channelName", "Yard"}, {"shareCount", "7"}}, 4, "Yard", "", 7},
        {"absent count reads 0", {{"channelId", 5}, {"channelName", "Back"}}, 5, "Back", "", 0},
        {"null members", {{"channelId", nullptr}, {"channelName", nullptr}, {"shareCount", nullptr}}, 0, "", "", 0},
    };
    // The members compared with c come from the channel, those compared with fixed values from the
    // device. Texts such as "4" and "7" are read as numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = SAMyShareModel::channelModel(plist(device), plist(c.channel));
        ASSERT_TRUE(model);
        EXPECT_EQ(model->channelId, c.id);
        EXPECT_EQ(model->channelName, c.channelName);
        EXPECT_EQ(model->channelType, c.type);
        EXPECT_EQ(model->shareCount, c.count);
        EXPECT_EQ(model->deviceSn, "NVR1");
        EXPECT_EQ(model->deviceName, "Shop");
        EXPECT_EQ(model->deviceType, "NVR");
        EXPECT_EQ(model->freeMaxShareCount, 8);
        EXPECT_EQ(model->accessProtocol, "PUBLICCLOUD");
    }
    // Both arguments have to be objects. A text for the channel or an array for the device gives
    // no model.
    EXPECT_FALSE(SAMyShareModel::channelModel(plist(device), plist("CH1")));
    EXPECT_FALSE(SAMyShareModel::channelModel(plist(json::array()), plist({{"channelId", 1}})));
}

// The cut starts at six characters, so "123456" loses its first digit while "12345" stays whole.
// Characters are counted and not bytes: the last case has six characters in 18 bytes of UTF-8, and
// five whole characters remain.
TEST_F(ShareRowModelTest, AccountsOfSixOrMoreCharactersShowTheirLastFive) {
    const std::pair<std::string, std::string> cases[] = {
        {"13800138000", "38000"}, {"123456", "23456"}, {"12345", "12345"}, {"1", "1"}, {"", ""},
        {"账户名称六个", "户名称六个"},
    };
    for (const auto& [account, shown] : cases) EXPECT_EQ(SAShareMeTableViewCell::accountTail(account), shown) << account;
}

TEST_F(ShareRowModelTest, TheTimeIsMillisecondsInThePhonesZone) {
    {
        // The inner block ends the UTC zone before the next one is set, so the two do not nest.
        DateTest::ScopedDefaultTimeZone zone("UTC");
        EXPECT_EQ(SAShareMeTableViewCell::getTimeFromTimestamp(1772600767000.0), "03/04 05:06:07");
        // Zero is a time like any other and gives the start of 1970, not an empty text.
        EXPECT_EQ(SAShareMeTableViewCell::getTimeFromTimestamp(0), "01/01 00:00:00");
    }
    DateTest::ScopedDefaultTimeZone zone("Asia/Shanghai");
    // Eight hours ahead of UTC, 05:06:07 becomes 13:06:07. The 999 milliseconds are cut off;
    // rounding would show 08 seconds.
    EXPECT_EQ(SAShareMeTableViewCell::getTimeFromTimestamp(1772600767999.0), "03/04 13:06:07");
}

// SHARED and the empty status show neither buttons nor text, so a status without a text of its own
// leaves that part of the row blank.
TEST_F(ShareRowModelTest, EachStateShowsItsButtonsOrItsText) {
    struct Case {
        const char* status;
        bool buttons;
        std::string key, colour;  // empty key: no state text
    } cases[] = {
        {"INIT", true, "", ""},
        {"IGNORE", false, "tvm_ignored", "#666666"},
        {"SHARE_CANCEL", false, "tvm_user_cancel_shared", "#666666"},
        {"SHARED_CANCEL", false, "tvm_ignored", "#666666"},
        {"AUTO_CANCEL", false, "tvm_overtime_cancel", "#666666"},
        {"ACCEPT", false, "tvm_agreed", "#46B2FF"},
        {"SHARED", false, "", ""},
        {"", false, "", ""},
    };
    // One cell serves all the cases, as a reused row does. Each setModel() must therefore undo the
    // last state: IGNORE has to hide the buttons INIT showed, and SHARED the text ACCEPT left
    // visible.
    auto cell = NSNew<SAShareMeTableViewCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, SAShareMeTableViewCell::reuseIdentifier);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto model = SAShareMeModel::fromKeyValues(
            plist({{"shareStatus", c.status}, {"deviceSn", "SN1"}, {"deviceName", c.buttons ? "Porch" : ""},
                   {"shareUserInfo", {{"account", "13800138000"}, {"nickname", "Ann"}}}}));
        cell->setModel(model);
        EXPECT_EQ(cell->sureButton()->isHidden(), !c.buttons);
        EXPECT_EQ(cell->cancelButton()->isHidden(), !c.buttons);
        EXPECT_EQ(cell->stateLabel()->isHidden(), c.key.empty());
        if (!c.key.empty()) {
            EXPECT_EQ(cell->stateLabel()->text(), NSLocalizedString(c.key, ""));
            EXPECT_EQ(hex(cell->stateLabel()->textColor()), c.colour);
        }
        // The device name is sent empty in the cases without buttons, so the same loop also covers
        // the fallback to the serial.
        EXPECT_EQ(cell->nameLabel()->text(), c.buttons ? "Porch" : "SN1") << "the serial stands for a missing name";
        // The nickname and the account's tail joined by a hyphen: 13800138000 is cut to 38000.
        EXPECT_EQ(cell->accountLabel()->text(), "Ann-38000");
    }
    // A null model is accepted and leaves neither the agree button nor a state text showing.
    cell->setModel(nullptr);
    EXPECT_TRUE(cell->sureButton()->isHidden());
    EXPECT_TRUE(cell->stateLabel()->isHidden());
}

TEST_F(ShareRowModelTest, BothButtonsTellTheDelegateTheirStatusAndTheRow) {
    auto cell = NSNew<SAShareMeTableViewCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, SAShareMeTableViewCell::reuseIdentifier);
    cell->setIndexPath(NSIndexPath::indexPathForRow(4, 0));
    cell->sureButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);  // no delegate: nothing
    auto record = std::make_shared<ShareMeDelegateRecord>();
    cell->setShareMeClickDelegate(record);
    cell->sureButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    cell->cancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Exactly two calls: the tap made before the delegate was set was dropped and not delivered
    // later.
    ASSERT_EQ(record->calls.size(), 2u);
    // Agreeing reports 1 and ignoring reports 0. The receiver of the callback tells the buttons
    // apart by this number alone.
    EXPECT_EQ(record->calls[0].first, 1);
    EXPECT_EQ(record->calls[1].first, 0);
    EXPECT_EQ(record->calls[0].second, NSIndexPath::indexPathForRow(4, 0));
    EXPECT_EQ(cell->sureButton()->titleForState(UIControlStateNormal), NSLocalizedString("Login_Agree", ""));
    EXPECT_EQ(cell->cancelButton()->titleForState(UIControlStateNormal), NSLocalizedString("tvm_ignore", ""));
    // A delegate that is gone is not called.
    std::weak_ptr<ShareMeDelegateRecord> weak = record;
    record.reset();
    // This holds only if the cell keeps no owning pointer to its delegate. Whoever sets the
    // delegate must keep it alive.
    EXPECT_TRUE(weak.expired());
    // There is no record left to inspect, so this step passes by getting through the tap without
    // calling the destroyed object.
    cell->sureButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

TEST_F(ShareRowModelTest, CountRowsShowTheNameOrSerialAndTheShareCount) {
    auto device = NSNew<SAMyShareTableViewCell>();
    device->initWithStyle(UITableViewCellStyleDefault, SAMyShareTableViewCell::reuseIdentifier);
    device->setIndexPath(NSIndexPath::indexPathForRow(0, 2));
    EXPECT_TRUE(device->headImageView()->image()) << "the index path sets the icon";
    // With no deviceName in the item the serial takes its place, as in the shared-to-me row.
    device->setMyShareModel(SAMyShareModel::fromKeyValues(plist({{"deviceSn", "SN7"}, {"shareCount", 3}})));
    EXPECT_EQ(device->nameLabel()->text(), "SN7");
    EXPECT_EQ(device->accountLabel()->text(), NSString::stringWithFormat(NSLocalizedString("tvm_shared_number", ""), 3));
    // The same cell gets a second model without a count. It must show 0 and not the 3 left from
    // the model before.
    device->setMyShareModel(SAMyShareModel::fromKeyValues(plist({{"deviceSn", "SN7"}, {"deviceName", "Hall"}})));
    EXPECT_EQ(device->nameLabel()->text(), "Hall");
    EXPECT_EQ(device->accountLabel()->text(), NSString::stringWithFormat(NSLocalizedString("tvm_shared_number", ""), 0));

    auto channelRow = NSNew<SAShareNVRTableViewCell>();
    channelRow->initWithStyle(UITableViewCellStyleDefault, SAShareNVRTableViewCell::reuseIdentifier);
    channelRow->setMyShareModel(SAMyShareModel::channelModel(plist({{"deviceSn", "N1"}, {"deviceName", "Shop"}}),
                                                             plist({{"channelName", "Gate"}, {"shareCount", 4}})));
    // A channel row is headed by the channel's name. The device name "Shop" is in the model too
    // but is not what this row shows.
    EXPECT_EQ(channelRow->nameLabel()->text(), "Gate");
    EXPECT_EQ(channelRow->accountLabel()->text(), NSString::stringWithFormat(NSLocalizedString("tvm_shared_number", ""), 4));
}
