// The detection regions the simulated devices keep, as any client meets them: the space and limits each read
// tells, the sets each takes (kept with every other member as sent) and those it refuses (32602, nothing changed),
// through the relay for second-generation cameras and "trans_cmd" for cloud cameras; the scripted space, a null
// "data" and the realtime request's scripted answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

// The suite's one account: SetUpTestSuite creates it, newCamera registers its cameras to it and
// transCmd signs in with it.
const std::string kRegionAccount = "regions@example.test";
const std::string kRegionAccountPassword = "Regions-Pass-1";
// newCamera registers this password and relay sends it along with the user "admin", so the two
// must stay the same.
const std::string kRegionCameraPassword = "Region-Cam-5";

// Turns test JSON into the value setDeviceSetting takes. The dumped text is a temporary that lives
// until the end of this statement, so the view must be consumed here and not be kept in a
// variable.
PlistValue plist(const json& value) { return NSJSONSerialization::JSONObjectWithData(std::string_view(value.dump())); }

// The members are doubles, yet a device answer holding the integer 8192 still equals 8192.0,
// because nlohmann compares numbers by value and not by stored type.
json rect(double x, double y, double w, double h) { return {{"x", x}, {"y", y}, {"w", w}, {"h", h}}; }

// Starts from an empty array, so an empty list gives [] and not null.
json points(std::vector<std::pair<double, double>> list) {
    json out = json::array();
    for (const auto& [x, y] : list) out.push_back({{"x", x}, {"y", y}});
    return out;
}

// "nIvpCheckMode" is written for areas (type 0) as well as for lines (type 1), 0 unless given. The
// cloud cases show it counts there for a line: 0, 1 and 2 are taken, 5 is refused.
json region(int type, json stPoints, int mode = 0) {
    return {{"type", type}, {"stPoints", std::move(stPoints)}, {"nIvpCheckMode", mode}};
}

// Repeats one valid entry so that only the count decides: four copies reach a limit of four, five
// pass it.
json times(const json& entry, int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(entry);
    return list;
}

// Every point lies inside the 8192 by 8192 space of the second-generation cameras, but outside the
// 22 by 18 grid of the cloud ones.
const json kTriangle = points({{10, 10}, {200, 10}, {100, 300}});
// Runs from corner to corner, so a set that takes it shows that both 0 and 8192 belong to the
// space.
const json kLine = points({{0, 0}, {8192, 8192}});

// A set, its param, and whether the device takes it.
struct SetCase {
    // Goes into the failure trace with the protocol, which is how a failing row of a table is
    // found.
    const char* name;
    // Must contain "_set_": expectSets builds the matching read's name from it, and
    // std::string::replace throws when that part isn't found.
    const char* method;
    // The whole param as sent, "channelid" included; motion sets wrap their members in "md", the
    // others carry them directly.
    json param;
    // False means the device must answer 32602 and read the same as before the set.
    bool taken;
};

