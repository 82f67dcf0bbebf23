// The simulated camera's timed-snapshot commands read through the application's relay client into
// SAPicPlayBackModel: the month's days, a day's pages, and each command's device error (as a number and as a
// text), envelope refusal, malformed text and parameters it cannot take.
#include <set>

#include "PicturesTestSupport.h"

namespace {

using namespace PicturesTest;

// Adds nothing to the shared fixture. It only gives these tests a suite name of their own.
class SnapshotCommandsTest : public PicturesTest::PicturesTest {};

TEST_F(SnapshotCommandsTest, TheMonthListsTheDaysWithPictures) {
    const int64_t yesterday = midnight(1);
    const std::tm t = localOf(yesterday);
    // The query runs from the first of yesterday's month to the end of yesterday. If yesterday is
    // the 17th, the start lies 16 days before it.
    const NSDictionary month{{"method", "snap_file_data_list_get"},
                             {"param", PlistValue(NSDictionary{{"channelid", 0LL},
                                                               {"start_time", timeOf(yesterday - (t.tm_mday - 1) * 86400LL)},
                                                               {"end_time", timeOf(yesterday, true)}})}};
    const auto model = modelOf(relay(month));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->method, "snap_file_data_list_get");
    EXPECT_TRUE(model->succeeded());
    ASSERT_TRUE(model->result);
    ASSERT_FALSE(model->result->data_list.empty());
    const auto& last = model->result->data_list.back();
    // The model keeps the date parts as texts without leading zeros, so May is "5". tm counts
    // years from 1900 and months from 0, hence the additions.
    EXPECT_EQ(last->year, std::to_string(t.tm_year + 1900));
    EXPECT_EQ(last->month, std::to_string(t.tm_mon + 1));
    EXPECT_EQ(last->day, std::to_string(t.tm_mday)) << "yesterday holds pictures";
    // A day without recordings is not listed.
    cloud().changeRecordings({camera, 0, "remove", yesterday, yesterday + 86400});
    const auto after = modelOf(relay(month));
    ASSERT_TRUE(after && after->result);
    // The query covers a single month, so comparing the day number alone is enough to find the
    // removed day.
    for (const auto& day : after->result->data_list) EXPECT_NE(day->day, std::to_string(t.tm_mday));
}

TEST_F(SnapshotCommandsTest, ADayComesInPagesOfItsPictures) {
    const int64_t day = midnight(1);
    keepOnly(day, 8 * 3600, 10 * 3600);  // two recorded hours: a picture every ten minutes
    const auto model = modelOf(relay(dayCommand(day, 0)));
    ASSERT_TRUE(model && model->result);
    EXPECT_EQ(model->method, "snap_file_list_get");
    EXPECT_TRUE(model->succeeded());
    EXPECT_EQ(model->result->total_cnt, 12);
    ASSERT_EQ(model->result->snap_list.size(), 12u);
    const auto& first = *model->result->snap_list.front();
    const std::tm t = localOf(day);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    // The stamp is padded to eight digits and the time to six, and channel 0 is written as ch01.
    // The folder in the path below repeats the same stamp.
    EXPECT_EQ(first.name, std::string("snap_ch01_") + stamp + "080000.jpg");
    EXPECT_EQ(first.path, std::string("/mnt/mmc01/snapshot/") + stamp + "/" + first.name);
    EXPECT_GT(first.file_size, 10000);
    EXPECT_EQ(first.snap_type, 1);
    ASSERT_TRUE(first.time);
    EXPECT_EQ(first.time->hour, "8");
    EXPECT_EQ(first.time->min, "0");
    EXPECT_EQ(model->result->snap_list.back()->time->hour, "9");
    // The twelfth picture comes eleven steps of ten minutes after 08:00, at 09:50. The end of the
    // recorded span, 10:00, has no picture of its own.
    EXPECT_EQ(model->result->snap_list.back()->time->min, "50");
    // Pages of five: the third holds the last two; past the end an empty page with the same total.
    const auto third = modelOf(relay(dayCommand(day, 2, 5)));
    ASSERT_TRUE(third && third->result);
    EXPECT_EQ(third->result->total_cnt, 12);
    EXPECT_EQ(third->result->snap_list.size(), 2u);
    const auto past = modelOf(relay(dayCommand(day, 3, 5)));
    ASSERT_TRUE(past && past->result);
    EXPECT_TRUE(past->result->snap_list.empty());
    // A denser device: one a minute.
    cloud().setDeviceSetting(camera, -1, "snapshotInterval", PlistValue(60LL));
    const auto dense = modelOf(relay(dayCommand(day, 0)));
    ASSERT_TRUE(dense && dense->result);
    // Two hours at one a minute. The total follows the setting at once, for pictures of a time
    // already recorded.
    EXPECT_EQ(dense->result->total_cnt, 120);
}

