// The settings row model: which fields a copy takes and which start empty, the dictionaries shared by
// reference (so an opened page's writes reach the opener), rows read from JSON lists by the mapper, the
// tables' rules read from a section's first row and a row's height, the fixed page tables, and the picture
// orientation record.
#include <gtest/gtest.h>

#include <functional>

#include "Foundation/NSBundle.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UILabel.h"
#include "app/home/ScenePagesTestSupport.h"
#include "home/SASceneModel.h"
#include "settings/general/SADeviceAbilityVC.h"
#include "settings/general/SADeviceSetModel.h"
#include "settings/general/SADeviceSetTable.h"
#include "settings/general/SADeviceUpgradeVC.h"
#include "settings/general/SAEditDeviceNameVC.h"

namespace {

using Row = SADeviceSetModel;

TEST(SADeviceSetRowModelTest, ACopyTakesTheListedFieldsAndLeavesTheRestEmpty) {
    // Made outside the table, so that the field's setter has one object to hand over and the copy
    // is compared with it by identity.
    auto scene = NSNew<SASceneModel>();
    // Each setter uses a value other than the default. With the default, the copy would match its
    // source whether the field was copied or not.
    const struct Field {
        const char* name;
        std::function<void(Row&)> set;
        std::function<bool(const Row& source, const Row& copy)> same;  // the copy holds the source's value
        std::function<bool(const Row& copy)> empty;                     // the copy holds the field's empty value
        // False for five of the fields: font, hideDict, index, sceneModel and isShowEdit. These
        // must come out of a copy at their defaults, and the default of cellH is 48, not 0. For
        // the dictionaries "same" compares the pointers, so it asks for the same object and not
        // for equal entries.
        bool taken;
    } fields[] = {
        {"contentKey", [](Row& r) { r.contentKey = "deviceName,deviceSn"; }, [](const Row& s, const Row& c) { return s.contentKey == c.contentKey; }, [](const Row& c) { return c.contentKey.empty(); }, true},
        {"headerHeight", [](Row& r) { r.headerHeight = 12.5; }, [](const Row& s, const Row& c) { return s.headerHeight == c.headerHeight; }, [](const Row& c) { return c.headerHeight == 0; }, true},
        {"headerName", [](Row& r) { r.headerName = "device_set_name"; }, [](const Row& s, const Row& c) { return s.headerName == c.headerName; }, [](const Row& c) { return c.headerName.empty(); }, true},
        {"title", [](Row& r) { r.title = "device_function"; }, [](const Row& s, const Row& c) { return s.title == c.title; }, [](const Row& c) { return c.title.empty(); }, true},
        {"subTitle", [](Row& r) { r.subTitle = "device_set_update"; }, [](const Row& s, const Row& c) { return s.subTitle == c.subTitle; }, [](const Row& c) { return c.subTitle.empty(); }, true},
        {"isShowSubTitle", [](Row& r) { r.isShowSubTitle = true; }, [](const Row& s, const Row& c) { return s.isShowSubTitle == c.isShowSubTitle; }, [](const Row& c) { return !c.isShowSubTitle; }, true},
        {"tips", [](Row& r) { r.tips = "tips_key"; }, [](const Row& s, const Row& c) { return s.tips == c.tips; }, [](const Row& c) { return c.tips.empty(); }, true},
        {"isShowTips", [](Row& r) { r.isShowTips = true; }, [](const Row& s, const Row& c) { return s.isShowTips == c.isShowTips; }, [](const Row& c) { return !c.isShowTips; }, true},
        {"rightTitle", [](Row& r) { r.rightTitle = "firmware"; }, [](const Row& s, const Row& c) { return s.rightTitle == c.rightTitle; }, [](const Row& c) { return c.rightTitle.empty(); }, true},
        {"isShowRightTitle", [](Row& r) { r.isShowRightTitle = true; }, [](const Row& s, const Row& c) { return s.isShowRightTitle == c.isShowRightTitle; }, [](const Row& c) { return !c.isShowRightTitle; }, true},
        {"rightIcon", [](Row& r) { r.rightIcon = "arrow_right"; }, [](const Row& s, const Row& c) { return s.rightIcon == c.rightIcon; }, [](const Row& c) { return c.rightIcon.empty(); }, true},
        {"isShowRightIcon", [](Row& r) { r.isShowRightIcon = true; }, [](const Row& s, const Row& c) { return s.isShowRightIcon == c.isShowRightIcon; }, [](const Row& c) { return !c.isShowRightIcon; }, true},
        {"isHiddenLine", [](Row& r) { r.isHiddenLine = true; }, [](const Row& s, const Row& c) { return s.isHiddenLine == c.isHiddenLine; }, [](const Row& c) { return !c.isHiddenLine; }, true},
        {"content", [](Row& r) { r.content = "some content"; }, [](const Row& s, const Row& c) { return s.content == c.content; }, [](const Row& c) { return c.content.empty(); }, true},
        {"cellH", [](Row& r) { r.cellH = 90; }, [](const Row& s, const Row& c) { return s.cellH == c.cellH; }, [](const Row& c) { return c.cellH == 48; }, true},
        {"cell", [](Row& r) { r.cell = "SADeviceSetNameCell"; }, [](const Row& s, const Row& c) { return s.cell == c.cell; }, [](const Row& c) { return c.cell.empty(); }, true},
        {"vc", [](Row& r) { r.vc = "SADeviceAbilityVC"; }, [](const Row& s, const Row& c) { return s.vc == c.vc; }, [](const Row& c) { return c.vc.empty(); }, true},
        {"isShowSwitch", [](Row& r) { r.isShowSwitch = true; }, [](const Row& s, const Row& c) { return s.isShowSwitch == c.isShowSwitch; }, [](const Row& c) { return !c.isShowSwitch; }, true},
        {"switchType", [](Row& r) { r.switchType = true; }, [](const Row& s, const Row& c) { return s.switchType == c.switchType; }, [](const Row& c) { return !c.switchType; }, true},
        {"font", [](Row& r) { r.font = 15; }, [](const Row& s, const Row& c) { return s.font == c.font; }, [](const Row& c) { return c.font == 0; }, false},
        {"dict", [](Row& r) { r.setDict({{"deviceSn", "SN1"}}); }, [](const Row& s, const Row& c) { return s.dict == c.dict; }, [](const Row& c) { return c.dict && c.dict->empty(); }, true},
        {"mdetectDict", [](Row& r) { r.mdetectDict = std::make_shared<NSDictionary>(NSDictionary{{"nSen", 3LL}}); }, [](const Row& s, const Row& c) { return s.mdetectDict == c.mdetectDict; }, [](const Row& c) { return c.mdetectDict && c.mdetectDict->empty(); }, true},
        {"traceDict", [](Row& r) { r.traceDict = std::make_shared<NSDictionary>(NSDictionary{{"autoEnable", true}}); }, [](const Row& s, const Row& c) { return s.traceDict == c.traceDict; }, [](const Row& c) { return c.traceDict && c.traceDict->empty(); }, true},
        {"perimeterDict", [](Row& r) { r.perimeterDict = std::make_shared<NSDictionary>(NSDictionary{{"WhiteLight", true}}); }, [](const Row& s, const Row& c) { return s.perimeterDict == c.perimeterDict; }, [](const Row& c) { return c.perimeterDict && c.perimeterDict->empty(); }, true},
        {"soundDict", [](Row& r) { r.soundDict = std::make_shared<NSDictionary>(NSDictionary{{"aoGain", 60LL}}); }, [](const Row& s, const Row& c) { return s.soundDict == c.soundDict; }, [](const Row& c) { return c.soundDict && c.soundDict->empty(); }, true},
        {"hideDict", [](Row& r) { r.hideDict = std::make_shared<NSDictionary>(NSDictionary{{"bEnable", true}}); }, [](const Row& s, const Row& c) { return s.hideDict == c.hideDict; }, [](const Row& c) { return c.hideDict && c.hideDict->empty(); }, false},
        {"deployTimeType", [](Row& r) { r.deployTimeType = 2; }, [](const Row& s, const Row& c) { return s.deployTimeType == c.deployTimeType; }, [](const Row& c) { return c.deployTimeType == 0; }, true},
        {"index", [](Row& r) { r.index = 3; }, [](const Row& s, const Row& c) { return s.index == c.index; }, [](const Row& c) { return c.index == 0; }, false},
        {"sceneModel", [scene](Row& r) { r.sceneModel = scene; }, [](const Row& s, const Row& c) { return s.sceneModel == c.sceneModel; }, [](const Row& c) { return !c.sceneModel; }, false},
        {"isShowEdit", [](Row& r) { r.isShowEdit = true; }, [](const Row& s, const Row& c) { return s.isShowEdit == c.isShowEdit; }, [](const Row& c) { return !c.isShowEdit; }, false},
    };
    // Counts the entries of this table, not the fields of the model. A field added to the model
    // has to be added here by hand, with its place in the copy decided.
    ASSERT_EQ(std::size(fields), 30u);
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        // A new source for each field with only that one set, so a failure points to a single
        // field.
        auto source = NSNew<SADeviceSetModel>();
        field.set(*source);
        auto copy = source->copy();
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, source);
        if (field.taken) {
            // Checks that the value arrived; for a dictionary this means that both rows now point
            // to one object.
            EXPECT_TRUE(field.same(*source, *copy));
        } else {
            EXPECT_TRUE(field.empty(*copy));
            // Not a repeat of the line above: it also proves that the setter changed the source,
            // without which the empty copy would say nothing.
            EXPECT_FALSE(field.same(*source, *copy));
        }
    }
}