// One cloud serves the whole suite, while the client, token and last reply are new for each test.
// Tests therefore stay apart through their cameras: each makes its own with newCamera and scripts
// only those.
class LocalCloudRegionCommandsTest : public testing::Test {
protected:
    // Runs before the first fixture object is built; the client member dereferences the cloud
    // pointer during construction, so creating the cloud in SetUp would be too late.
    static void SetUpTestSuite() {
        cloud = new NimbravaTest::LocalCloud();
        cloud->setAccount(kRegionAccount, kRegionAccountPassword);
    }
    // Runs once the last test's fixture is gone, so no client made from the cloud is left when it
    // is deleted.
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // A camera of the protocol, new for each test, so no test sees another's regions.
    std::string newCamera(const std::string& protocol) {
        // Static, because the cloud outlives each test and a per-test counter would repeat
        // serials. Both protocols share it: if the first camera made is second-generation and the
        // process id is 123456, its serial is RGN2G1X3456.
        static int made = 0;
        const std::string serial = (protocol == "ROROZEDA2" ? "RGN2G" : "RGNCL") + std::to_string(++made) + "X" +
                                   std::to_string(getpid() % 10000);
        // Holds what both routes need: "admin" and the password are what relay sends, and the
        // account is the one transCmd signs in with.
        cloud->addDevice({serial, kRegionCameraPassword, "Yard", "IPC", protocol, "admin", 1, true, kRegionAccount, ""});
        return serial;
    }
    // The device's answer to a command through the relay; null when the relay answered without one.
    json relay(const std::string& serial, const std::string& method, json param) {
        // The command travels as JSON text inside the JSON body, so it is dumped to a string
        // first. Here it is indented, in transCmd compact, and the cloud has to read both.
        const json command{{"method", method}, {"param", std::move(param)}};
        // The full reply stays in last, so a test can still check the cloud's own code and body
        // when the device's answer is missing.
        last = client.call("POST", "/relay", {{"sn", serial}, {"user", "admin"}, {"password", kRegionCameraPassword},
                                              {"protocol", "ROROZEDA2"}, {"data", command.dump(2)}});
        // Gives one of three things: null when "data" is absent or not a string, a discarded value
        // when the text doesn't parse (the false argument turns exceptions off), or the device's
        // parsed answer.
        return last.json.contains("data") && last.data().is_string() ? json::parse(last.data().get<std::string>(), nullptr, false)
                                                                     : json();
    }
    // The device's answer to a command through the device service.
    json transCmd(const std::string& serial, const std::string& method, json param) {
        // Signs in on the first command only; the fixture is new for each test, so each test that
        // comes here gets its own session.
        if (token.empty()) token = client.signIn(kRegionAccount, kRegionAccountPassword);
        const json command{{"method", method}, {"param", std::move(param)}};
        // This route names the account's session instead of the camera's user and password, and
        // sends the channel as text.
        last = client.call("POST", "/v1/udms/trans_cmd", {{"deviceSn", serial}, {"channelId", "0"}, {"data", command.dump()}}, token);
        return last.json.contains("data") && last.data().is_string() ? json::parse(last.data().get<std::string>(), nullptr, false)
                                                                     : json();
    }
    // Lets one table of cases run over either route. Every protocol other than "ROROZEDA2" goes
    // through trans_cmd.
    json ask(const std::string& protocol, const std::string& serial, const std::string& method, json param) {
        return protocol == "ROROZEDA2" ? relay(serial, method, std::move(param)) : transCmd(serial, method, std::move(param));
    }
    // Each set on a camera of its own: a taken one kept as sent, a refused one leaving the device as it was.
    void expectSets(const char* protocol, const std::vector<SetCase>& cases) {
        // The ASSERT below returns from this whole function, so a missing answer also skips the
        // cases after it; the EXPECT checks let the loop go on.
        for (const SetCase& item : cases) {
            SCOPED_TRACE(std::string(protocol) + " " + item.name);
            const std::string serial = newCamera(protocol);
            // The position found in one copy of the name is used on another, equal copy. For
            // "mdetect_set_param" it is 7, and replacing 5 characters there gives
            // "mdetect_get_param".
            const std::string get = std::string(item.method).replace(std::string(item.method).find("_set_"), 5, "_get_");
            // Read before the set, so that a refused set can be held against the full earlier
            // result and not just against the regions it sent.
            const json before = ask(protocol, serial, get, {{"channelid", 0}});
            const json answer = ask(protocol, serial, item.method, item.param);
            // A null or unreadable answer would make the member lookups below throw, so it has to
            // stop here.
            ASSERT_TRUE(answer.is_object());
            const json after = ask(protocol, serial, get, {{"channelid", 0}});
            if (!item.taken) {
                EXPECT_EQ(answer["error"]["errorcode"], 32602);
                EXPECT_EQ(after["result"], before["result"]) << "a refused set changes nothing";
                continue;
            }
            EXPECT_EQ(answer["error"]["errorcode"], 0) << answer.dump();
            // Kept as sent: the object itself, or what "md" holds; never "channelid" or "md" as members.
            json sent = item.param.contains("md") ? item.param["md"] : item.param;
            // Works on a copy, leaving the case untouched. Where "md" was unwrapped there is no
            // "channelid" inside, and erasing an absent key does nothing.
            sent.erase("channelid");
            // Checks only what was sent, since the read also tells members of the device's own. An
            // "md" with "bEnable", "own" and "rects" gives three checks, and "maxRectW" in the
            // result is ignored.
            for (const auto& [member, value] : sent.items()) EXPECT_EQ(after["result"][member], value) << member;
            EXPECT_FALSE(after["result"].contains("md"));
            EXPECT_FALSE(after["result"].contains("channelid"));
        }
    }
    // Returns -1 for a null or unreadable answer, or for an error without a code. That equals none
    // of the codes the tests expect, so silence can't pass as success.
    static long long errorcode(const json& answer) {
        return answer.is_object() ? answer["error"].value("errorcode", -1LL) : -1;
    }

