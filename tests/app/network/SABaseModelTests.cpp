/*
 * Checks how a service reply becomes a model and how its code, message and data are then read.
 * JSON text is parsed, mapped onto a SABaseModel, and read through accessors that tolerate odd
 * types. Replies to device commands need one more step: manageDetailModel() must run before
 * detailData() holds anything. The texts for known codes come from SAMessageTools and SAVideoTool,
 * whose tables are checked here too.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "MJExtension/MJExtension.h"
#include "common/tools/SAVideoTool.h"
#include "messages/model/SAMessageTools.h"
#include "network/SABaseModel.h"

namespace {

// Gives an empty pointer when the text is not JSON or its top level is not an object, so a test
// that is unsure of its input asserts the result before using it.
std::shared_ptr<SABaseModel> modelFromJson(const std::string& json) {
    return mj_objectWithKeyValues<SABaseModel>(NSJSONSerialization::JSONObjectWithData(std::string_view(json)));
}

TEST(SABaseModel, CodeReadsLenientlyAndAGarbledCodeNeverPassesForSuccess) {
    struct Case {
        const char* json;
        int64_t code;
    };
    // Three outcomes are kept apart. A code that is absent, null or zero counts as success, 1000;
    // a whole number, or a text holding one with spaces around it, is taken as it is; everything
    // else gives -1. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it would come
    // back changed if it passed through one. 1e300 and the twenty-digit text exceed 64 bits.
    const Case cases[] = {
        {R"({"msg": "ok"})", 1000},    {R"({"code": null})", 1000},
        {R"({"code": 0})", 1000},      {R"({"code": "0"})", 1000},
        {R"({"code": 1000})", 1000},   {R"({"code": 2301})", 2301},
        {R"({"code": "2301"})", 2301}, {R"({"code": " 2205 "})", 2205},
        {R"({"code": 2302.0})", 2302}, {R"({"code": 9007199254740993})", 9007199254740993},
        {R"({"code": 1e300})", -1},    {R"({"code": "99999999999999999999"})", -1},
        {R"({"code": "abc"})", -1},    {R"({"code": "12abc"})", -1},
        {R"({"code": ""})", -1},       {R"({"code": {"value": 1000}})", -1},
        {R"({"code": [1000]})", -1},   {R"({"code": true})", -1},
    };
    for (const auto& c : cases) {
        auto model = modelFromJson(c.json);
        ASSERT_TRUE(model) << c.json;
        EXPECT_EQ(model->code(), c.code) << c.json;
    }
}

TEST(SABaseModel, MessageIsTheApplicationsTextForTheCodesItExplains) {
    auto known = modelFromJson(R"({"code": 1001, "msg": "service says no"})");
    EXPECT_EQ(known->msg(), NSLocalizedString("message_code_1001", ""));
    // NSLocalizedString returns the key itself when no translation exists, so the comparison above
    // would also pass with the text missing. This line rules that out.
    EXPECT_NE(known->msg(), "message_code_1001");
    auto unknown = modelFromJson(R"({"code": 2301, "msg": "token expired"})");
    EXPECT_EQ(unknown->msg(), "token expired");
    // For a code outside the table the service's own msg is used: a number is turned into text,
    // and an object gives an empty text.
    auto numeric = modelFromJson(R"({"code": 4242, "msg": 17})");
    EXPECT_EQ(numeric->msg(), "17");
    auto wrong = modelFromJson(R"({"code": 4242, "msg": {"a": 1}})");
    EXPECT_EQ(wrong->msg(), "");
}

TEST(SABaseModel, DataKeepsAnyJSONValue) {
    EXPECT_EQ(modelFromJson(R"({"data": [1, 2]})")->data().count(), 2u);
    EXPECT_EQ(modelFromJson(R"({"data": "text"})")->data().stringValue(), "text");
    EXPECT_TRUE(modelFromJson(R"({"code": 1000})")->data().isNull());
    // A top-level list yields no model at all, unlike a list under "data", which is kept.
    EXPECT_FALSE(modelFromJson(R"([1, 2])"));
    EXPECT_FALSE(modelFromJson("not json"));
}

TEST(SAMessageTools, ExplainsExactlyTheCodesOfItsTable) {
    const int64_t explained[] = {500,  1001, 1002, 1003, 1004, 1005, 1006, 2009, 3003, 3004,
                                 3007, 3008, 3009, 3022, 3024, 3026, 3029, 3036, 3061, 6001};
    for (int64_t code : explained) {
        std::string text = SAMessageTools::getCodeMessageWithCode(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_NE(text, "message_code_" + std::to_string(code)) << "every explained code has a text";
    }
    // These lie just outside the table or in its gaps, such as 1007 after 1006 and 3005 between
    // 3004 and 3007. An empty result is what lets msg() fall back to the service's text.
    for (int64_t code : {0, 1000, 1007, 2301, 3005, 6002, -1})
        EXPECT_EQ(SAMessageTools::getCodeMessageWithCode(code), "") << code;
}

TEST(SABaseModel, DeviceCommandReplyGetsTheConnectCodeText) {
    struct Case {
        const char* json;
        const char* errorcode;
    };
    // An errorcode of 0, as number or text, is normalised to "1000", and other codes come out as
    // text. The device's own message is replaced by the connect text for the normalised code,
    // whether or not the device sent one.
    const Case cases[] = {
        {R"({"data": {"method": "get", "error": {"errorcode": 0, "message": "device text"}}})", "1000"},
        {R"({"data": {"method": "get", "error": {"errorcode": "0", "message": "device text"}}})", "1000"},
        {R"({"data": {"method": "get", "error": {"errorcode": 1001}}})", "1001"},
        {R"({"data": {"method": "get", "error": {"errorcode": "77"}}})", "77"},
    };
    for (const auto& c : cases) {
        auto model = modelFromJson(c.json);
        // Builds the detail from the reply's data; without this call there would be nothing for
        // the assertions below to read.
        model->manageDetailModel();
        ASSERT_TRUE(model->detailData()) << c.json;
        EXPECT_EQ(model->detailData()->method, "get");
        ASSERT_TRUE(model->detailData()->error) << c.json;
        EXPECT_EQ(model->detailData()->error->errorcode(), c.errorcode) << c.json;
        EXPECT_EQ(model->detailData()->error->message(), SAVideoTool::getConnectDetailCode(std::stoll(c.errorcode)))
            << c.json;
        EXPECT_NE(model->detailData()->error->message(), "device text");
    }
    // 77 has no connect-code text of its own: the fallback text.
    EXPECT_EQ(SAVideoTool::getConnectDetailCode(77), NSLocalizedString("connect_code_1001", ""));
}

TEST(SABaseModel, DeviceCommandReplyOfTheWrongShapeLeavesNoDetail) {
    for (const char* json : {R"({"data": "text"})", R"({"data": [1]})", R"({})"}) {
        auto model = modelFromJson(json);
        model->manageDetailModel();
        EXPECT_FALSE(model->detailData()) << json;
    }
    // A malformed error costs only the error: the detail around it is still built, so callers must
    // check error separately from detailData().
    auto noError = modelFromJson(R"({"data": {"method": "get", "error": "broken"}})");
    noError->manageDetailModel();
    ASSERT_TRUE(noError->detailData());
    EXPECT_FALSE(noError->detailData()->error);
}

}  // namespace