// Sharing holds for dictionaries nobody has filled yet: mdetectDict is still the empty one the
// source was made with, and a write through the copy reaches it all the same.
TEST(SADeviceSetRowModelTest, ACopysDictionariesAreTheSameObjectsSoWritesReachBoth) {
    auto source = NSNew<SADeviceSetModel>();
    source->setDict({{"deviceName", "Garden"}});
    auto copy = source->copy();
    (*copy->dict)["deviceName"] = PlistValue("Front garden");
    (*copy->mdetectDict)["nSen"] = PlistValue(4LL);
    EXPECT_EQ(source->fact("deviceName").stringValue(), "Front garden");
    EXPECT_EQ((*source->mdetectDict)["nSen"].integerValue(), 4);
    // The cover alarm's dictionary is the copy's own.
    (*copy->hideDict)["bEnable"] = PlistValue(true);
    // A copy gets a new empty hideDict, so what is written there stays with the copy.
    EXPECT_TRUE(source->hideDict->empty());
}

// The opener hands its own dictionary to every row of the page it opens; the page writes the new name into it.
TEST(SADeviceSetRowModelTest, TheOpenerReadsWhatTheOpenedPagesRowsWrite) {
    auto opener = NSNew<SADeviceSetModel>();
    opener->setDict({{"deviceName", "Garden"}, {"deviceSn", "SN1"}});
    auto rows = SADeviceSetTable::readTable("DeviceDetail");
    // The rows are reached by position below, so the table's shape is asserted first.
    ASSERT_EQ(rows.size(), 3u);
    // Replaces the dictionary pointer in each row of each section. Nothing is copied, so entries
    // the opener gets later show in the rows too.
    SADeviceSetTable::shareDict(rows, opener->dict);
    for (const auto& section : rows)
        for (const auto& row : section) EXPECT_EQ(row->dict, opener->dict);
    (*rows[2][1]->dict)["deviceName"] = PlistValue("Back garden");
    // Written through the second row of the third section, read through the opener and through the
    // first row of the first section: one dictionary seen from three places.
    EXPECT_EQ(opener->fact("deviceName").stringValue(), "Back garden");
    EXPECT_EQ(rows[0][0]->fact("deviceName").stringValue(), "Back garden");
}

