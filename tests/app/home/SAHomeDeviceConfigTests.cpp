/*
 * Pins down the menu tables and the ability dictionary that SAHomeDeviceConfig builds: which
 * entries come, in which order, with which pictures and texts. Entries are compared by their key
 * strings, and most texts with a fresh NSLocalizedString lookup, so those checks follow the
 * current language. The last test hands the tables on to SAHomeDeviceSetVC and looks at the
 * buttons made from them. The preferred language is shared by the whole process, so the tests that
 * change it do so through a scoped guard.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSLocale.h"
#include "UIKit/UIImage.h"
#include "home/SAHomeDeviceConfig.h"
#include "home/SAHomeDeviceSetVC.h"

namespace {

// A missing key and an empty text both come back as an empty string, so the result alone does not
// tell them apart.
std::string field(const NSDictionary& item, const char* name) {
    auto found = item.find(name);
    return found == item.end() ? std::string() : found->second.stringValue();
}

// Keeps the table's order and gives one string per entry. An entry without a key shows up as an
// empty string instead of shortening the list, so a comparison with the expected keys still fails
// on it.
std::vector<std::string> keys(const SAHomeDeviceConfig::Table& table) {
    std::vector<std::string> list;
    for (const auto& item : table) list.push_back(field(item, "key"));
    return list;
}

// Sets one preferred language for a scope. The destructor sets an empty list and does not bring
// back an earlier choice, so an inner guard would also end the effect of an outer one.
struct LanguageGuard {
    explicit LanguageGuard(std::string language) { NSLocale::setPreferredLanguages({std::move(language)}); }
    ~LanguageGuard() { NSLocale::setPreferredLanguages({}); }
};

using Keys = std::vector<std::string>;

TEST(SAHomeDeviceConfig, OwnDeviceTableKeepsItsPositions) {
    // The more-sheet trims this table by position, so the order is part of the contract.
    auto table = SAHomeDeviceConfig::getDeviceDefaultConfig();
    EXPECT_EQ(keys(table), (Keys{"LinkSet", "CloudStorage", "DeviceShare", "PlayBack", "DeviceSet", "AlarmMessage",
                                 "PrivatePattern"}));
    const char* titles[] = {"device_connect_settings", "cloud_title", "tvm_device_share", "device_record_back",
                            "device_set_name", "tvm_alarm_message", "device_private_mode"};
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].size(), 4u);
        EXPECT_EQ(field(table[i], "title"), NSLocalizedString(titles[i], ""));
        // NSLocalizedString gives back the key when no text exists, so the comparison above would
        // also succeed without a translation. This one demands a real text.
        EXPECT_NE(field(table[i], "title"), titles[i]) << "a text, not its key";
        // Only the privacy switch has a second picture.
        if (i == 6) {
            EXPECT_EQ(field(table[i], "image"), "home_switch_off");
            EXPECT_EQ(field(table[i], "selectImage"), "home_switch_on");
        } else {
            EXPECT_EQ(field(table[i], "image"), field(table[i], "selectImage"));
        }
    }
}

TEST(SAHomeDeviceConfig, RecorderTableByType) {
    const Keys own{"LinkSet", "NVRPreview", "NVRShare", "DeviceSet"};
    const Keys shared{"NVRPreview", "ShareDetail"};
    // Type 2 alone selects the shared table. The other values tried, among them 0 and the negative
    // -1, fall back to the owner's table.
    const std::pair<long long, Keys> cases[] = {{0, own}, {1, own}, {3, own}, {-1, own}, {2, shared}};
    for (const auto& [type, expected] : cases) {
        auto table = SAHomeDeviceConfig::getNVRConfigWithType(type);
        EXPECT_EQ(keys(table), expected) << type;
        for (const auto& item : table) EXPECT_EQ(field(item, "image"), field(item, "selectImage")) << type;
    }
}

TEST(SAHomeDeviceConfig, SharedTableFollowsThePermission) {
    struct Case {
        const char* name;
        NSDictionary permission;
        bool isBelongNvr;
        Keys expected;
    };
    // Either recording right gives a single PlayBack, and alarmMsg adds AlarmMessage at the end; a
    // key that is present but false counts as absent. A channel of an NVR loses ShareDetail: with
    // cloudRecord and alarmMsg true the list is PlayBack, DeviceDetail, AlarmMessage. The string
    // "true" and the number 1 count as true, while an array or a null value counts as false.
    const Case cases[] = {
        {"empty, stand-alone", {}, false, {"ShareDetail", "DeviceDetail"}},
        {"empty, channel of an NVR", {}, true, {"DeviceDetail"}},
        {"cloud recording", {{"cloudRecord", true}}, false, {"ShareDetail", "PlayBack", "DeviceDetail"}},
        {"local recording only", {{"cloudRecord", false}, {"localRecord", true}}, false,
         {"ShareDetail", "PlayBack", "DeviceDetail"}},
        {"both recordings give one playback", {{"cloudRecord", 1}, {"localRecord", 1}}, true,
         {"PlayBack", "DeviceDetail"}},
        {"alarm messages present but false", {{"alarmMsg", false}}, false, {"ShareDetail", "DeviceDetail"}},
        {"everything", {{"cloudRecord", true}, {"localRecord", true}, {"alarmMsg", "true"}}, false,
         {"ShareDetail", "PlayBack", "DeviceDetail", "AlarmMessage"}},
        {"everything, channel of an NVR", {{"cloudRecord", true}, {"alarmMsg", true}}, true,
         {"PlayBack", "DeviceDetail", "AlarmMessage"}},
        {"values that are not truth values", {{"cloudRecord", PlistValue::array()}, {"alarmMsg", PlistValue()}}, false,
         {"ShareDetail", "DeviceDetail"}},
    };
    for (const auto& c : cases) {
        auto table = SAHomeDeviceConfig::getSharedDeviceConfigWithString(c.permission, c.isBelongNvr);
        EXPECT_EQ(keys(table), c.expected) << c.name;
        for (const auto& item : table) EXPECT_EQ(field(item, "image"), field(item, "selectImage")) << c.name;
    }
}

TEST(SAHomeDeviceConfig, EveryCallGivesAnIndependentTable) {
    auto first = SAHomeDeviceConfig::getDeviceDefaultConfig();
    auto second = SAHomeDeviceConfig::getDeviceDefaultConfig();
    // Removes the last entry and rewrites the first title in one copy. The other copy and a third,
    // later call must still show seven entries, which would fail if the calls shared one mutable
    // table.
    first.erase(first.begin() + 6);
    first[0]["title"] = "changed";
    EXPECT_EQ(second.size(), 7u);
    EXPECT_EQ(field(second[0], "title"), NSLocalizedString("device_connect_settings", ""));
    EXPECT_EQ(SAHomeDeviceConfig::getDeviceDefaultConfig().size(), 7u);
}

TEST(SAHomeDeviceConfig, AbilityVocabulary) {
    auto abilities = SAHomeDeviceConfig::getDeviceAbility();
    const auto& names = SAHomeDeviceConfig::abilityNames();
    // Fatal, because the fixed positions read below need a list of this length.
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(abilities.size(), 17u);
    EXPECT_EQ(names.front(), "ptz");
    EXPECT_EQ(names[15], "mediaencryption");
    EXPECT_EQ(names.back(), "coveralarm") << "a camera's cover alarm has its place in the functions grid";
    // These abilities take their text from the key given here. For physicalcover the key equals
    // the ability's name, so a missing translation would pass this comparison; the check in the
    // next loop that text and name differ catches it.
    const std::pair<const char*, const char*> ownKeyed[] = {
        {"physicalcover", "physicalcover"}, {"alarmsound", "device_alarm_sound"},
        {"peopledetect", "device_body_check"}, {"motiondetect", "device_deploy_move"},
        {"mediaencryption", "device_media_encrypt"}, {"coveralarm", "device_video_cover"}};
    for (const auto& [name, key] : ownKeyed) {
        const auto& entry = abilities.at(name).dictionaryValue();
        EXPECT_EQ(field(entry, "name"), NSLocalizedString(key, "")) << name;
    }
    // The picture name is derived from the ability's name: "ptz" needs an image called
    // "ptz_image".
    for (const auto& name : names) {
        const auto& entry = abilities.at(name).dictionaryValue();
        EXPECT_EQ(entry.size(), 2u) << name;
        EXPECT_EQ(field(entry, "image"), name + "_image");
        auto picture = UIImage::imageNamed(field(entry, "image"));
        // Fatal, since the size check dereferences the picture.
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->size(), CGSizeMake(54, 54)) << name << ": drawn at the size the functions grid shows";
        EXPECT_NE(field(entry, "name"), name) << "a display text for " << name;
    }
    EXPECT_EQ(abilities.count("unknownability"), 0u);
}

TEST(SAHomeDeviceConfig, EveryMenuPictureAndTextIsThere) {
    SAHomeDeviceConfig::Table all = SAHomeDeviceConfig::getDeviceDefaultConfig();
    // One type for each of the two recorder tables; the remaining types would repeat the owner's
    // entries.
    for (long long type : {1, 2}) {
        auto more = SAHomeDeviceConfig::getNVRConfigWithType(type);
        all.insert(all.end(), more.begin(), more.end());
    }
    // These rights bring out all four shared entries. Together with 7 own, 4 recorder and 2 shared
    // recorder entries, 17 are checked.
    auto shared = SAHomeDeviceConfig::getSharedDeviceConfigWithString(
        {{"cloudRecord", true}, {"alarmMsg", true}}, false);
    all.insert(all.end(), shared.begin(), shared.end());
    for (const auto& item : all) {
        EXPECT_TRUE(UIImage::imageNamed(field(item, "image"))) << field(item, "image");
        EXPECT_TRUE(UIImage::imageNamed(field(item, "selectImage"))) << field(item, "selectImage");
        EXPECT_FALSE(field(item, "title").empty()) << field(item, "key");
    }
}

TEST(SAHomeDeviceConfig, TextsAreLookedUpAtEachCall) {
    std::string english, chinese;
    {
        // The guard ends with its block, so the Chinese lookup starts from a reset language.
        // Position 3 is PlayBack in both blocks; a table cached at the first call would give the
        // English title twice.
        LanguageGuard language("en");
        english = field(SAHomeDeviceConfig::getDeviceDefaultConfig()[3], "title");
    }
    {
        LanguageGuard language("zh-Hans");
        chinese = field(SAHomeDeviceConfig::getDeviceDefaultConfig()[3], "title");
        EXPECT_EQ(field(SAHomeDeviceConfig::getDeviceAbility().at("ptz").dictionaryValue(), "name"), "云台");
    }
    EXPECT_EQ(english, "Playback");
    EXPECT_EQ(chinese, "录像回放");
}

// The pop-up places the cloud tag and the alarm dot by title, so the menus' own titles must match the
// texts it compares with, in every language.
TEST(SAHomeDeviceConfig, PopUpFindsTheCloudAndAlarmItemsOfTheMenus) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        LanguageGuard guard(language);
        auto model = NSNew<SADeviceBaseModel>();
        model->unreadCount = 2;
        model->cloudStorageStatus = "OPEN";

        auto own = NSNew<SAHomeDeviceSetVC>();
        own->setSets(SAHomeDeviceConfig::getDeviceDefaultConfig());
        own->setModel(model);
        // Asking for the view makes the controller load it, so the sets and the model are given
        // first.
        own->view();
        ASSERT_EQ(own->buttons().size(), 7u);
        ASSERT_TRUE(own->cloudTag());
        EXPECT_TRUE(own->cloudTag()->isSelected());
        // The tag starts at the middle of the CloudStorage button, position 1. A button at x 100
        // with width 80 puts it at 140.
        EXPECT_DOUBLE_EQ(own->cloudTag()->frame().origin.x,
                         own->buttons()[1]->frame().origin.x + own->buttons()[1]->frame().size.width * 0.5);
        EXPECT_FALSE(own->buttons()[5]->badgeView()->isHidden());
        EXPECT_EQ(own->privateBtn(), own->buttons()[6]);

        auto shared = NSNew<SAHomeDeviceSetVC>();
        // With alarmMsg alone the table is ShareDetail, DeviceDetail, AlarmMessage, so the dot
        // belongs to position 2. There is no cloud or privacy entry, hence neither a cloud tag nor
        // a private button, although the model reports open cloud storage.
        shared->setSets(SAHomeDeviceConfig::getSharedDeviceConfigWithString({{"alarmMsg", true}}, false));
        shared->setModel(model);
        shared->view();
        ASSERT_EQ(shared->buttons().size(), 3u);
        EXPECT_FALSE(shared->buttons()[2]->badgeView()->isHidden());
        EXPECT_FALSE(shared->cloudTag());
        EXPECT_FALSE(shared->privateBtn());
    }
}

}  // namespace