    // Owned by the suite's set-up and tear-down; tests use it but must not delete it.
    static NimbravaTest::LocalCloud* cloud;
    CloudClient client{*cloud};
    // Empty until transCmd first signs in. A test that calls the client directly with a session
    // has to fill it itself.
    std::string token;
    // Overwritten by each relay or transCmd call, reads included, so it must be checked before the
    // next command. Direct client calls don't touch it.
    CloudReply last;
};

// A static data member needs this definition outside the class. It stays null until SetUpTestSuite
// runs.
NimbravaTest::LocalCloud* LocalCloudRegionCommandsTest::cloud = nullptr;

// Also fixes how a new camera starts: motion detection has one rectangle over the full frame,
// while the face and perimeter lists are empty.
TEST_F(LocalCloudRegionCommandsTest, EveryReadTellsItsSpaceLimitsAndRegions) {
    const std::string second = newCamera("ROROZEDA2"), cloudCamera = newCamera("PUBLICCLOUD");
    const struct {
        // Refers to one of the two strings above, which outlive the table.
        const std::string& serial;
        const char* protocol;
        const char* method;
        json expected;  // each member's value
    } reads[] = {
        {second, "ROROZEDA2", "mdetect_get_param", {{"maxRectW", 8192}, {"maxRectH", 8192}, {"rects", json::array({rect(0, 0, 8192, 8192)})}}},
        {second, "ROROZEDA2", "ivp_facercg_get_param", {{"maxW", 8192}, {"maxH", 8192}, {"stRect", json::array()}}},
        {second, "ROROZEDA2", "ivp_rl_get_param", {{"maxRectW", 8192}, {"maxRectH", 8192}, {"stRegion", json::array()}}},
        {second, "ROROZEDA2", "intelligence_ebike_detection_get_param", {{"max_region_cnt", 4}, {"everyregion_max_point_cnt", 6}}},
        {cloudCamera, "PUBLICCLOUD", "mdetect_get_param",
         {{"maxRectW", 22}, {"maxRectH", 18}, {"maxRect", 4}, {"rects", json::array({rect(0, 0, 22, 18)})}}},
        {cloudCamera, "PUBLICCLOUD", "ivp_rl_get_param",
         {{"maxRegion", 4}, {"maxRectW", 22}, {"maxRectH", 18}, {"stRegion", json::array()}}},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(std::string(read.protocol) + " " + read.method);
        const json answer = ask(read.protocol, read.serial, read.method, {{"channelid", 0}});
        // Must hold before the loop looks into "result"; the raw reply is printed because a failed
        // command may have no device answer to show.
        ASSERT_EQ(errorcode(answer), 0) << last.body;
        // Members not listed in the table go unchecked, so the device may tell more than these.
        for (const auto& [member, value] : read.expected.items()) EXPECT_EQ(answer["result"][member], value) << member;
    }
}

