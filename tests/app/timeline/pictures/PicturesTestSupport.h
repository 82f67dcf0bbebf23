#pragma once
// What the picture playback tests share: the second-generation fixture (an account with the camera "Door Cam",
// the relay pointed at the local cloud), the SDK pointed at its devices, a day of the camera's snapshots shaped
// by its recordings, the raw relay reply of a command, and a chain of transfers run on the manual clock.

#include <cairo.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "Foundation/NSJSONSerialization.h"
#include "app/settings/SecondSettingsTestSupport.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"
#include "timeline/SAPicPlayBackCache.h"
#include "timeline/SAPicPlayBackModel.h"

namespace PicturesTest {

using namespace SecondTest;

class PicturesTest : public SecondSettingsTest {
protected:
    void SetUp() override {
        SecondSettingsTest::SetUp();
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud().devicePort()));
        sdk->setConnectTimeout(10);
        // As the sign-in page keeps it: the picture cache lies below the account.
        SAUserInfo::saveAccount(account);
    }
    void TearDown() override {
        sdk->setPlayerBackDownFileDelegate({});
        loop->runUntil([&] { return sdk->transfersUnderWay() == 0; }, 10);
        SecondSettingsTest::TearDown();
    }
    // Local midnight `days` before today.
    static int64_t midnight(int days) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        local.tm_hour = local.tm_min = local.tm_sec = 0;
        local.tm_mday -= days;
        local.tm_isdst = -1;
        return int64_t(std::mktime(&local));
    }
    static std::tm localOf(int64_t moment) {
        const std::time_t when = std::time_t(moment);
        std::tm local{};
        localtime_r(&when, &local);
        return local;
    }
    static std::string dayText(int64_t moment) {
        const std::tm t = localOf(moment);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &t);
        return text;
    }
    static PlistValue timeOf(int64_t moment, bool endOfDay = false) {
        const std::tm t = localOf(moment);
        return PlistValue(NSDictionary{{"year", (long long)t.tm_year + 1900}, {"month", (long long)t.tm_mon + 1},
                                       {"day", (long long)t.tm_mday}, {"hour", endOfDay ? 23LL : 0LL},
                                       {"min", endOfDay ? 59LL : 0LL}, {"sec", endOfDay ? 59LL : 0LL}});
    }
    // The camera keeps recordings (and so snapshots) of the day only in [from, to) seconds after its midnight.
    void keepOnly(int64_t day, int64_t from, int64_t to) {
        if (from > 0) cloud().changeRecordings({camera, 0, "remove", day, day + from});
        if (to < 86400) cloud().changeRecordings({camera, 0, "remove", day + to, day + 86400});
    }
    // The device's connect info as the time-axis pages hand it over.
    std::string connectInfo() const {
        return nlohmann::json{{"ip", "127.0.0.1"}, {"port", std::to_string(cloud().devicePort())}, {"user", "admin"},
                              {"password", "campass1"}, {"protocol", "ROROZEDA2"}, {"sn", camera}}
            .dump();
    }
    // The relay's envelope for one command, as the application's client receives it.
    PlistValue relay(const NSDictionary& command) {
        PlistValue got;
        bool done = false;
        SASecondVideoTRequest::secondSendDataWithModel(
            channel, command,
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                got = reply;
                done = true;
            },
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        loop->runUntilIdle();
        return got;
    }
    static NSDictionary dayCommand(int64_t day, long long page, long long size = 500) {
        return {{"method", "snap_file_list_get"},
                {"param", PlistValue(NSDictionary{{"channelid", 0LL}, {"start_time", timeOf(day)}, {"end_time", timeOf(day, true)},
                                                  {"page", page}, {"page_size", size}})}};
    }
    static SAPicPlayBackModel::Ptr modelOf(const PlistValue& reply) {
        const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
        if (!base || base->code() != 1000 || !base->data().isString()) return nullptr;
        return SAPicPlayBackModel::modelWithDataText(base->data().stringValue());
    }
    void script(const std::string& method, const PlistValue& value) {
        cloud().setDeviceSetting(camera, -1, "script:" + method, value);
    }
    void saveScreen(const std::string& name) {
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath(name).c_str());
    }
};

}  // namespace PicturesTest
