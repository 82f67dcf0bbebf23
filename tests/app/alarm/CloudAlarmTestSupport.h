#pragma once
// What the tests of the cloud-protocol alarm pages share: the settings pages' camera of the test's account, its
// commands sent through the application's own request table and mapped as the pages map them, and the commands
// the relay got.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "home/scene/SASceneReply.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"

namespace CloudAlarmTest {

using Operation = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);
inline const char* const kTransCmd = "/v1/udms/trans_cmd";

class CloudAlarmPageTest : public SettingsTest::SettingsPageTest {
protected:
    // The command to the channel of the device (the test's camera unless named): the mapped code and data.
    std::pair<int64_t, PlistValue> ask(Operation operation, const PlistValue& param, const std::string& serial = "",
                                       const char* channel = "0") {
        NimbravaTest::Answers answers;
        operation({{"deviceSn", PlistValue(serial.empty() ? cloudCamera : serial)}, {"channelId", PlistValue(channel)}, {"param", param}},
                  answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        auto model = SADeviceSendCmdRequest::changeBaseModel(SASceneReply::envelope(answers.reply));
        EXPECT_TRUE(model);
        return model ? std::pair{model->code(), model->data()} : std::pair{int64_t(0), PlistValue()};
    }
    // What a read answers, checked to be accepted.
    PlistValue read(Operation operation, const PlistValue& param = PlistValue::dictionary({})) {
        auto [code, data] = ask(operation, param);
        EXPECT_EQ(code, 1000);
        return data;
    }
    // The device commands the relay got, oldest first (of one method when named).
    static std::vector<PlistValue> commands(const std::string& method = "") {
        std::vector<PlistValue> found;
        for (const auto& body : sent(kTransCmd)) {
            const PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue()));
            if (method.empty() || command["method"].stringValue() == method) found.push_back(command);
        }
        return found;
    }
};

}  // namespace CloudAlarmTest