// Each limit is tried from both sides: four rectangles or regions pass and five fail, six e-bike
// points pass while seven or two fail. Perimeter regions are held to the space and the count but
// not to a shape, so a single point or a line with mode 5 is taken here, though the cloud cameras
// refuse mode 5.
TEST_F(LocalCloudRegionCommandsTest, SecondGenerationSetsTakeWhatFitsAndRefuseTheRest) {
    // The fractions have to come back exactly as sent. The last rectangle ends at 4096 + 4096.5 =
    // 8192.5, half a unit past the space, and is still taken; the refused one further down ends at
    // 8000 + 200 = 8200.
    const json fourRects = json::array({rect(0, 0, 100, 100), rect(998.4000244140625, 499.20001220703125, 1000, 500),
                                        rect(8000, 8000, 192, 192), rect(4096, 0, 4096.5, 8192)});
    // "own" is no member the device knows from its reads; it is there to show that unfamiliar
    // members are kept too.
    const auto md = [](json rects) { return json{{"channelid", 0}, {"md", {{"bEnable", true}, {"own", "kept"}, {"rects", rects}}}}; };
    // Face rectangles sit directly in the param under "stRect", with no "md" around them.
    const auto face = [](json rects) { return json{{"channelid", 0}, {"bIVPFaceRCGEn", true}, {"stRect", rects}}; };
    const auto rl = [](json list) { return json{{"channelid", 0}, {"bEnable", true}, {"own", 7}, {"stRegion", list}}; };
    const auto ebike = [](json list) { return json{{"channelid", 0}, {"enable", true}, {"regions", list}}; };
    // E-bike regions name their list "points", not "stPoints", and carry neither type nor mode.
    const auto ebikeRegion = [](std::vector<std::pair<double, double>> list) { return json{{"points", points(list)}}; };
    // E-bike coordinates run to 65535 instead of 8192. The corners show that the far edge is
    // included; 65537 in a later case is refused.
    const json square = ebikeRegion({{0, 0}, {65535, 0}, {65535, 65535}, {0, 65535}});
    const std::vector<SetCase> cases = {
        {"four rectangles, with fractions, to the far edge", "mdetect_set_param", md(fourRects), true},
        {"no rectangle", "mdetect_set_param", md(json::array()), true},
        {"five rectangles", "mdetect_set_param", md(times(rect(0, 0, 10, 10), 5)), false},
        {"a rectangle left of the space", "mdetect_set_param", md(json::array({rect(-1, 0, 10, 10)})), false},
        {"a rectangle past the right edge", "mdetect_set_param", md(json::array({rect(8000, 0, 200, 10)})), false},
        {"a height past the space", "mdetect_set_param", md(json::array({rect(0, 0, 10, 8194)})), false},
        {"a width that is no number", "mdetect_set_param", md(json::array({{{"x", 0}, {"y", 0}, {"w", "10"}, {"h", 10}}})), false},
        {"a rectangle that is no object", "mdetect_set_param", md(json::array({1})), false},
        {"rectangles that are no list", "mdetect_set_param", md(json::object()), false},
        {"four face rectangles", "ivp_facercg_set_param", face(times(rect(10, 10, 500, 500), 4)), true},
        {"five face rectangles", "ivp_facercg_set_param", face(times(rect(10, 10, 500, 500), 5)), false},
        {"a face rectangle past the space", "ivp_facercg_set_param", face(json::array({rect(0, 9000, 10, 10)})), false},
        {"two lines and two polygons", "ivp_rl_set_param",
         rl(json::array({region(1, kLine, 2), region(0, kTriangle), region(1, kLine, 5),
                         region(0, points({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 9}}))})),
         true},
        {"five regions", "ivp_rl_set_param", rl(times(region(1, kLine, 0), 5)), false},
        {"a point past the space", "ivp_rl_set_param", rl(json::array({region(0, points({{0, 0}, {9000, 0}, {0, 10}}))})), false},
        {"a point below 0", "ivp_rl_set_param", rl(json::array({region(1, points({{0, -0.5}, {10, 10}}))})), false},
        // What the editors pass back untouched, whatever its points.
        {"a region of one point", "ivp_rl_set_param", rl(json::array({region(0, points({{5, 5}}))})), true},
        {"a region whose points are no list", "ivp_rl_set_param", rl(json::array({{{"type", 0}, {"stPoints", 5}}})), false},
        {"no region", "ivp_rl_set_param", rl(json::array()), true},
        {"four full-frame e-bike regions", "intelligence_ebike_detection_set_param", ebike(times(square, 4)), true},
        {"six points", "intelligence_ebike_detection_set_param",
         ebike(json::array({ebikeRegion({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 50}})})), true},
        {"five e-bike regions", "intelligence_ebike_detection_set_param", ebike(times(square, 5)), false},
        {"seven points", "intelligence_ebike_detection_set_param",
         ebike(json::array({ebikeRegion({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 60}})})), false},
        {"two points", "intelligence_ebike_detection_set_param", ebike(json::array({ebikeRegion({{0, 0}, {10, 10}})})), false},
        {"a point past 65535", "intelligence_ebike_detection_set_param",
         ebike(json::array({ebikeRegion({{0, 0}, {65537, 0}, {0, 10}})})), false},
    };
    expectSets("ROROZEDA2", cases);
}