TEST_F(SnapshotCommandsTest, RefusalsOfEachCommand) {
    const int64_t day = midnight(1);
    const NSDictionary month{{"method", "snap_file_data_list_get"},
                             {"param", PlistValue(NSDictionary{{"channelid", 0LL}, {"start_time", timeOf(day)}, {"end_time", timeOf(day, true)}})}};
    for (const NSDictionary& command : {dayCommand(day, 0), month}) {
        // The method is read out of the command itself, so the script is set on the very command
        // that is sent next.
        const std::string method = PlistValue(command)["method"].stringValue();
        SCOPED_TRACE(method);
        // A device error as a number and as a text.
        script(method, PlistValue::dictionary({{"errorcode", 2001LL}}));
        auto model = modelOf(relay(command));
        ASSERT_TRUE(model && model->error);
        // The code is a text in the model whichever way the device wrote it, so a number and a
        // text are compared alike.
        EXPECT_EQ(model->error->errorcode, "2001");
        EXPECT_FALSE(model->succeeded());
        script(method, PlistValue::dictionary({{"errorcodeText", "2002"}}));
        model = modelOf(relay(command));
        ASSERT_TRUE(model && model->error);
        EXPECT_EQ(model->error->errorcode, "2002");
        EXPECT_FALSE(model->succeeded());
        // Text that is no answer.
        script(method, PlistValue::dictionary({{"data", "{\"method\": \"snap_"}}));
        EXPECT_FALSE(modelOf(relay(command)));
        // The script has to go before the relay's refusal is tried, so that only the forced reply
        // decides the outcome.
        script(method, PlistValue());
        // The relay's own refusal.
        NimbravaTest::ForcedReply refused;
        refused.path = "/relay";
        refused.code = 2003;
        cloud().force(refused);
        // The reply itself is read here, because the relay's code stands in it and not in an
        // answer of the device.
        const auto base = mj_objectWithKeyValues<SABaseModel>(relay(command));
        ASSERT_TRUE(base);
        EXPECT_EQ(base->code(), 2003);
        // Takes the forced refusal back. Without this the success check below would say nothing
        // about the device.
        cloud().reset();
        // Success again.
        model = modelOf(relay(command));
        ASSERT_TRUE(model);
        EXPECT_TRUE(model->succeeded());
    }
    // Parameters the device cannot take.
    NSDictionary bad = dayCommand(day, 0);
    PlistValue param = PlistValue(bad)["param"];
    NSDictionary changed = param.dictionaryValue();
    changed["page_size"] = 0LL;
    const auto refusedSize = modelOf(relay({{"method", "snap_file_list_get"}, {"param", PlistValue(changed)}}));
    // The device does answer here, with an error object, so the model exists and only its error
    // tells the refusal.
    ASSERT_TRUE(refusedSize && refusedSize->error);
    EXPECT_EQ(refusedSize->error->errorcode, "32602");
    // Starts again from the untouched parameters, so that page_size is right again and the time is
    // the only wrong value.
    changed = param.dictionaryValue();
    changed["start_time"] = "yesterday";
    const auto refusedTime = modelOf(relay({{"method", "snap_file_list_get"}, {"param", PlistValue(changed)}}));
    ASSERT_TRUE(refusedTime && refusedTime->error);
    EXPECT_EQ(refusedTime->error->errorcode, "32602");
}