TEST(SADeviceSetRowModelTest, JSONListsBecomeRowsWithEveryFieldAndTheirKinds) {
    // The kinds are mixed on purpose of the check: numbers come as text ("10", "90", "1"), truth
    // values as "true", "yes", 1 and true, and a text field gets the number 7. The second element
    // is no row at all, and the third holds values its fields cannot take.
    const std::string list = R"([
        {"contentKey": "storage", "headerHeight": "10", "headerName": "device_set_name", "title": "device_storage_set",
         "subTitle": "sub", "isShowSubTitle": "true", "tips": "tip", "isShowTips": 1, "rightTitle": "firmware",
         "isShowRightTitle": true, "rightIcon": "arrow", "isShowRightIcon": "yes", "isHiddenLine": true,
         "content": 7, "cellH": "90", "cell": "SADeviceSetDetailCell", "vc": "SADeviceUpgradeVC", "isShowSwitch": true,
         "switchType": 1, "font": 16, "dict": {"deviceSn": "SN1"}, "mdetectDict": {"nSen": 2}, "traceDict": {"autoEnable": true},
         "perimeterDict": {"WhiteLight": false}, "soundDict": {"aoGain": 50}, "hideDict": {"bEnable": true},
         "deployTimeType": "1", "index": 4, "sceneModel": {"sceneId": "S9", "sceneName": "Home"}, "isShowEdit": true},
        "not a row",
        {"title": "device_function", "dict": "not a dictionary", "cellH": null}
    ])";
    // Three elements go in and two rows come out. The bad one leaves no empty place, so the plain
    // row moves up to index 1.
    const auto rows = mj_objectArrayWithKeyValuesArray<SADeviceSetModel>(PlistValue(list));
    ASSERT_EQ(rows.size(), 2u) << "an element that is no dictionary is left out";
    const auto& r = *rows[0];
    EXPECT_EQ(r.contentKey, "storage");
    EXPECT_DOUBLE_EQ(r.headerHeight, 10);
    EXPECT_EQ(r.headerName, "device_set_name");
    EXPECT_EQ(r.title, "device_storage_set");
    EXPECT_EQ(r.subTitle, "sub");
    EXPECT_TRUE(r.isShowSubTitle);
    EXPECT_EQ(r.tips, "tip");
    EXPECT_TRUE(r.isShowTips);
    EXPECT_EQ(r.rightTitle, "firmware");
    EXPECT_TRUE(r.isShowRightTitle);
    EXPECT_EQ(r.rightIcon, "arrow");
    EXPECT_TRUE(r.isShowRightIcon);
    EXPECT_TRUE(r.isHiddenLine);
    // The number 7 becomes its text, as the field holds text.
    EXPECT_EQ(r.content, "7");
    EXPECT_DOUBLE_EQ(r.cellH, 90);
    EXPECT_EQ(r.cell, "SADeviceSetDetailCell");
    EXPECT_EQ(r.vc, "SADeviceUpgradeVC");
    EXPECT_TRUE(r.isShowSwitch);
    EXPECT_TRUE(r.switchType);
    EXPECT_DOUBLE_EQ(r.font, 16);
    // fact() looks into dict only; the other dictionaries are read through their own pointers.
    EXPECT_EQ(r.fact("deviceSn").stringValue(), "SN1");
    EXPECT_EQ((*r.mdetectDict)["nSen"].integerValue(), 2);
    EXPECT_TRUE((*r.traceDict)["autoEnable"].boolValue());
    EXPECT_FALSE((*r.perimeterDict)["WhiteLight"].boolValue());
    EXPECT_EQ((*r.soundDict)["aoGain"].integerValue(), 50);
    EXPECT_TRUE((*r.hideDict)["bEnable"].boolValue());
    EXPECT_EQ(r.deployTimeType, 1);
    EXPECT_EQ(r.index, 4);
    // The nested dictionary has been turned into a scene model of its own, so it is asserted
    // before its name is read.
    ASSERT_TRUE(r.sceneModel);
    EXPECT_EQ(r.sceneModel->sceneName, "Home");
    EXPECT_TRUE(r.isShowEdit);
    // What a row lacks, or holds in a kind the field cannot take, keeps the default.
    const auto& plain = *rows[1];
    EXPECT_EQ(plain.title, "device_function");
    // The text in place of a dictionary is dropped, and the row keeps its own empty dictionary
    // rather than a null pointer, so code that writes through dict still has an object to write
    // to.
    ASSERT_TRUE(plain.dict);
    EXPECT_TRUE(plain.dict->empty());
    // A JSON null is treated like a missing entry: the height stays 48 and does not drop to 0.
    EXPECT_DOUBLE_EQ(plain.cellH, 48);
    EXPECT_FALSE(plain.sceneModel);
    // Written back under the same names.
    const NSDictionary written = mj_keyValues(r);
    // One key for each mapped field, defaults included. It is the same 30 as in the copy test, so
    // a newly mapped field changes this number.
    EXPECT_EQ(written.size(), 30u);
    // The nested values go back to plain dictionaries, the scene model among them, so they can be
    // read by key again.
    EXPECT_EQ(PlistValue(written)["dict"]["deviceSn"].stringValue(), "SN1");
    EXPECT_EQ(PlistValue(written)["sceneModel"]["sceneId"].stringValue(), "S9");
}