// The grid is 22 by 18, and shape counts as well: a line needs two points and a mode of 0, 1 or 2,
// an area of two or eleven points is refused, and so is type 2. A rectangle at x 10 with width 13
// ends at 23, one past the edge.
TEST_F(LocalCloudRegionCommandsTest, CloudSetsTakeWhatFitsAndRefuseTheRest) {
    const auto md = [](json rects) { return json{{"channelid", 0}, {"md", {{"bEnable", true}, {"sensitivity", 2}, {"rects", rects}}}}; };
    const auto rl = [](json list) { return json{{"channelid", 0}, {"bEnable", true}, {"nSen", 40}, {"stRegion", list}}; };
    // Four points inside the grid, valid by itself, so five copies are refused for their count
    // alone.
    const json area = region(0, points({{1, 1}, {20, 1}, {20, 17}, {1, 17}}));
    const std::vector<SetCase> cases = {
        {"four rectangles", "mdetect_set_param", md(times(rect(0, 0, 22, 18), 4)), true},
        {"no rectangle", "mdetect_set_param", md(json::array()), true},
        {"five rectangles", "mdetect_set_param", md(times(rect(0, 0, 5, 5), 5)), false},
        {"a rectangle past the right edge", "mdetect_set_param", md(json::array({rect(10, 0, 13, 5)})), false},
        {"a y below 0", "mdetect_set_param", md(json::array({rect(0, -2, 5, 5)})), false},
        {"an area and lines of each direction", "ivp_rl_set_param",
         rl(json::array({area, region(1, points({{0, 9}, {22, 9}}), 0), region(1, points({{0, 9}, {22, 9}}), 1),
                         region(1, points({{3, 0}, {3, 18}}), 2)})),
         true},
        {"no region", "ivp_rl_set_param", rl(json::array()), true},
        {"five regions", "ivp_rl_set_param", rl(times(area, 5)), false},
        {"a region of type 2", "ivp_rl_set_param", rl(json::array({region(2, points({{1, 1}, {2, 2}, {3, 1}}))})), false},
        {"a type that is a text", "ivp_rl_set_param", rl(json::array({{{"type", "0"}, {"stPoints", kTriangle}}})), false},
        {"a line of three points", "ivp_rl_set_param", rl(json::array({region(1, points({{1, 1}, {2, 2}, {3, 3}}), 0)})), false},
        {"a line without a direction", "ivp_rl_set_param", rl(json::array({region(1, points({{1, 1}, {2, 2}}), 5)})), false},
        {"an area of two points", "ivp_rl_set_param", rl(json::array({region(0, points({{1, 1}, {2, 2}}))})), false},
        {"an area of eleven points", "ivp_rl_set_param", rl(json::array({region(0, times({{"x", 1}, {"y", 1}}, 11))})), false},
        {"an area past the space", "ivp_rl_set_param", rl(json::array({region(0, points({{1, 1}, {24, 1}, {1, 5}}))})), false},
    };
    expectSets("PUBLICCLOUD", cases);
}

// These sets can't go through expectSets, which wants each sent member read back as sent. Here the
// set succeeds, but the limits it carried are dropped: 100 goes in for "maxRectW" and 8192 comes
// out.
TEST_F(LocalCloudRegionCommandsTest, TheSpaceAndLimitsStayTheDevicesWhateverASetCarries) {
    const std::string second = newCamera("ROROZEDA2"), cloudCamera = newCamera("PUBLICCLOUD");
    ASSERT_EQ(errorcode(relay(second, "mdetect_set_param",
                              {{"channelid", 0}, {"md", {{"maxRectW", 100}, {"maxRectH", 100}, {"rects", json::array()}}}})), 0);
    EXPECT_EQ(relay(second, "mdetect_get_param", {{"channelid", 0}})["result"]["maxRectW"], 8192);
    // No "regions" is sent at all, and the set still succeeds: a missing list is not an error.
    ASSERT_EQ(errorcode(relay(second, "intelligence_ebike_detection_set_param",
                              {{"channelid", 0}, {"max_region_cnt", 8}, {"everyregion_max_point_cnt", 20}})), 0);
    const json ebike = relay(second, "intelligence_ebike_detection_get_param", {{"channelid", 0}})["result"];
    EXPECT_EQ(ebike["max_region_cnt"], 4);
    EXPECT_EQ(ebike["everyregion_max_point_cnt"], 6);
    // The same for the cloud camera: without "stRegion" the set is taken, and the limits in it
    // change nothing.
    ASSERT_EQ(errorcode(transCmd(cloudCamera, "ivp_rl_set_param", {{"channelid", 0}, {"maxRegion", 9}, {"maxRectW", 1000}})), 0);
    const json perimeter = transCmd(cloudCamera, "ivp_rl_get_param", {{"channelid", 0}})["result"];
    EXPECT_EQ(perimeter["maxRegion"], 4);
    EXPECT_EQ(perimeter["maxRectW"], 22);
}

