// The simulated second-generation devices' storage and recording commands, each read through the application's
// relay client: every member the SD card page reads, by name and type; the card scripts (no medium, no card,
// full, unformatted); a format's course as the page polls it; "record_get" and "record_set" per named channel of
// a recorder, with the values a device refuses.
#include "SecondSettingsTestSupport.h"

#include "settings/second/SASecondReply.h"
#include "settings/storage/SASecondRecordModel.h"
#include "settings/storage/SASecondSDInfoModel.h"

namespace {

using namespace SecondTest;

// Each test sends a named command with askMethod, looks into the property-list value that comes
// back, and often hands the same kind of answer to the page's model, so that the answer's layout
// and its reader are checked against each other. The helpers ask the device anew on every call, so
// they show its state at that moment, after whatever card script or setting was last put in place.
class SecondStorageRecordCommandsTest : public SecondSettingsTest {
protected:
    // The payload sits under "result", beside the "error" object that holds the errorcode.
    PlistValue result(const PlistValue& answer) const { return answer["result"]; }
    static bool isNumber(const PlistValue& value) { return value.isInteger() || value.isReal(); }
    // The index is written size_t(0) because a bare 0 is also a null pointer constant and could
    // match the lookup by string key.
    PlistValue firstDisk() { return result(askMethod("storage_get_info"))["disk"][size_t(0)]; }
    // Takes the disk's number and name from the device's own answer, so the request matches
    // whatever disk it lists. The name is read as "devName" but sent as "diskName". It needs at
    // least one listed disk, so it does not suit the "absent" script.
    NSDictionary formatParam() {
        const PlistValue disk = firstDisk();
        return {{"diskNum", disk["diskNum"]}, {"diskName", disk["devName"]}, {"channelid", PlistValue(0LL)}};
    }
    // The script is stored under index -1 instead of a channel number, unlike the record setting
    // that a later test stores under channel 0.
    void cardScript(const std::string& card) { cloud().setDeviceSetting(camera, -1, "storageCardScript", PlistValue(card)); }
};

TEST_F(SecondStorageRecordCommandsTest, TheStorageAnswerHoldsWhatThePageReads) {
    const PlistValue answer = askMethod("storage_get_info");
    EXPECT_EQ(SASecondReply::errorcode(answer), 0);
    const PlistValue disks = result(answer)["disk"];
    ASSERT_TRUE(disks.isArray());
    ASSERT_EQ(disks.count(), 1u);
    const PlistValue& disk = disks[size_t(0)];
    EXPECT_TRUE(disk["diskNum"].isInteger());
    for (const char* name : {"devName", "status"}) EXPECT_TRUE(disk[name].isString()) << name;
    for (const char* name : {"sizeMB", "usedMB"}) EXPECT_TRUE(isNumber(disk[name])) << name;
    EXPECT_EQ(disk["status"].stringValue(), "normal");
    // The page's model reads the same answer.
    auto model = SASecondSDInfoModel::modelWithAnswer(answer);
    ASSERT_TRUE(model && model->info());
    EXPECT_EQ(model->info()->devName, "SD");
    EXPECT_EQ(model->info()->diskNum, 0);
    // The model holds the size as text, so the number is compared through its description, whether
    // it came as an integer or a real.
    EXPECT_EQ(model->info()->sizeMB, disk["sizeMB"].description());
    EXPECT_TRUE(model->hasSDK());
    EXPECT_EQ(model->method, "storage_get_info");
    ASSERT_TRUE(model->error);
    // The model's own code is the text "1000", although the answer it was made from carries the
    // integer errorcode 0.
    EXPECT_EQ(model->error->errorcode(), "1000");
}

TEST_F(SecondStorageRecordCommandsTest, TheCardScripts) {
    // Two rows lack a card in different ways: "absent" lists no disk at all, while "none" lists
    // one disk whose status says so. The two flags choose which usedMB check applies to the row.
    const struct {
        const char* card;
        size_t disks;
        const char* status;
        bool full, empty;
    } cases[] = {{"absent", 0, "", false, false}, {"none", 1, "none", false, true},
                 {"full", 1, "full", true, false}, {"unformated", 1, "unformated", false, true}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.card);
        // A script stays in force until the next one is set, so both requests of this pass see the
        // same card.
        cardScript(item.card);
        const PlistValue disks = result(askMethod("storage_get_info"))["disk"];
        ASSERT_TRUE(disks.isArray());
        ASSERT_EQ(disks.count(), item.disks);
        auto model = SASecondSDInfoModel::modelWithAnswer(askMethod("storage_get_info"));
        ASSERT_TRUE(model);
        // With an empty disk list the model is still made but has no info. The pass ends here
        // because there is no first element to look at below.
        if (item.disks == 0) {
            EXPECT_FALSE(model->info());
            EXPECT_FALSE(model->hasSDK());
            continue;
        }
        const PlistValue& disk = disks[size_t(0)];
        EXPECT_EQ(disk["status"].stringValue(), item.status);
        if (item.full) EXPECT_EQ(disk["usedMB"].doubleValue(), disk["sizeMB"].doubleValue());
        if (item.empty) EXPECT_EQ(disk["usedMB"].doubleValue(), 0);
        // An unformatted or full card still counts as a card; among the listed disks only the
        // status "none" turns hasSDK off.
        EXPECT_EQ(model->hasSDK(), std::string(item.status) != "none");
    }
    // A slot without a card takes no format.
    cardScript("none");
    // The slot still lists a disk under this script, so formatParam can build a request that names
    // the device's own disk and is refused all the same.
    EXPECT_NE(SASecondReply::errorcode(askMethod("storage_format", formatParam())), 0);
}

