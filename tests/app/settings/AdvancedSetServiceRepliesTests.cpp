// What the local service answers to the advanced settings' paths and status-light command, each asked through
// the application's request tables: every member the page reads, by name and type, and the values its writes
// leave for the next read.
#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "SettingsPagesTestSupport.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

using namespace SettingsTest;
using Operation = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);

// Asks the local service for each advanced setting, or changes it, and checks both the envelope
// that comes back and what a later read finds. ask() turns one asynchronous request into a model
// the test can examine, and where() and with() build the parameters that address the suite's cloud
// camera. Each change is judged twice, by its own code and by a separate read after it. The steps
// of a table run in order on the same stored setting, so a refused step is expected to read back
// what the step before it left.
class AdvancedSetServiceRepliesTest : public SettingsPageTest {
protected:
    // The reply's envelope, a relayed one through the application's own mapping; nil without an answer.
    std::shared_ptr<SABaseModel> ask(Operation operation, const NSDictionary& parame, bool relayed = false) {
        NimbravaTest::Answers answers;
        operation(parame, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        // A failed request also ends the wait, so it is told apart here: both a failure and a
        // timeout give nil. A refusal by the service, such as code 1001, still arrives as a
        // success and returns a model.
        if (answers.successes != 1) return nullptr;
        auto model = mj_objectWithKeyValues<SABaseModel>(answers.reply);
        return relayed ? SADeviceSendCmdRequest::changeBaseModel(model) : model;
    }
    NSDictionary where() const { return {{"deviceSn", PlistValue(cloudCamera)}, {"channelId", "0"}}; }
    // Lays the extra members over the camera's address, so a key present in both takes the value
    // from more. with({{"enable", false}}) sends deviceSn, channelId and enable.
    NSDictionary with(NSDictionary more) const {
        NSDictionary body = where();
        for (auto& [key, value] : more) body[key] = value;
        return body;
    }
    // Reads the lamp by the device command road, with an empty param. The last argument runs the
    // reply through changeBaseModel, after which the mode stands directly in data().
    std::shared_ptr<SABaseModel> light() {
        return ask(SADeviceSendCmdRequest::deviceGetLedStatusWithParame, with({{"param", NSDictionary{}}}), true);
    }
};

TEST_F(AdvancedSetServiceRepliesTest, EveryReadAnswersWhatThePageReadsInItsType) {
    // Each row pairs a query with the members it must return. The check is a function rather than
    // a value, so a row can insist on the type as well: a boolean, an integer or a text.
    const struct Read {
        const char* name;
        Operation operation;
        NSDictionary parame;
        bool relayed;
        std::vector<std::pair<const char*, std::function<bool(const PlistValue&)>>> members;
    } reads[] = {
        {"audio", SAHomeModuleRequest::deviceGetAudioWithParame, where(), false,
         {{"enable", [](const PlistValue& v) { return v.isBool(); }}}},
        {"status light", SADeviceSendCmdRequest::deviceGetLedStatusWithParame, with({{"param", NSDictionary{}}}), true,
         {{"mode", [](const PlistValue& v) { return v.isInteger() && v.integerValue() == 1; }}}},
        // Kept as the text the encryption switch sends.
        {"encryption", SAHomeModuleRequest::getDeviceEncryptWithParame, {{"deviceSn", PlistValue(cloudCamera)}}, false,
         {{"enable", [](const PlistValue& v) { return v.isString() && v.stringValue() == "false"; }}}},
        {"flip", SAHomeModuleRequest::getScreenOverturnWithParame, where(), false,
         {{"overTurn", [](const PlistValue& v) { return v.isBool() && !v.boolValue(); }},
          {"rotation", [](const PlistValue& v) { return v.isBool() && !v.boolValue(); }}}},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        auto model = ask(read.operation, read.parame, read.relayed);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->code(), 1000);
        // Asserted rather than expected, since the members below are looked up by name and mean
        // nothing unless the data is a dictionary.
        ASSERT_TRUE(model->data().isDictionary()) << model->data().description();
        for (const auto& [name, fits] : read.members)
            EXPECT_TRUE(fits(model->data()[name])) << name << ": " << model->data()[name].description();
    }
}