// The scripted facts must steer both sides alike: the read tells them and the set is checked
// against them. With "maxRectW" 640, the read says 640 and a rectangle 700 wide is refused.
TEST_F(LocalCloudRegionCommandsTest, AScriptedSpaceIsWhatTheDeviceTellsAndChecksWith) {
    struct Case {
        const char* protocol;
        // Completes the setting's key "regions:<kind>". It isn't always the start of the method's
        // name: "ebike" belongs to "intelligence_ebike_detection_set_param".
        const char* kind;
        // The members to override. A null value takes the member out of the read instead of
        // telling null.
        json facts;
        const char* method;
        json param;
        bool taken;
        const char* told;  // the member the read then tells (null: absent)
    };
    // Both fit the grid, so only the scripted "maxRect" decides: 1 refuses the two, 0 takes them.
    const json twoRects = json::array({rect(0, 0, 5, 5), rect(5, 5, 5, 5)});
    // Three are refused when "maxRegion" is 0; the first two alone are taken when it is absent.
    const json threeAreas = times(region(0, points({{1, 1}, {5, 1}, {3, 4}})), 3);
    // A 0 means different things by member. For "maxRectW" it is a real bound, so a point at x 1
    // is refused; for "max_region_cnt" and "everyregion_max_point_cnt" it doesn't forbid anything
    // sent here, and four regions of ten points pass. The value 1e300 fits no integer type, yet
    // five regions must still be taken.
    const Case cases[] = {
        {"ROROZEDA2", "ivp_rl", {{"maxRectW", 0}}, "ivp_rl_set_param",
         {{"channelid", 0}, {"stRegion", json::array({region(1, points({{1, 1}, {2, 2}}))})}}, false, "maxRectW"},
        {"ROROZEDA2", "ivp_rl", {{"maxRectH", nullptr}}, "ivp_rl_set_param",
         {{"channelid", 0}, {"stRegion", json::array({region(1, points({{0, 0}, {0, 0}}))})}}, true, nullptr},
        {"ROROZEDA2", "mdetect", {{"maxRectW", 640}, {"maxRectH", 480}}, "mdetect_set_param",
         {{"channelid", 0}, {"md", {{"rects", json::array({rect(0, 0, 700, 10)})}}}}, false, "maxRectW"},
        {"ROROZEDA2", "ivp_facercg", {{"maxW", nullptr}, {"maxH", nullptr}}, "ivp_facercg_set_param",
         {{"channelid", 0}, {"stRect", json::array()}}, true, nullptr},
        {"ROROZEDA2", "ebike", {{"max_region_cnt", 0}, {"everyregion_max_point_cnt", 0}}, "intelligence_ebike_detection_set_param",
         {{"channelid", 0}, {"regions", times({{"points", times({{"x", 1}, {"y", 1}}, 10)}}, 4)}}, true, "max_region_cnt"},
        // Whatever a device tells: a negative count allows four, a huge one as many as are sent.
        {"ROROZEDA2", "ebike", {{"max_region_cnt", -1}}, "intelligence_ebike_detection_set_param",
         {{"channelid", 0}, {"regions", times({{"points", points({{0, 0}, {9, 0}, {0, 9}})}}, 5)}}, false, "max_region_cnt"},
        {"ROROZEDA2", "ebike", {{"max_region_cnt", 2147483647}, {"everyregion_max_point_cnt", 2147483647}},
         "intelligence_ebike_detection_set_param",
         {{"channelid", 0}, {"regions", times({{"points", times({{"x", 1}, {"y", 1}}, 12)}}, 6)}}, true, "max_region_cnt"},
        {"ROROZEDA2", "ebike", {{"max_region_cnt", 1e300}}, "intelligence_ebike_detection_set_param",
         {{"channelid", 0}, {"regions", times({{"points", points({{0, 0}, {9, 0}, {0, 9}})}}, 5)}}, true, "max_region_cnt"},
        {"ROROZEDA2", "ebike", {{"max_region_cnt", 1}}, "intelligence_ebike_detection_set_param",
         {{"channelid", 0}, {"regions", times({{"points", points({{0, 0}, {9, 0}, {0, 9}})}}, 2)}}, false, "max_region_cnt"},
        {"PUBLICCLOUD", "mdetect", {{"maxRect", 1}}, "mdetect_set_param", {{"channelid", 0}, {"md", {{"rects", twoRects}}}}, false,
         "maxRect"},
        {"PUBLICCLOUD", "mdetect", {{"maxRect", 0}}, "mdetect_set_param", {{"channelid", 0}, {"md", {{"rects", twoRects}}}}, true,
         "maxRect"},
        {"PUBLICCLOUD", "mdetect", {{"maxRect", nullptr}, {"maxRectW", nullptr}}, "mdetect_set_param",
         {{"channelid", 0}, {"md", {{"rects", json::array({rect(0, 0, 0, 5)})}}}}, true, nullptr},
        {"PUBLICCLOUD", "ivp_rl", {{"maxRegion", 0}}, "ivp_rl_set_param", {{"channelid", 0}, {"stRegion", threeAreas}}, false,
         "maxRegion"},
        {"PUBLICCLOUD", "ivp_rl", {{"maxRegion", nullptr}}, "ivp_rl_set_param",
         {{"channelid", 0}, {"stRegion", json::array({threeAreas[0], threeAreas[1]})}}, true, nullptr},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.protocol) + " " + item.kind + " " + item.facts.dump());
        const std::string serial = newCamera(item.protocol);
        // Set before the read and the set below, so that both see the scripted space.
        cloud->setDeviceSetting(serial, -1, std::string("regions:") + item.kind, plist(item.facts));
        const std::string get = std::string(item.method).replace(std::string(item.method).find("_set_"), 5, "_get_");
        // Taken before the set is sent, so what is checked below is the script's doing alone.
        const json read = ask(item.protocol, serial, get, {{"channelid", 0}})["result"];
        for (const auto& [member, value] : item.facts.items()) {
            // Absence has to be asked with contains, as looking up a missing key in a const json
            // is not allowed.
            if (value.is_null()) {
                EXPECT_FALSE(read.contains(member)) << member;
            } else {
                EXPECT_EQ(read[member], value) << member;
            }
        }
        EXPECT_EQ(errorcode(ask(item.protocol, serial, item.method, item.param)), item.taken ? 0 : 32602);
        if (item.told) {
            EXPECT_TRUE(read.contains(item.told));
        }
        // Back to the device's own space once the script goes.
        cloud->setDeviceSetting(serial, -1, std::string("regions:") + item.kind, PlistValue());
        // Only presence is checked: members the script had removed must be back once the empty
        // value has cleared it.
        const json own = ask(item.protocol, serial, get, {{"channelid", 0}})["result"];
        for (const auto& [member, value] : item.facts.items()) EXPECT_TRUE(own.contains(member)) << member;
    }
}

