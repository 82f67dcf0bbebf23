// The detection deployment page's rows rebuilt after a change of form.
//
// Pair:
// - SetupData: ours is setupData of a loaded deployment page (SADeviceDeployVC) in the perimeter form of a channel
//   without auto tracking, light effect or alarm sound: the bundle's twelve-section "Deployment" table read from
//   disk and mapped into row models, the opener's dictionaries and the page's own given to every row, the form's
//   sections picked and the three trims made. The bare side reads the same file, parses it with nlohmann-json into
//   plain row structs (the same fields), points each at the same three dictionaries, picks the same sections and
//   removes the same rows by their localised titles. Same thread (the main one), nothing sent.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "BenchWindow.h"
#include "Foundation/NSBundle.h"
#include "alarm/settings/SADeviceDeployVC.h"

namespace {

SADeviceSetModel::Ptr perimeterRow() {
    auto row = NSNew<SADeviceSetModel>();
    row->setDict({{"deviceSn", "BENCHDEPLOY1"},
                  {"channelId", "0"},
                  {"channelAbility", PlistValue::array({"motiondetect", "peopledetect", "intelligent"})},
                  {"ability", PlistValue::array({"ptz"})}});
    *row->perimeterDict = {{"bEnable", PlistValue(true)}, {"nSen", PlistValue(50LL)}};
    *row->mdetectDict = {{"bEnable", PlistValue(false)}, {"sensitivity", PlistValue(3LL)}};
    return row;
}

void Ours_SetupData(benchmark::State& state) {
    BenchSupport::ShownMainWindow mainWindow;
    auto page = NSNew<SADeviceDeployVC>();
    page->setSetModel(perimeterRow());
    page->view();
    if (page->type() != SADeviceDeployVC::perimeterOn) return state.SkipWithError("not the perimeter form");
    for (auto _ : state) {
        page->setupData();
        benchmark::DoNotOptimize(page->sources().data());
    }
    if (page->sources().size() != 5 || page->sources()[1].size() != 2 || !page->sources()[4].empty() || page->pending() != 0)
        state.SkipWithError("the rows were not trimmed as the channel asks");
}

struct BareRow {
    std::string contentKey, headerName, title, subTitle, tips, rightTitle, rightIcon, content, cell, vc;
    double headerHeight = 0, cellH = 48;
    bool isShowSubTitle = false, isShowTips = false, isShowRightTitle = false, isShowRightIcon = false, isHiddenLine = false,
         isShowSwitch = false, switchType = false;
    std::shared_ptr<NSDictionary> dict, mdetectDict, perimeterDict, traceDict, soundDict;
};

void Bare_SetupData(benchmark::State& state) {
    const std::string path = NSBundle::mainBundle()->pathForResource("Deployment", "json");
    auto opener = perimeterRow();
    auto trace = std::make_shared<NSDictionary>(), sound = std::make_shared<NSDictionary>();
    const std::string trims[] = {NSLocalizedString("device_deploy_trace", ""), NSLocalizedString("device_light_alarm", ""),
                                 NSLocalizedString("device_alarm_sound", "")};
    std::vector<std::vector<BareRow>> shown;
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const nlohmann::json table = nlohmann::json::parse(text.str(), nullptr, false);
        std::vector<std::vector<BareRow>> all;
        for (const auto& section : table) {
            auto& rows = all.emplace_back();
            for (const auto& item : section) {
                BareRow row;
                const auto text = [&](const char* key, std::string& into) {
                    if (auto found = item.find(key); found != item.end() && found->is_string()) into = found->get<std::string>();
                };
                const auto number = [&](const char* key, double& into) {
                    if (auto found = item.find(key); found != item.end() && found->is_number()) into = found->get<double>();
                };
                const auto flag = [&](const char* key, bool& into) {
                    if (auto found = item.find(key); found != item.end() && found->is_boolean()) into = found->get<bool>();
                };
                text("contentKey", row.contentKey), text("headerName", row.headerName), text("title", row.title);
                text("subTitle", row.subTitle), text("tips", row.tips), text("rightTitle", row.rightTitle);
                text("rightIcon", row.rightIcon), text("content", row.content), text("cell", row.cell), text("vc", row.vc);
                number("headerHeight", row.headerHeight), number("cellH", row.cellH);
                flag("isShowSubTitle", row.isShowSubTitle), flag("isShowTips", row.isShowTips);
                flag("isShowRightTitle", row.isShowRightTitle), flag("isShowRightIcon", row.isShowRightIcon);
                flag("isHiddenLine", row.isHiddenLine), flag("isShowSwitch", row.isShowSwitch), flag("switchType", row.switchType);
                row.dict = opener->dict, row.mdetectDict = opener->mdetectDict, row.perimeterDict = opener->perimeterDict;
                row.traceDict = trace, row.soundDict = sound;
                rows.push_back(std::move(row));
            }
        }
        shown.clear();
        for (size_t index : {0, 6, 7, 9, 11}) shown.push_back(index < all.size() ? all[index] : std::vector<BareRow>());
        const size_t trimmed[] = {1, 4, 3};
        for (size_t i = 0; i < 3; ++i) {
            auto& rows = shown[trimmed[i]];
            auto found = std::find_if(rows.begin(), rows.end(), [&](const BareRow& row) {
                return NSLocalizedString(row.title, "") == trims[i];
            });
            if (found != rows.end()) rows.erase(found);
        }
        benchmark::DoNotOptimize(shown.data());
    }
    if (shown.size() != 5 || shown[1].size() != 2 || !shown[4].empty()) state.SkipWithError("the rows were not trimmed");
}

}  // namespace

BENCHMARK(Bare_SetupData)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_SetupData)->Unit(benchmark::kMicrosecond);

NIMBRAVA_BENCH_GOAL(SetupData, 3.0);
