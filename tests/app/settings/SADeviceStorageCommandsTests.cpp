// The simulated cloud devices' storage commands, each through the application's relay table: every member the
// storage pages read, by name and type; a recorder's one to eight disks; a format along its scripted course
// to an empty disk; the disk a format or a query must name; a camera without a card.
#include <gtest/gtest.h>

#include "SettingsPagesTestSupport.h"
#include "home/scene/SASceneReply.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"

namespace {

using namespace SettingsTest;
using StorageOperation = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);

// Tests of this fixture run against one camera, cloudCamera from the base, and a recorder added in
// SetUp. disks, format and progress all go through relay, so a check sees the reply after the same
// unwrapping whichever command was sent.
class SADeviceStorageCommandsTest : public SettingsPageTest {
protected:
    // The base goes first because cloud() and account are used right after it. The counter and the
    // process id keep the recorder's serial distinct between tests and between processes running
    // side by side. The recorder is added before the reset and used after it, so a reset must keep
    // the devices.
    void SetUp() override {
        SettingsPageTest::SetUp();
        static int count = 0;
        cloudRecorder = "STCNVR" + std::to_string(++count) + "R" + std::to_string(getpid() % 100000);
        cloud().addDevice({cloudRecorder, "nvrpass1", "Shop", "NVR", "PUBLICCLOUD", "admin", 4, true, account, ""});
        cloud().reset();
    }
    // The reply of one relayed command as the pages read it.
    std::shared_ptr<SABaseModel> relay(StorageOperation operation, const std::string& serial, const PlistValue& param = PlistValue()) {
        // The channel goes out as the text "0". A null param leaves the key out altogether, which
        // is how the storage query differs from the format and its progress query.
        NSDictionary parame{{"deviceSn", PlistValue(serial)}, {"channelId", "0"}};
        if (!param.isNull()) parame["param"] = param;
        NimbravaTest::Answers answers;
        operation(parame, answers.success(), answers.fail());
        // EXPECT and not ASSERT, since gtest's ASSERT macros can't be used in a function that
        // returns a value. After a timeout the code below still runs on whatever reply there is.
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        auto model = SASceneReply::envelope(answers.reply);
        // A reply that gives no envelope comes back as null, so callers test the pointer before
        // the code.
        return model ? SADeviceSendCmdRequest::changeBaseModel(model) : nullptr;
    }
    // Expects code 1000 even when there are no disks: an empty list is a successful answer.
    // Without a model the result is a null value and the failure is already recorded.
    PlistValue disks(const std::string& serial) {
        auto model = relay(SADeviceSendCmdRequest::getDeviceStorageWithParame, serial);
        EXPECT_TRUE(model && model->code() == 1000);
        return model ? model->data()["disk"] : PlistValue();
    }
    // Names a disk by number and name together, with partition "-1" for the whole disk. The key is
    // spelled partionNum in the replies and in the requests alike, so correcting the spelling
    // would break the match.
    static PlistValue diskParam(const PlistValue& disk) {
        return PlistValue::dictionary({{"diskNum", disk["diskNum"]}, {"diskName", disk["diskName"]}, {"partionNum", "-1"}});
    }
    // A missing reply gives -1, which equals neither 1000 nor 1001, so a comparison fails instead
    // of reading through null.
    int64_t format(const std::string& serial, const PlistValue& param) {
        auto model = relay(SADeviceSendCmdRequest::deviceStorageResetWithParame, serial, param);
        return model ? model->code() : -1;
    }
    std::shared_ptr<SABaseModel> progress(const std::string& serial, const PlistValue& param) {
        return relay(SADeviceSendCmdRequest::deviceStorageResetProgressWithParame, serial, param);
    }
    // Scripts how many progress queries answer unfinished before one answers finished: 2 gives two
    // unfinished and then finished, 0 finishes at the first query, -1 never finishes. The tests
    // here set it before they send the format.
    void unfinishedPolls(const std::string& serial, long long count) {
        cloud().setDeviceSetting(serial, -1, "storageFormatScript", PlistValue::dictionary({{"unfinished", PlistValue(count)}}));
    }

    std::string cloudRecorder;
};

// Takes an integer or a real, because the storage pages need a number and don't depend on which
// kind the parser made of it.
bool isStorageNumber(const PlistValue& value) { return value.isInteger() || value.isReal(); }