TEST_F(SecondStorageRecordCommandsTest, AFormatAnswersTheCourseThePagePolls) {
    // Taken before the format starts and reused for each progress request, so all of them name the
    // same disk.
    const NSDictionary param = formatParam();
    const PlistValue format = askMethod("storage_format", param);
    EXPECT_EQ(SASecondReply::errorcode(format), 0);
    EXPECT_TRUE(format["error"]["errorcode"].isInteger());
    EXPECT_EQ(firstDisk()["status"].stringValue(), "formating");
    std::vector<bool> finished;
    // Nothing waits between the requests: the first two answers report an unfinished format and
    // the third reports the end.
    for (int i = 0; i < 3; ++i) {
        const PlistValue progress = result(askMethod("storage_format_get_progress", param));
        ASSERT_TRUE(progress["status"].isString());
        ASSERT_TRUE(progress["finished"].isBool());
        // The progress status reads "normal" from the first poll on, while the disk itself was
        // just listed as "formating", so only the finished flag tells when the format is over.
        EXPECT_EQ(progress["status"].stringValue(), "normal");
        finished.push_back(progress["finished"].boolValue());
    }
    EXPECT_EQ(finished, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(firstDisk()["status"].stringValue(), "normal");
    EXPECT_EQ(firstDisk()["usedMB"].doubleValue(), 0);
    // The disk must be the device's own.
    NSDictionary wrong = param;
    // Only the name differs from the request accepted above, so the refusal rests on the name
    // alone.
    wrong["diskName"] = PlistValue("HDD9");
    EXPECT_EQ(SASecondReply::errorcode(askMethod("storage_format", wrong)), 32602);
}

TEST_F(SecondStorageRecordCommandsTest, TheRecordSettingsHoldWhatThePageReads) {
    const PlistValue answer = askMethod("record_get", {{"channelid", PlistValue(0LL)}});
    EXPECT_EQ(SASecondReply::errorcode(answer), 0);
    const PlistValue list = result(answer)["record_params"];
    ASSERT_TRUE(list.isArray());
    ASSERT_EQ(list.count(), 1u);
    const PlistValue& params = list[size_t(0)];
    EXPECT_EQ(params["channelid"], PlistValue(0LL));
    for (const char* flag : {"normal_record", "disconnect_record", "time_record"}) EXPECT_TRUE(params[flag].isBool()) << flag;
    EXPECT_TRUE(params["task"].isDictionary());
    EXPECT_TRUE(params["task"]["time"].isArray());
    EXPECT_GT(params["task"]["time"].count(), 0u);
    EXPECT_TRUE(params["streamid"].isInteger());
    EXPECT_TRUE(params["packettimelen"].isInteger());
    ASSERT_TRUE(params["packettimelen_list"].isArray());
    for (const auto& entry : params["packettimelen_list"].arrayValue()) EXPECT_TRUE(entry.isInteger());
    auto model = SASecondRecordModel::modelWithAnswer(answer);
    ASSERT_TRUE(model && model->recordTypeItem);
    EXPECT_EQ(model->recordTypeItem->ext, "normal_record");
    EXPECT_EQ(model->currenTpackettimelen(), 10);
    // The answer holds these lengths as integers; the model offers them as text, while the current
    // length stays a number.
    EXPECT_EQ(model->timeParamArr(), (std::vector<std::string>{"5", "10", "20", "30"}));
}

TEST_F(SecondStorageRecordCommandsTest, ARecordSetKeepsEachNamedChannelsObject) {
    static int count = 0;
    // The counter separates repeated runs within one process and the process id separates
    // processes running side by side. A first run in process 123456 gives "SPSNVR1R23456".
    const std::string serial = "SPSNVR" + std::to_string(++count) + "R" + std::to_string(getpid() % 100000);
    cloud().addDevice({serial, "nvrpass2", "Yard NVR", "NVR", "ROROZEDA2", "admin", 4, true, account, ""});
    // The shared channel object now carries the recorder's serial, password and type, so the
    // requests below go to the recorder instead of the camera.
    channel->deviceSn = serial;
    channel->devicePwd = "nvrpass2";
    channel->deviceType = "NVR";
    // Asks the recorder each time, so every comparison below sees what the device holds and not a
    // local copy.
    const auto paramsOf = [&](long long id) {
        return result(askMethod("record_get", {{"channelid", PlistValue(id)}}))["record_params"][size_t(0)];
    };
    // Starts from the channel's whole current object, which already carries its channelid, and
    // changes only some members. What is left alone must come back unchanged, such as the streamid
    // of channel 3.
    NSDictionary second = paramsOf(2).dictionaryValue();
    second["streamid"] = PlistValue(1LL);
    second["packettimelen"] = PlistValue(30LL);
    // A member the device does not know is stored and answered with the rest.
    second["extra"] = PlistValue("kept");
    NSDictionary third = paramsOf(3).dictionaryValue();
    third["normal_record"] = PlistValue(false);
    third["time_record"] = PlistValue(true);
    const PlistValue set = askMethod("record_set", {{"record_params", PlistValue(NSArray{PlistValue(second), PlistValue(third)})}});
    EXPECT_EQ(SASecondReply::errorcode(set), 0);
    EXPECT_EQ(paramsOf(2)["streamid"], PlistValue(1LL));
    EXPECT_EQ(paramsOf(2)["packettimelen"], PlistValue(30LL));
    EXPECT_EQ(paramsOf(2)["extra"], PlistValue("kept"));
    EXPECT_EQ(paramsOf(2)["channelid"], PlistValue(2LL));
    EXPECT_EQ(paramsOf(3)["time_record"], PlistValue(true));
    EXPECT_EQ(paramsOf(3)["streamid"], PlistValue(0LL));
    EXPECT_EQ(paramsOf(0)["streamid"], PlistValue(0LL)) << "an unnamed channel keeps its own";

    // Refused, and nothing kept: values a device does not take, an element naming no channel of it.
    const PlistValue bad[] = {
        PlistValue::dictionary({{"channelid", 1LL}, {"streamid", 2LL}}),
        PlistValue::dictionary({{"channelid", 1LL}, {"packettimelen", 7LL}}),
        PlistValue::dictionary({{"channelid", 1LL}, {"normal_record", "yes"}}),
        PlistValue::dictionary({{"channelid", 9LL}, {"streamid", 1LL}}),
        PlistValue::dictionary({{"streamid", 1LL}}),
        PlistValue("no object")};
    // Each element breaks one rule: streamid 2, packettimelen 7, a flag given as text, channel 9
    // of a recorder with four, no channelid, and a value that is no object.
    for (const auto& element : bad) {
        SCOPED_TRACE(element.description());
        const PlistValue refused = askMethod("record_set", {{"record_params", PlistValue(NSArray{element})}});
        EXPECT_EQ(SASecondReply::errorcode(refused), 32602);
        // Channel 1 was never set successfully, so it must still hold its starting values, 0 and
        // 10, after every refusal.
        EXPECT_EQ(paramsOf(1)["streamid"], PlistValue(0LL));
        EXPECT_EQ(paramsOf(1)["packettimelen"], PlistValue(10LL));
    }
    EXPECT_EQ(SASecondReply::errorcode(askMethod("record_set", {{"record_params", PlistValue(NSArray{})}})), 32602);
    // The recorder has four channels numbered from 0, so 4 is the first number past the end.
    EXPECT_EQ(SASecondReply::errorcode(askMethod("record_get", {{"channelid", PlistValue(4LL)}})), 32602);
}

TEST_F(SecondStorageRecordCommandsTest, AKeptListIsAnsweredAsItIs) {
    // Replaces the stored record list of channel 0 with one that holds a text where an object is
    // expected.
    cloud().setDeviceSetting(camera, 0, "cmd:record", PlistValue(NSArray{PlistValue("odd")}));
    const PlistValue list = result(askMethod("record_get", {{"channelid", PlistValue(0LL)}}))["record_params"];
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list[size_t(0)], PlistValue("odd"));
    auto model = SASecondRecordModel::modelWithAnswer(askMethod("record_get", {{"channelid", PlistValue(0LL)}}));
    // A model is still made from such an answer, but without a recordTypeItem, so code that uses
    // the item has to check for it first.
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->infoDict.empty());
    EXPECT_TRUE(model->supportTypeArr.empty());
    EXPECT_FALSE(model->recordTypeItem);
}

}  // namespace