TEST(SADeviceSetRowModelTest, ATableOfSectionsKeepsOnlyListsOfRows) {
    auto rows = SADeviceSetTable::readTable("DeviceDetail");
    ASSERT_EQ(rows.size(), 3u);
    // One row can name several keys, joined by a comma.
    EXPECT_EQ(rows[0][0]->contentKey, "deviceName,deviceSn");
    EXPECT_EQ(rows[0][0]->cell, "SADeviceSetNameCell");
    // An unknown name gives a table without sections and raises no error.
    EXPECT_TRUE(SADeviceSetTable::readTable("NoSuchTable").empty());
}

// A name of its own is needed, because GoogleTest does not allow TEST and TEST_F in the same suite
// and the rest of this suite uses plain TEST.
class SADeviceSetTableRulesTest : public SceneTest::ScenePageTest {};

TEST_F(SADeviceSetTableRulesTest, HeadersComeFromASectionsFirstRowAndHeightsFromEachRow) {
    // Builds a row from just the three fields these rules read.
    auto row = [](double headerHeight, std::string headerName, double cellH) {
        auto r = NSNew<SADeviceSetModel>();
        r->headerHeight = headerHeight;
        r->headerName = std::move(headerName);
        r->cellH = cellH;
        return r;
    };
    // The first section's second row has a header height of 99 and a name, which must both be
    // passed over. The second section has neither height nor name, and the third has no rows.
    const SADeviceSetTable::Sections sections = {
        {row(20, "device_set_name", 90), row(99, "ignored", 60)},
        {row(0, "", 48)},
        {},
    };
    EXPECT_EQ(SADeviceSetTable::rowCount(sections, 0), 2);
    EXPECT_EQ(SADeviceSetTable::rowCount(sections, 2), 0);
    // There are three sections, so 3 is one past the end. It and -1 give 0, the same as an empty
    // section, instead of reading outside the list.
    EXPECT_EQ(SADeviceSetTable::rowCount(sections, 3), 0);
    EXPECT_EQ(SADeviceSetTable::rowCount(sections, -1), 0);
    EXPECT_DOUBLE_EQ(SADeviceSetTable::headerHeight(sections, 0), 20) << "only the first row counts";
    // Both a height of 0 and a section without rows come out as 0.01, so the rule never passes a
    // plain 0 on for these sections.
    EXPECT_DOUBLE_EQ(SADeviceSetTable::headerHeight(sections, 1), 0.01);
    EXPECT_DOUBLE_EQ(SADeviceSetTable::headerHeight(sections, 2), 0.01);
    EXPECT_DOUBLE_EQ(SADeviceSetTable::rowHeight(sections, NSIndexPath::indexPathForRow(0, 0)), 90);
    EXPECT_DOUBLE_EQ(SADeviceSetTable::rowHeight(sections, NSIndexPath::indexPathForRow(1, 0)), 60);
    // The first section has rows 0 and 1 only. A row that does not exist gets 48, the height a new
    // row model starts with.
    EXPECT_DOUBLE_EQ(SADeviceSetTable::rowHeight(sections, NSIndexPath::indexPathForRow(5, 0)), 48);

    // Takes the texts of the labels only; a child view of another kind is skipped.
    const auto labelsOf = [](const UIView::Ptr& view) {
        std::vector<std::string> texts;
        for (const auto& child : view->subviews())
            if (auto label = std::dynamic_pointer_cast<UILabel>(child)) texts.push_back(label->text());
        return texts;
    };
    // The last argument decides whether the name is looked up as a key for localized text (true)
    // or shown as it stands (false).
    auto named = SADeviceSetTable::sectionHeader(sections, 0, true);
    EXPECT_DOUBLE_EQ(named->frame().size.height, 20);
    EXPECT_EQ(labelsOf(named), std::vector<std::string>{NSLocalizedString("device_set_name", "")});
    // Guards the two checks around it: if the key had no text of its own, the lookup would give
    // back the key and both ways of making a header would look alike.
    EXPECT_NE(NSLocalizedString("device_set_name", ""), "device_set_name");
    EXPECT_EQ(labelsOf(SADeviceSetTable::sectionHeader(sections, 0, false)), std::vector<std::string>{"device_set_name"});
    EXPECT_TRUE(labelsOf(SADeviceSetTable::sectionHeader(sections, 1, true)).empty()) << "an empty name has no label";
}