TEST_F(SADeviceStorageCommandsTest, EveryDiskNamesItselfInTheMembersThePagesRead) {
    for (const std::string& serial : {cloudCamera, cloudRecorder}) {
        SCOPED_TRACE(serial);
        const PlistValue list = disks(serial);
        // These two stop the test before the loop, which would pass without checking anything on
        // an empty list.
        ASSERT_TRUE(list.isArray());
        ASSERT_GE(list.count(), 1u);
        for (size_t i = 0; i < list.count(); ++i) {
            const PlistValue& disk = list[i];
            for (const char* name : {"diskNum", "partionNum", "sizeMB", "usedMB"}) EXPECT_TRUE(isStorageNumber(disk[name])) << name;
            for (const char* name : {"diskName", "devName", "status"}) EXPECT_TRUE(disk[name].isString()) << name;
            // diskNum counts from zero and equals the position in the list, so a test can pick a
            // disk by index and name it by number.
            EXPECT_EQ(disk["diskNum"].longLongValue(), (long long)i);
        }
    }
    // The cast is needed because a plain 0 is also a null pointer constant, which could make the
    // index and the key forms of operator[] ambiguous.
    EXPECT_EQ(disks(cloudCamera)[size_t(0)]["devName"].stringValue(), "SD");
    // The format's answers: an empty result, then the progress as a number and finished as a flag.
    const PlistValue card = disks(cloudCamera)[size_t(0)];
    EXPECT_EQ(format(cloudCamera, diskParam(card)), 1000);
    auto polled = progress(cloudCamera, diskParam(card));
    ASSERT_TRUE(polled);
    EXPECT_EQ(polled->code(), 1000);
    EXPECT_TRUE(isStorageNumber(polled->data()["progress"]));
    EXPECT_TRUE(polled->data()["finished"].isBool());
    EXPECT_EQ(polled->data()["status"].stringValue(), "normal") << "the second generation reads it too";
}

TEST_F(SADeviceStorageCommandsTest, ARecorderReportsOneToEightDisks) {
    const struct {
        PlistValue disk;
        // The count is kept between one and eight: 0 becomes 1 and 12 becomes 8. The null row
        // comes first, before a setting is made, and expects the recorder's own two disks.
        size_t count;
    } cases[] = {{PlistValue(), 2}, {PlistValue(1LL), 1}, {PlistValue(3LL), 3}, {PlistValue(8LL), 8},
                 {PlistValue(0LL), 1}, {PlistValue(12LL), 8}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.disk.description());
        cloud().setDeviceSetting(cloudRecorder, 0, "storage",
                                 item.disk.isNull() ? PlistValue() : PlistValue::dictionary({{"disk", item.disk}}));
        const PlistValue list = disks(cloudRecorder);
        ASSERT_EQ(list.count(), item.count);
        for (size_t i = 0; i < list.count(); ++i) {
            EXPECT_EQ(list[i]["diskNum"].longLongValue(), (long long)i);
            // Names count from one while diskNum counts from zero: the disk at index 0 is HDD1,
            // the one at index 7 is HDD8.
            EXPECT_EQ(list[i]["devName"].stringValue(), "HDD" + std::to_string(i + 1));
            EXPECT_GT(list[i]["sizeMB"].doubleValue(), 0);
        }
        EXPECT_EQ(list[size_t(0)]["status"].stringValue(), "using");
    }
}

TEST_F(SADeviceStorageCommandsTest, AFormatRunsItsScriptedCourseToAnEmptyDisk) {
    unfinishedPolls(cloudCamera, 2);
    const PlistValue card = disks(cloudCamera)[size_t(0)];
    // The card must hold something first, otherwise the zero read after the format would prove
    // nothing.
    ASSERT_GT(card["usedMB"].doubleValue(), 0);
    ASSERT_EQ(format(cloudCamera, diskParam(card)), 1000);
    // Reading the storage mid-format doesn't use up a step of the script: the first two progress
    // queries after it are still unfinished. The status is spelled "formating" in the reply.
    EXPECT_EQ(disks(cloudCamera)[size_t(0)]["status"].stringValue(), "formating");
    std::vector<bool> finished;
    std::vector<long long> shown;
    // Four queries for a script of two: unfinished, unfinished, finished, and one more to show
    // that finished stays true when asked again.
    for (int i = 0; i < 4; ++i) {
        auto polled = progress(cloudCamera, diskParam(card));
        ASSERT_TRUE(polled && polled->code() == 1000);
        finished.push_back(polled->data()["finished"].boolValue());
        shown.push_back(polled->data()["progress"].longLongValue());
    }
    EXPECT_EQ(finished, (std::vector<bool>{false, false, true, true}));
    EXPECT_LT(shown[0], shown[1]);
    EXPECT_EQ(shown[2], 100);
    const PlistValue after = disks(cloudCamera)[size_t(0)];
    EXPECT_EQ(after["usedMB"].doubleValue(), 0);
    EXPECT_EQ(after["status"].stringValue(), "normal");
    // Formatting clears the used space but must keep the capacity.
    EXPECT_EQ(after["sizeMB"].doubleValue(), card["sizeMB"].doubleValue());

    // A device that never finishes stays unfinished.
    unfinishedPolls(cloudCamera, -1);
    ASSERT_EQ(format(cloudCamera, diskParam(after)), 1000);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(progress(cloudCamera, diskParam(after))->data()["finished"].boolValue());

    // A recorder's second disk formats alone.
    unfinishedPolls(cloudRecorder, 0);
    const PlistValue second = disks(cloudRecorder)[size_t(1)];
    // This form sends devName under diskName, leaves partionNum out and adds channelid as a
    // number. The device has to accept it as well as the form diskParam builds.
    NSDictionary secondGeneration{{"diskNum", second["diskNum"]}, {"diskName", second["devName"]}, {"channelid", 0LL}};
    ASSERT_EQ(format(cloudRecorder, PlistValue(secondGeneration)), 1000) << "the second generation names the disk by devName";
    EXPECT_TRUE(progress(cloudRecorder, PlistValue(secondGeneration))->data()["finished"].boolValue());
    const PlistValue both = disks(cloudRecorder);
    EXPECT_EQ(both[size_t(1)]["status"].stringValue(), "normal");
    // The first disk keeps its state and its data, so the format must act on the named disk and
    // not on the recorder.
    EXPECT_EQ(both[size_t(0)]["status"].stringValue(), "using");
    EXPECT_GT(both[size_t(0)]["usedMB"].doubleValue(), 0);
}