// The set used is a valid one, so an answer other than 0 can come only from the script. One camera
// per protocol goes through the scripts in turn, each setting replacing the one before.
TEST_F(LocalCloudRegionCommandsTest, ScriptedAnswersOfTheSetsComeBeforeTheirChecks) {
    for (const char* protocol : {"ROROZEDA2", "PUBLICCLOUD"}) {
        SCOPED_TRACE(protocol);
        const std::string serial = newCamera(protocol);
        // An empty list is taken by both protocols, as the last check of the loop confirms with 0.
        const json good = {{"channelid", 0}, {"stRegion", json::array()}};
        cloud->setDeviceSetting(serial, -1, "script:ivp_rl_set_param", plist({{"errorcode", 3208}}));
        EXPECT_EQ(errorcode(ask(protocol, serial, "ivp_rl_set_param", good)), 3208);
        // A null "data": the reply carries null where the device's text would be.
        cloud->setDeviceSetting(serial, -1, "script:ivp_rl_set_param", plist({{"data", nullptr}}));
        // The return value is ignored, because the helper gives null both for a null "data" and
        // for a missing one; last can tell them apart.
        ask(protocol, serial, "ivp_rl_set_param", good);
        // The cloud's own code stays 1000: the request went through, and only the device's part is
        // null.
        ASSERT_EQ(last.code(), 1000) << last.body;
        EXPECT_TRUE(last.json.contains("data") && last.data().is_null()) << last.body;
        cloud->setDeviceSetting(serial, -1, "script:ivp_rl_set_param", plist({{"data", ""}}));
        ask(protocol, serial, "ivp_rl_set_param", good);
        EXPECT_EQ(last.data(), "") << last.body;
        cloud->setDeviceSetting(serial, -1, "script:ivp_rl_set_param", plist({{"unreadable", true}}));
        ask(protocol, serial, "ivp_rl_set_param", good);
        // Parsed again from the raw reply without exceptions, which also requires "data" to be a
        // string and not null.
        EXPECT_TRUE(json::parse(last.data().get<std::string>(), nullptr, false).is_discarded()) << last.body;
        // With the script cleared, the same set on the same camera gets its ordinary answer.
        cloud->setDeviceSetting(serial, -1, "script:ivp_rl_set_param", PlistValue());
        EXPECT_EQ(errorcode(ask(protocol, serial, "ivp_rl_set_param", good)), 0);
    }
    // Silence through the relay: the set is carried out, its answer never comes.
    const std::string serial = newCamera("ROROZEDA2");
    cloud->setDeviceSetting(serial, -1, "script:ivp_rl_set_param", plist({{"silent", true}}));
    // Sends a region the camera didn't have, so the read below can tell whether the silent set
    // took effect.
    relay(serial, "ivp_rl_set_param", {{"channelid", 0}, {"stRegion", json::array({region(1, kLine, 1)})}});
    // The relay itself reports the missing answer, with 1003 where an answered command has 1000.
    EXPECT_EQ(last.code(), 1003) << last.body;
    // The script is still in place but names only the set, so this read is answered as usual.
    EXPECT_EQ(relay(serial, "ivp_rl_get_param", {{"channelid", 0}})["result"]["stRegion"], json::array({region(1, kLine, 1)}));
}