TEST(SADeviceSetRowModelTest, ARowsPageComesOnlyFromTheFixedTable) {
    // The page names its own fixed set of makers, and a row's vc is only looked up in it; no class
    // is made from the bare text.
    const auto& makers = SAEditDeviceNameVC::pageMakers();
    EXPECT_TRUE(std::dynamic_pointer_cast<SADeviceAbilityVC>(SADeviceSetTable::makePage(makers, "SADeviceAbilityVC")));
    EXPECT_TRUE(std::dynamic_pointer_cast<SADeviceUpgradeVC>(SADeviceSetTable::makePage(makers, "SADeviceUpgradeVC")));
    // Kept in a variable, so the first page is still alive when the second is made and the two
    // cannot share an address.
    auto first = SADeviceSetTable::makePage(makers, "SADeviceAbilityVC");
    EXPECT_NE(first, SADeviceSetTable::makePage(makers, "SADeviceAbilityVC")) << "a new page each time";
    // Names must match exactly. An empty name, a trailing space and lower case all give null, and
    // so do names of real classes that this set does not list, even the class that owns it.
    for (const char* name : {"", "SAEditDeviceNameVC", "UIViewController", "SADeviceAbilityVC ", "sadeviceabilityvc"})
        EXPECT_FALSE(SADeviceSetTable::makePage(makers, name)) << name;
}

TEST(SADeviceSetRowModelTest, ThePictureOrientationIsReadFromTheReplysData) {
    // The whole reply is one text, as it would arrive, so the parsing and the mapping are tested
    // in one go.
    const PlistValue reply = PlistValue(std::string(R"({"code": 1000, "data": {"overTurn": 1, "rotation": false}})"));
    const PlistValue parsed = MJExtensionDetail::keyValuesFromJSON(reply);
    // Only the part under "data" is mapped; the code beside it is no field of the record. The
    // number 1 is read as true here.
    auto model = mj_objectWithKeyValues<SADeviceOverTurnModel>(parsed["data"]);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->overTurn);
    EXPECT_FALSE(model->rotation);
    const NSDictionary written = mj_keyValues(*model);
    EXPECT_TRUE(PlistValue(written)["overTurn"].boolValue());
    EXPECT_FALSE(PlistValue(written)["rotation"].boolValue());
    // A dictionary without entries still gives a record with both values false, so null is not the
    // sign for a reply without data.
    auto empty = mj_objectWithKeyValues<SADeviceOverTurnModel>(PlistValue(NSDictionary{}));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->overTurn);
    EXPECT_FALSE(empty->rotation);
}

}  // namespace