TEST_F(AdvancedSetServiceRepliesTest, TheLightsModeIsTheStatusLastSet) {
    // The rows build on each other. After 2, 1 and the text "2" the mode is 2, so the refused 3
    // and "on" must both still read 2.
    const struct Step {
        PlistValue status;
        long code;
        NSInteger mode;
    } steps[] = {{PlistValue(2LL), 1000, 2}, {PlistValue(1LL), 1000, 1}, {PlistValue("2"), 1000, 2},
                 // Neither on nor off: refused, the light stays as it was.
                 {PlistValue(3LL), 1001, 2}, {PlistValue("on"), 1001, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.status.description());
        // The write goes through the home module's table while light() reads through the device
        // command table, so this also shows that both roads reach the same stored status.
        auto set = ask(SAHomeModuleRequest::deviceSetLedStatusWithParame, with({{"status", step.status}}));
        ASSERT_TRUE(set);
        EXPECT_EQ(set->code(), step.code);
        auto read = light();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->data()["mode"].integerValue(), step.mode);
    }
}

TEST_F(AdvancedSetServiceRepliesTest, TheFlipIsKeptAsTwoFlags) {
    // Each row gives the flags sent, the code expected and the flags the next read must show. The
    // third row leaves true and false, and the refused fourth must find them unchanged.
    const struct Step {
        PlistValue overTurn, rotation;
        long code;
        bool keptOverTurn, keptRotation;
    } steps[] = {{PlistValue(true), PlistValue(true), 1000, true, true},
                 {PlistValue(false), PlistValue(true), 1000, false, true},
                 // Flags as numbers.
                 {PlistValue(1LL), PlistValue(0LL), 1000, true, false},
                 // A text that is no flag changes nothing.
                 {PlistValue("sideways"), PlistValue(false), 1001, true, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.overTurn.description());
        auto set = ask(SAHomeModuleRequest::setScreenOverturnWithParame,
                       with({{"overTurn", step.overTurn}, {"rotation", step.rotation}}));
        ASSERT_TRUE(set);
        EXPECT_EQ(set->code(), step.code);
        auto read = ask(SAHomeModuleRequest::getScreenOverturnWithParame, where());
        ASSERT_TRUE(read);
        // The type is checked apart from the value because the third step writes 1 and 0: they
        // must come back as booleans, not as the numbers sent.
        EXPECT_TRUE(read->data()["overTurn"].isBool());
        EXPECT_TRUE(read->data()["rotation"].isBool());
        EXPECT_EQ(read->data()["overTurn"].boolValue(), step.keptOverTurn);
        EXPECT_EQ(read->data()["rotation"].boolValue(), step.keptRotation);
    }
    // A flip kept before as a number of degrees reads as turned.
    cloud().setDeviceSetting(cloudCamera, 0, "overturn", PlistValue::dictionary({{"overTurn", 0LL}, {"rotation", 180LL}}));
    // The setting was put in the store directly, past the write path and its checks, so this read
    // alone has to turn 0 into false and 180 into true.
    auto read = ask(SAHomeModuleRequest::getScreenOverturnWithParame, where());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->data()["overTurn"].boolValue());
    EXPECT_TRUE(read->data()["rotation"].isBool() && read->data()["rotation"].boolValue());
}

TEST_F(AdvancedSetServiceRepliesTest, TheWritesLeaveWhatTheNextReadAnswers) {
    auto audio = ask(SAHomeModuleRequest::deviceSetAudioWithParame, with({{"enable", false}}));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->code(), 1000);
    EXPECT_FALSE(ask(SAHomeModuleRequest::deviceGetAudioWithParame, where())->data()["enable"].boolValue());
    // Encryption is written as the text "true", and the read below must return that same text,
    // unlike the audio switch, which is a boolean both ways.
    auto encrypt = ask(SAHomeModuleRequest::setDeviceEncryptWithParame, with({{"enable", "true"}}));
    ASSERT_TRUE(encrypt);
    EXPECT_EQ(encrypt->code(), 1000);
    EXPECT_EQ(ask(SAHomeModuleRequest::getDeviceEncryptWithParame, {{"deviceSn", PlistValue(cloudCamera)}})->data()["enable"].stringValue(),
              "true");
    // The reboot and the factory reset are checked for their code alone. They come after the reads
    // above, so nothing they do can alter those results.
    auto reboot = ask(SAHomeModuleRequest::deviceRebootWithParame, {{"deviceSn", PlistValue(cloudCamera)}, {"isBelongtoNVR", "0"}});
    ASSERT_TRUE(reboot);
    EXPECT_EQ(reboot->code(), 1000);
    auto reset = ask(SAHomeModuleRequest::deviceResetFactoryWithParame, {{"deviceSn", PlistValue(cloudCamera)}});
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->code(), 1000);
}

}  // namespace