TEST_F(SADeviceStorageCommandsTest, AFormatAndItsQueriesMustNameADiskOfTheDevice) {
    const PlistValue card = disks(cloudCamera)[size_t(0)];
    // Starts from the valid param and applies the changes: a null value erases the key, another
    // value replaces it. With {"diskNum", null} the result has only diskName and partionNum, and
    // is refused.
    const auto with = [&](std::initializer_list<std::pair<const char*, PlistValue>> changes) {
        NSDictionary param = diskParam(card).dictionaryValue();
        for (const auto& [name, value] : changes) {
            if (value.isNull()) param.erase(name);
            else param[name] = value;
        }
        return PlistValue(param);
    };
    // 1000 means accepted, 1001 refused. A number may come as text, "0" for 0, and the partition
    // may be -1 or 1, but not 3 on a card with one partition.
    const struct {
        const char* name;
        PlistValue param;
        int64_t code;
    } cases[] = {
        {"the page's own", with({}), 1000},
        {"the number as text", with({{"diskNum", "0"}}), 1000},
        {"no number", with({{"diskNum", PlistValue()}}), 1001},
        {"a disk it lacks", with({{"diskNum", 5LL}}), 1001},
        {"another disk's name", with({{"diskName", "mmcblk7"}}), 1001},
        {"a partition it lacks", with({{"partionNum", "3"}}), 1001},
        {"its one partition", with({{"partionNum", 1LL}}), 1000},
        {"no param object", PlistValue("diskNum=0"), 1001},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(format(cloudCamera, item.param), item.code);
        // The query is judged by its own param. Formats were already accepted in the first two
        // rows, so a later 1001 comes from the disk it names and not from there being no format to
        // ask about.
        auto polled = progress(cloudCamera, item.param);
        ASSERT_TRUE(polled);
        EXPECT_EQ(polled->code(), item.code);
    }
}

TEST_F(SADeviceStorageCommandsTest, ACameraWithoutACardReportsNoDisk) {
    // No card can be kept in two shapes, a dictionary with an empty disk list or a bare empty
    // list, and both must read as zero disks.
    for (const PlistValue& kept : {PlistValue::dictionary({{"disk", PlistValue::array({})}}), PlistValue::array({})}) {
        SCOPED_TRACE(kept.description());
        cloud().setDeviceSetting(cloudCamera, 0, "storage", kept);
        EXPECT_EQ(disks(cloudCamera).count(), 0u);
        EXPECT_EQ(format(cloudCamera, PlistValue::dictionary({{"diskNum", 0LL}, {"partionNum", "-1"}})), 1001);
    }
    // A card list kept for the playback pages is the card reported here.
    cloud().setDeviceSetting(cloudCamera, 0, "storage",
                             PlistValue::array({PlistValue::dictionary({{"status", "FULL"}, {"totalSize", 60000LL}, {"usedSize", 60000LL}})}));
    // The kept entry is translated on the way out: totalSize 60000 becomes sizeMB 60000 and "FULL"
    // becomes "full".
    const PlistValue card = disks(cloudCamera)[size_t(0)];
    EXPECT_EQ(card["sizeMB"].doubleValue(), 60000);
    EXPECT_EQ(card["status"].stringValue(), "full");
}

}  // namespace