TEST(SAPicPlayBackModel, ReadsLenientlyAndTellsSuccess) {
    const auto model = SAPicPlayBackModel::modelWithDataText(
        R"({"method": "snap_file_list_get", "error": {"errorcode": 0}, "sentcnt": 3, "user": {"name": "admin"},
            "result": {"total_cnt": "2", "snap_list": [{"name": "a.jpg", "path": "/p/a.jpg", "file_size": 10,
            "time": {"year": 2024, "month": "5", "day": 7, "hour": 1, "min": 2, "sec": 3}}, 7]}})");
    ASSERT_TRUE(model && model->result);
    EXPECT_TRUE(model->succeeded());
    EXPECT_EQ(model->result->total_cnt, 2);
    // The list ends with a bare 7, which is no picture. At least one entry is asked for, which
    // leaves open whether the 7 takes a place, but the good entry must come first.
    ASSERT_GE(model->result->snap_list.size(), 1u);
    EXPECT_EQ(model->result->snap_list[0]->time->month, "5");
    EXPECT_EQ(model->result->snap_list[0]->time->year, "2024");
    // The code is put into the JSON as it stands, so the quoted cases are texts and the others
    // numbers or null. 0 and 1000 mean success, and a code that is no number does not.
    struct Case {
        const char* errorcode;
        bool ok;
    } cases[] = {{"0", true}, {"1000", true}, {"\"1000\"", true}, {"2001", false}, {"\"x\"", false}, {"null", false}};
    for (const auto& c : cases) {
        const auto m = SAPicPlayBackModel::modelWithDataText(std::string(R"({"error": {"errorcode": )") + c.errorcode + "}}");
        ASSERT_TRUE(m) << c.errorcode;
        EXPECT_EQ(m->succeeded(), c.ok) << c.errorcode;
    }
    EXPECT_FALSE(SAPicPlayBackModel::modelWithDataText(""));
    EXPECT_FALSE(SAPicPlayBackModel::modelWithDataText("[1]"));
    EXPECT_FALSE(SAPicPlayBackModel::modelWithDataText("{\"method\""));
    // An empty object still gives a model, unlike the three texts above, which give none. Callers
    // need both checks: that there is a model and that it succeeded.
    EXPECT_FALSE(SAPicPlayBackModel::modelWithDataText("{}")->succeeded()) << "no error object is no success";
}

}  // namespace

namespace {

using namespace PicturesTest;

class RecorderSnapshotsTest : public PicturesTest::PicturesTest {};

// A four-channel second-generation recorder (as the demo "Warehouse NVR") keeps timed pictures on every
// channel; the device's names carry the channel, so the cache names of two channels never meet.
TEST_F(RecorderSnapshotsTest, EveryChannelKeepsItsOwnPictures) {
    const std::string recorderSn = "SPNVR2" + camera.substr(5);
    cloud().addDevice({recorderSn, "nvrpass2", "Warehouse NVR", "NVR", "ROROZEDA2", "admin", 4, true, account, ""});
    // The fixture's channel now stands for the recorder. Serial, type and password change
    // together, before the first command is relayed.
    channel->deviceSn = recorderSn;
    channel->deviceType = "NVR";
    channel->devicePwd = "nvrpass2";
    const int64_t day = midnight(1);
    std::set<std::string> names;
    for (long long ch : {0LL, 2LL}) {
        channel->channelId = std::to_string(ch);
        NSDictionary command = dayCommand(day, 0, 5);
        NSDictionary param = PlistValue(command)["param"].dictionaryValue();
        param["channelid"] = ch;
        // The parameters were taken out as a dictionary of their own, so the changed channel has
        // to be put back into the command.
        command["param"] = PlistValue(param);
        const auto model = modelOf(relay(command));
        ASSERT_TRUE(model && model->result) << ch;
        EXPECT_TRUE(model->succeeded());
        // Six pictures an hour for 24 hours. The total counts the whole day, although the page
        // asked for holds only five.
        EXPECT_EQ(model->result->total_cnt, 144) << "a picture every ten minutes of a recorded day";
        ASSERT_EQ(model->result->snap_list.size(), 5u);
        const auto& first = *model->result->snap_list.front();
        EXPECT_EQ(first.name.substr(0, 10), ch == 0 ? "snap_ch01_" : "snap_ch03_");
        // Both channels' first pictures are of the same moment, so their names differ in the
        // channel part alone. If the cache name lost it, the set would end with one entry instead
        // of two.
        names.insert(SAPicPlayBackCache::cacheName(recorderSn, first));
    }
    EXPECT_EQ(names.size(), 2u);
}

}  // namespace