// Two codes are in play: the reply's own, 1000 throughout, and the one in each device's entry,
// which the script changes.
TEST_F(LocalCloudRegionCommandsTest, TheRealtimeRequestAnswersAsScripted) {
    const std::string serial = newCamera("PUBLICCLOUD");
    // The request below goes straight through the client and not through transCmd, so the session
    // has to be opened here.
    if (token.empty()) token = client.signIn(kRegionAccount, kRegionAccountPassword);
    const json body = {{"deviceChannels", json::array({{{"deviceSn", serial}, {"channelId", 0}, {"streamId", 1}}})}};
    // Sends the same body each time, so differences between replies come from the script set in
    // between.
    const auto realtime = [&] { return client.call("POST", "/v1/udms/device/media/get_realtime_url", body, token); };
    const CloudReply normal = realtime();
    ASSERT_EQ(normal.code(), 1000) << normal.body;
    EXPECT_EQ(normal.data()[0]["code"], 1000);
    EXPECT_EQ(normal.data()[0]["streamId"], 1);
    EXPECT_TRUE(normal.data()[0].contains("password"));
    cloud->setDeviceSetting(serial, -1, "script:realtime", plist({{"code", 3208}}));
    const CloudReply refused = realtime();
    ASSERT_EQ(refused.code(), 1000) << refused.body;
    EXPECT_EQ(refused.data()[0]["code"], 3208);
    EXPECT_FALSE(refused.data()[0].contains("password")) << "a refused entry carries no connect facts";
    // A scripted "data" replaces the whole list and not one entry, so the reply is compared as a
    // whole and no entry is looked up.
    for (const json& data : {json(nullptr), json::array()}) {
        cloud->setDeviceSetting(serial, -1, "script:realtime", plist({{"data", data}}));
        const CloudReply scripted = realtime();
        ASSERT_EQ(scripted.code(), 1000) << scripted.body;
        EXPECT_EQ(scripted.data(), data) << scripted.body;
    }
    cloud->setDeviceSetting(serial, -1, "script:realtime", PlistValue());
    // After clearing, the normal entry returns, so the scripts left nothing behind on the camera.
    EXPECT_EQ(realtime().data()[0]["code"], 1000);
}

}  // namespace
