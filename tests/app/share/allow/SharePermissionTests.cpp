// The permission set's keys, rows and defaults, the rows a device's abilities hide, the set composed from the
// listed rows, and the share states with their labels and moves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "share/SharePermission.h"

namespace {

using Rows = std::vector<SharePermissionRow::Ptr>;
using Words = std::optional<std::vector<std::string>>;

// Keeps the order of the rows, so comparing the result checks their order as well as which rows
// are listed.
std::vector<std::string> keysOf(const Rows& rows) {
    std::vector<std::string> keys;
    for (const auto& row : rows) keys.push_back(row->key);
    return keys;
}

// The order matters: a key's position is its row index, from view at 0 through localRecord at 2
// and cloudRecord at 4 to alarmMsg at 5. The lists returned by sentAll() are read by the same
// positions.
const std::vector<std::string> kAllKeys = {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"};

// What a composed set holds for a key: "true", "false", "0" (the number) or "?" for anything else.
std::string sentAs(const NSDictionary& set, const std::string& key) {
    // A missing key gets a word of its own, because a key left out of the set and a key sent as
    // false must not pass for each other.
    const auto found = set.find(key);
    if (found == set.end()) return "absent";
    const PlistValue& value = found->second;
    // The boolean is tested before the number so that false and 0 stay distinct: false stands for
    // a listed row that is off, 0 for a key without a row. An integer 1 ends up as "?", so a grant
    // has to be composed as a real true.
    if (value.isBool()) return value.boolValue() ? "true" : "false";
    if (value.isInteger() && value.longLongValue() == 0) return "0";
    return "?";
}

// Gives one word for each of the six keys, in the order of kAllKeys. Further keys in the set would
// not show up here, which is why some tests also check its size.
std::vector<std::string> sentAll(const NSDictionary& set) {
    std::vector<std::string> values;
    for (const auto& key : kAllKeys) values.push_back(sentAs(set, key));
    return values;
}

}  // namespace

TEST(SharePermissionSet, SixKeysInOrderWithTheirTextsAndIcons) {
    struct Row {
        const char *key, *title, *detail, *image;
    };
    const Row expected[] = {
        {"view", "tvm_video_real", "tvm_see_real_video", "share_video_head"},
        {"voice", "tvm_talk", "tvm_talk_use_no_other", "share_vioce_head"},
        {"localRecord", "tvm_local_backvideo_play", "tvm_see_local_record", "share_backplay_head"},
        {"ptz", "tvm_cloud_control", "tvm_cloud_control_rule", "share_ptz_head"},
        {"cloudRecord", "tvm_cloudsave_play", "tvm_see_cloudsave_record", "share_cloud_back_head"},
        {"alarmMsg", "tvm_alarm_message", "tvm_see_alarm_message_record", "share_alarm_head"},
    };
    // An empty set still lists all six rows, each of them unselected.
    const Rows rows = SharePermissionSet::rows({});
    ASSERT_EQ(rows.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(rows[i]->key, expected[i].key);
        EXPECT_EQ(rows[i]->index, NSInteger(i));
        EXPECT_EQ(SharePermissionSet::indexOfKey(expected[i].key), NSInteger(i));
        EXPECT_EQ(rows[i]->name, NSLocalizedString(expected[i].title, ""));
        // NSLocalizedString returns the key itself when it finds no text, so a result equal to the
        // key means a missing translation.
        EXPECT_NE(rows[i]->name, expected[i].title) << "every title has a text";
        EXPECT_EQ(rows[i]->detail, NSLocalizedString(expected[i].detail, ""));
        EXPECT_NE(rows[i]->detail, expected[i].detail) << "every subtitle has a text";
        EXPECT_EQ(rows[i]->image, expected[i].image);
        EXPECT_FALSE(rows[i]->select) << "an absent key is not granted";
    }
    // A key outside the six gives -1, so a caller has to check the result before using it as an
    // index.
    EXPECT_EQ(SharePermissionSet::indexOfKey("talk"), -1);
}

TEST(SharePermissionSet, ValuesReadByTheirBooleanMeaning) {
    struct Case {
        PlistValue value;
        bool granted;
    };
    // Any number other than zero grants, including -3 and 0.5. Strings never do, not even "1" or
    // "true", and neither do null or a list, even one that holds a 1.
    const Case cases[] = {{true, true},         {false, false},       {1, true},          {0, false},
                          {-3, true},           {0.5, true},          {0.0, false},       {"1", false},
                          {"true", false},      {PlistValue(), false}, {PlistValue::array({1}), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.description());
        // Voice is the second of the six, hence rows[1]. The row and isGranted() are compared with
        // the same expectation, so the two ways of reading a value cannot drift apart.
        const Rows rows = SharePermissionSet::rows({{"voice", c.value}});
        EXPECT_EQ(rows[1]->select, c.granted);
        EXPECT_EQ(SharePermissionSet::isGranted(NSDictionary{{"voice", c.value}}, "voice"), c.granted);
    }
}

TEST(SharePermissionSet, ANewShareGrantsViewOnly) {
    // The five keys that are not granted are present as false. Had they been left out, sentAll()
    // would give "absent" for them.
    const NSDictionary set = SharePermissionSet::defaults();
    ASSERT_EQ(set.size(), 6u);
    EXPECT_EQ(sentAll(set), (std::vector<std::string>{"true", "false", "false", "false", "false", "false"}));
    EXPECT_EQ(SharePermissionSet::grantedKeys(set), std::vector<std::string>{"view"});
}

TEST(SharePermissionSet, ReadOnlyListsTheGrantedRowsInOrder) {
    struct Case {
        NSDictionary set;
        std::vector<std::string> keys;
    };
    // The granted rows follow the fixed order and not that of the input, so alarmMsg comes last in
    // the fourth case. A granted key outside the six, as in the last case, is dropped without a
    // trace.
    const Case cases[] = {
        {{}, {}},
        {{{"view", false}, {"voice", 0}}, {}},
        {{{"view", true}}, {"view"}},
        {{{"alarmMsg", 1}, {"view", true}, {"cloudRecord", true}, {"localRecord", false}},
         {"view", "cloudRecord", "alarmMsg"}},
        {{{"ptz", true}, {"cloudRecord", true}, {"unknown", true}}, {"ptz", "cloudRecord"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PlistValue(c.set).description());
        const Rows rows = SharePermissionSet::grantedRows(c.set);
        EXPECT_EQ(keysOf(rows), c.keys);
        for (const auto& row : rows) EXPECT_TRUE(row->select);
        EXPECT_EQ(SharePermissionSet::grantedKeys(c.set), c.keys);
    }
}

TEST(SharePermissionSet, AbilitiesHideTheStorageRows) {
    struct Case {
        const char* name;
        Words ability;
        std::vector<std::string> listed;
        std::vector<std::string> removed;  // keys of removeDic
    };
    // Only the two storage words matter here: "neither" names ptz and talk, "no cloud" does not
    // name ptz, and the ptz and voice rows stay in both. A missing list hides the same two rows as
    // an empty one.
    const Case cases[] = {
        {"both", std::vector<std::string>{"ptz", "localstorage", "cloudstorage"}, kAllKeys, {}},
        {"no cloud", std::vector<std::string>{"localstorage"},
         {"view", "voice", "localRecord", "ptz", "alarmMsg"}, {"4"}},
        {"no local", std::vector<std::string>{"cloudstorage"},
         {"view", "voice", "ptz", "cloudRecord", "alarmMsg"}, {"2"}},
        {"neither", std::vector<std::string>{"ptz", "talk"}, {"view", "voice", "ptz", "alarmMsg"}, {"2", "4"}},
        {"empty list", std::vector<std::string>{}, {"view", "voice", "ptz", "alarmMsg"}, {"2", "4"}},
        {"no list", std::nullopt, {"view", "voice", "ptz", "alarmMsg"}, {"2", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows = SharePermissionSet::rows(SharePermissionSet::defaults());
        SharePermissionSet::RemovedRows removed;
        SharePermissionSet::applyAbility(rows, removed, c.ability);
        EXPECT_EQ(keysOf(rows), c.listed);
        std::vector<std::string> removedKeys;
        // A removed row is filed under its index in the full list, written as text, and not under
        // its position at the time of removal. With both storage rows gone, cloudRecord is
        // therefore still "4", although taking out localRecord first would move it to position 3.
        for (const auto& [key, row] : removed) {
            removedKeys.push_back(key);
            EXPECT_EQ(std::to_string(row->index), key);
        }
        EXPECT_EQ(removedKeys, c.removed);
    }
}

TEST(SharePermissionSet, AbilityWordsAreReadOnlyFromAList) {
    // Elements that are not strings are skipped and the rest keep their order, so the 3 between
    // "a" and "b" disappears.
    EXPECT_EQ(SharePermissionSet::abilityOf(PlistValue::dictionary({{"ability", PlistValue::array({"a", 3, "b"})}})),
              (Words{std::vector<std::string>{"a", "b"}}));
    // A single word outside a list does not count as a list of one; the result is the same as for
    // a missing key. That differs from an empty list, which is a value of its own.
    EXPECT_EQ(SharePermissionSet::abilityOf(PlistValue::dictionary({{"ability", "cloudstorage"}})), std::nullopt);
    EXPECT_EQ(SharePermissionSet::abilityOf(PlistValue::dictionary()), std::nullopt);
    EXPECT_EQ(SharePermissionSet::abilityOf(PlistValue()), std::nullopt);
}

TEST(SharePermissionSet, TheComposedSetPutsHiddenRowsBackAsZero) {
    struct Case {
        const char* name;
        NSDictionary start;
        bool isCloudDevice;
        Words ability;  // applied unless the device is not on the public cloud
        std::vector<std::string> sent;
    };
    // Everything is granted at the start, so a 0 in the results can only come from a row that was
    // hidden and not from a permission that was off.
    const NSDictionary all = {{"view", true},      {"voice", true}, {"localRecord", true},
                              {"ptz", true},       {"cloudRecord", true}, {"alarmMsg", true}};
    // In "neither storage" the rows at 2 and 4 are hidden, so these two keys go out as 0 while the
    // other four stay true. The case off the public cloud loses only cloudRecord and keeps
    // localRecord. In the last case ptz starts as the number 1 and goes out as a real true.
    const Case cases[] = {
        {"keys absent go as false", {{"view", true}}, false, std::vector<std::string>{"localstorage", "cloudstorage"},
         {"true", "false", "false", "false", "false", "false"}},
        {"neither storage", all, false, std::vector<std::string>{},
         {"true", "true", "0", "true", "0", "true"}},
        {"no cloud storage", all, false, std::vector<std::string>{"localstorage"},
         {"true", "true", "true", "true", "0", "true"}},
        {"no local storage", all, false, std::vector<std::string>{"cloudstorage"},
         {"true", "true", "0", "true", "true", "true"}},
        {"not on the public cloud", all, true, std::nullopt, {"true", "true", "true", "true", "0", "true"}},
        {"details failed: all six", {{"view", false}, {"ptz", 1}}, false, std::vector<std::string>{"localstorage", "cloudstorage"},
         {"false", "false", "false", "true", "false", "false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows = SharePermissionSet::rows(c.start);
        SharePermissionSet::RemovedRows removed;
        // As the flag is used here, true means a device that is not on the public cloud. Such a
        // device loses its cloud row whatever its abilities, so the ability list is not consulted.
        if (c.isCloudDevice)
            SharePermissionSet::removeCloudRow(rows);
        else
            SharePermissionSet::applyAbility(rows, removed, c.ability);
        // compose() is not given the removed rows. It has to find out from the listed rows alone
        // which keys are missing, and the set must still come out with all six.
        const NSDictionary set = SharePermissionSet::compose(rows, c.isCloudDevice);
        EXPECT_EQ(set.size(), 6u);
        EXPECT_EQ(sentAll(set), c.sent);
    }
}

TEST(SharePermissionSet, KeysTakeTheirOwnRowsValuesAfterSwitching) {
    Rows rows = SharePermissionSet::rows(SharePermissionSet::defaults());
    SharePermissionSet::RemovedRows removed;
    SharePermissionSet::applyAbility(rows, removed, std::vector<std::string>{});
    ASSERT_EQ(keysOf(rows), (std::vector<std::string>{"view", "voice", "ptz", "alarmMsg"}));
    // With localRecord hidden, ptz has moved from position 3 to position 2. Values therefore have
    // to be matched by the row's key: matched by position, this switch would go out as
    // localRecord.
    rows[2]->select = true;  // ptz
    rows[3]->select = true;  // alarmMsg
    EXPECT_EQ(sentAll(SharePermissionSet::compose(rows, false)),
              (std::vector<std::string>{"true", "false", "0", "true", "0", "true"}));
    // Without any rows even view goes out as 0 and not as false, so the value depends on whether a
    // row is listed and not on the kind of permission.
    EXPECT_EQ(sentAll(SharePermissionSet::compose({}, false)),
              (std::vector<std::string>{"0", "0", "0", "0", "0", "0"}))
        << "a key without a row still goes out, as 0";
}

TEST(SharePermissionSet, SelectAllLeavesViewAsItCame) {
    // View is off at the start, so the test can tell that selectAll() skips this row; with view
    // already on, a skipped row and a selected one would look alike.
    Rows rows = SharePermissionSet::rows({{"view", false}});
    SharePermissionSet::selectAll(rows, true);
    EXPECT_FALSE(rows[0]->select);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_TRUE(rows[i]->select);
    // allSelected() does count view, although selectAll() does not touch it. Selecting all can
    // therefore leave the list not fully selected, until view is granted separately.
    EXPECT_FALSE(SharePermissionSet::allSelected(rows)) << "view is listed and not granted";
    rows[0]->select = true;
    EXPECT_TRUE(SharePermissionSet::allSelected(rows));
    // Clearing skips view as well: it stays granted while the other rows go off, and that is
    // enough for allSelected() to be false.
    SharePermissionSet::selectAll(rows, false);
    EXPECT_TRUE(rows[0]->select);
    EXPECT_FALSE(SharePermissionSet::allSelected(rows));
    // An empty list does not count as fully selected, so a page without rows would not show
    // everything as chosen.
    EXPECT_FALSE(SharePermissionSet::allSelected({}));
}

TEST(ShareStatus, EachStateHasItsLabelsAndMessageTexts) {
    struct Case {
        const char *status, *persons, *mine, *title, *time;
    };
    // An empty string means that the state has no text in that place. INIT has a label only in the
    // persons column, and SHARED, which is not one of the six states, has none at all. The same
    // state can read differently in the two lists: SHARED_CANCEL is a cancelled share in one and
    // an ignored one in the other.
    const Case cases[] = {
        {"INIT", "tvm_wait_accept", "", "", ""},
        {"ACCEPT", "tvm_shared", "tvm_agreed", "Your_shared_device_has_been_received", "Receiving_time"},
        {"IGNORE", "tvm_ignored", "tvm_ignored", "Device_you_shared_did_not_receive", "Reject_time"},
        {"AUTO_CANCEL", "tvm_overtime", "tvm_overtime_cancel", "Device_you_shared_did_not_receive", "Reject_time"},
        {"SHARE_CANCEL", "tvm_cancel_share", "tvm_user_cancel_shared", "The_device_shared_with_you_has_been_unshared",
         "Cancel_sharing_time"},
        {"SHARED_CANCEL", "tvm_cancel_share", "tvm_ignored", "The_device_you_shared_has_been_removed_by_user",
         "Remove_time"},
        {"SHARED", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(ShareStatus::personsLabelKey(c.status), c.persons);
        EXPECT_EQ(ShareStatus::myShareLabelKey(c.status), c.mine);
        EXPECT_EQ(ShareStatus::messageTitleKey(c.status), c.title);
        EXPECT_EQ(ShareStatus::messageTimeKey(c.status), c.time);
        // The persons column is filled for exactly the six known states, so it also serves as the
        // expected answer here.
        EXPECT_EQ(ShareStatus::isKnown(c.status), std::string(c.persons) != "");
        // Empty entries are skipped, since they stand for no text; every other key must have a
        // translation.
        for (const char* key : {c.persons, c.mine, c.title, c.time})
            if (*key) EXPECT_NE(NSLocalizedString(key, ""), key) << key << " has a text";
    }
    EXPECT_EQ(ShareStatus::all().size(), 6u);
}

TEST(ShareStatus, OnlyTheAnswersAndEndingsLeaveTheApplication) {
    // Of the six states INIT and AUTO_CANCEL are not sent by the application, which leaves ACCEPT,
    // IGNORE, SHARE_CANCEL and SHARED_CANCEL.
    for (const auto status : ShareStatus::all())
        EXPECT_EQ(ShareStatus::isSentByApp(status), status != "INIT" && status != "AUTO_CANCEL") << status;
    // An unknown state is refused too, so it is not enough to rule out the two states above.
    EXPECT_FALSE(ShareStatus::isSentByApp("SHARED"));
}

TEST(ShareStatus, MovesBelongToTheirSide) {
    using Side = ShareStatus::Side;
    struct Case {
        const char *from, *to;
        Side side;
        bool allowed;
    };
    // An empty from stands for a share that does not exist yet, and INIT can then be set by the
    // service but not by the owner. The same move is listed for different sides where the side
    // decides: ACCEPT to SHARE_CANCEL is the owner's and ACCEPT to SHARED_CANCEL the receiver's.
    // After IGNORE, AUTO_CANCEL or SHARE_CANCEL the receiver may still move to SHARED_CANCEL, but
    // from INIT that move is refused.
    const Case cases[] = {
        {"", "INIT", Side::Service, true},
        {"", "INIT", Side::Owner, false},
        {"INIT", "ACCEPT", Side::Receiver, true},
        {"INIT", "ACCEPT", Side::Owner, false},
        {"INIT", "IGNORE", Side::Receiver, true},
        {"INIT", "AUTO_CANCEL", Side::Service, true},
        {"INIT", "AUTO_CANCEL", Side::Receiver, false},
        {"INIT", "SHARE_CANCEL", Side::Owner, true},
        {"ACCEPT", "SHARE_CANCEL", Side::Owner, true},
        {"ACCEPT", "SHARE_CANCEL", Side::Receiver, false},
        {"ACCEPT", "SHARED_CANCEL", Side::Receiver, true},
        {"ACCEPT", "SHARED_CANCEL", Side::Owner, false},
        {"IGNORE", "SHARED_CANCEL", Side::Receiver, true},
        {"AUTO_CANCEL", "SHARED_CANCEL", Side::Receiver, true},
        {"SHARE_CANCEL", "SHARED_CANCEL", Side::Receiver, true},
        {"INIT", "SHARED_CANCEL", Side::Receiver, false},
        {"IGNORE", "ACCEPT", Side::Receiver, false},
        {"SHARED_CANCEL", "ACCEPT", Side::Receiver, false},
        {"IGNORE", "SHARE_CANCEL", Side::Owner, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShareStatus::canTransition(c.from, c.to, c.side), c.allowed) << c.from << " -> " << c.to;
}

TEST(ShareStatus, WhichRowsOpenOrRemove) {
    for (const auto status : ShareStatus::all()) {
        // Only a share that is waiting or accepted opens for editing; the four states that end it
        // do not.
        EXPECT_EQ(ShareStatus::opensEditMode(status), status == "INIT" || status == "ACCEPT") << status;
        // The receiver may remove a share in any known state but INIT, which agrees with the
        // refused move from INIT to SHARED_CANCEL in the table above.
        EXPECT_EQ(ShareStatus::receiverMayRemove(status), status != "INIT") << status;
    }
    // A state outside the six gives no right to remove, although it is not INIT either.
    EXPECT_FALSE(ShareStatus::receiverMayRemove("SHARED"));
}
