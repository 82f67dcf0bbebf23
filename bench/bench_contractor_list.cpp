// The installer's remote-operation list taking a reply of 200 granted devices (40 NVRs of 16 channels, 160 cameras)
// to its table shown.
//
// Pair:
// - ListReply: ours is SAContractorsRemoteOperationController on a navigation controller of the 375 x 667 main
//   window at scale 2, loaded once (not timed); one iteration runs from its list request (nes_getList, as the
//   pull-to-refresh calls it) until the reply has been read into its models on the global queue, installed on the
//   main run loop and the table reloaded, then lays the window out (the table's visible rows made) and draws it.
//   The bare side posts the same request with libcurl on a worker thread of its own, parses the reply there with
//   nlohmann-json, fills plain structs in a loop (each channel completed from its device), posts the list once to
//   the main run loop, where a plain table of the same sections, heights and visible rows (a cell with an icon, a
//   title and a button, an NVR's header with its arrow, icon and serial) is reloaded, and lays the same window out
//   and draws it. The reply is the same for both: the local cloud instance (started in test mode by the tests'
//   launcher) answers the list path with it. Both measure the CPU time of the whole process.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "ContractorBench.h"
#include "LocalCloudBench.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewHeaderFooterView.h"
#include "contractor/SAContractorsRemoteOperationController.h"
#include "network/SAUserInfo.h"
#include "support/LocalCloud.h"

namespace {

NIMBRAVA_BENCH_GOAL(ListReply, 2.0);

constexpr int kRecorders = 40, kCameras = 160, kRecorderChannels = 16;

using NimbravaBench::processCPUSeconds;

// Every fifth device an NVR of 16 channels, the others cameras of one channel; logins and abilities as granted.
std::string listReply() {
    nlohmann::json devices = nlohmann::json::array();
    for (int i = 0; i < kRecorders + kCameras; ++i) {
        const bool recorder = i % 5 == 0;
        const std::string serial = (recorder ? "NBVNVR" : "NBVIPC") + std::to_string(100000 + i);
        nlohmann::json channels = nlohmann::json::array();
        for (int c = 0; c < (recorder ? kRecorderChannels : 1); ++c)
            channels.push_back({{"channelId", std::to_string(c)},
                                {"channelName", "Channel " + std::to_string(c + 1)},
                                {"channelAbility", {"ptz", "talk", "light"}}});
        devices.push_back({{"deviceSn", serial},
                           {"deviceName", (recorder ? "Recorder " : "Camera ") + std::to_string(i)},
                           {"deviceType", recorder ? "NVR" : "IPC"},
                           {"accessProtocol", i % 3 == 0 ? "ROROZEDA2" : "PUBLICCLOUD"},
                           {"deviceUser", "admin"},
                           {"devicePwd", "Granted-" + std::to_string(700000 + i)},
                           {"ability", {"ptz", "talk", "cloud"}},
                           {"channelList", channels}});
    }
    return nlohmann::json{{"code", 1000}, {"msg", "success"}, {"data", {{"deviceList", devices}}}}.dump();
}

NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud& made =
        LocalCloudBench::sharedCloudAnswering(SAContractorsRemoteOperationController::kListPath, listReply());
    return made;
}

using ContractorBench::Screen;
using ContractorBench::screen;

void Ours_ListReply(benchmark::State& state) {
    cloud();
    if (UIScreen::mainScreen()->bounds().size.width != 375) return state.SkipWithError("not the 375-point screen");
    Screen& s = screen();
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<SAContractorsRemoteOperationController>();
    s.navigation->pushViewController(page, false);
    // The first load, which the page starts itself.
    loop->runUntil([&] { return page->loadCount() > 0; }, 20);
    loop->runUntilIdle();
    s.window()->layoutIfNeeded();
    s.window()->render();
    size_t sections = 0, visible = 0;
    for (auto _ : state) {
        const uint64_t loads = page->loadCount();
        const double before = processCPUSeconds();
        page->nes_getList();
        const bool loaded = loop->runUntil([&] { return page->loadCount() > loads; }, 20);
        s.window()->layoutIfNeeded();
        s.window()->render();
        state.SetIterationTime(processCPUSeconds() - before);
        sections = page->dataArr().size();
        visible = page->tableView->visibleCells().size();
        if (!loaded || sections != size_t(kRecorders + kCameras)) {
            state.SkipWithError("the list did not show the 200 devices");
            break;
        }
    }
    state.counters["devices"] = double(sections);
    state.counters["visibleRows"] = double(visible);
    s.navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

// --- Bare -----------------------------------------------------------------------------------------

struct PlainChannel {
    std::string serial, name, type, protocol, user, password, channelId, channelName, deviceName;
    std::vector<std::string> abilities;
};

struct PlainDevice {
    PlainChannel device;
    bool recorder = false, open = false;
    std::vector<PlainChannel> channels;
};

std::vector<std::string> textsOf(const nlohmann::json& list) {
    std::vector<std::string> texts;
    if (!list.is_array()) return texts;
    for (const auto& item : list)
        if (item.is_string()) texts.push_back(item.get<std::string>());
    return texts;
}

PlainChannel plainOf(const nlohmann::json& item) {
    PlainChannel made;
    made.serial = item.value("deviceSn", "");
    made.deviceName = item.value("deviceName", "");
    made.type = item.value("deviceType", "");
    made.protocol = item.value("accessProtocol", "");
    made.user = item.value("deviceUser", "");
    made.password = item.value("devicePwd", "");
    made.channelId = item.value("channelId", "");
    made.channelName = item.value("channelName", "");
    made.abilities = textsOf(item.value("channelAbility", nlohmann::json()));
    return made;
}

std::vector<PlainDevice> devicesOf(const std::string& reply) {
    std::vector<PlainDevice> devices;
    const auto json = nlohmann::json::parse(reply, nullptr, false);
    if (!json.is_object() || json.value("code", 0) != 1000 || !json.contains("data") || !json["data"].is_object()) return devices;
    const auto& list = json["data"].value("deviceList", nlohmann::json());
    if (!list.is_array()) return devices;
    for (const auto& item : list) {
        if (!item.is_object()) continue;
        PlainDevice device;
        device.device = plainOf(item);
        device.recorder = device.device.type == "NVR";
        device.device.name = device.device.serial;
        for (const auto& entry : item.value("channelList", nlohmann::json::array())) {
            if (!entry.is_object()) continue;
            PlainChannel channel = plainOf(entry);
            channel.type = device.device.type;
            channel.serial = device.device.serial;
            channel.protocol = device.device.protocol;
            channel.password = device.device.password;
            channel.user = device.device.user;
            channel.deviceName = device.device.deviceName;
            channel.name = device.recorder ? channel.serial + "_" + std::to_string(std::atol(channel.channelId.c_str()) + 1)
                                           : channel.serial;
            device.channels.push_back(std::move(channel));
        }
        devices.push_back(std::move(device));
    }
    return devices;
}

// A plain table of the same sections: an NVR closed under a 50-point header, a camera's first channel as a row.
class PlainRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<PlainDevice> devices;
    UIImage::Ptr cameraIcon = UIImage::imageNamed("device_IPC"), recorderIcon = UIImage::imageNamed("device_NVR"),
                 arrow = UIImage::imageNamed("home_section_up");

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(devices.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override {
        const auto& device = devices[size_t(section)];
        if (!device.recorder) return 1;
        return device.open ? NSInteger(device.channels.size()) : 0;
    }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("plain", path);
        const auto& device = devices[size_t(path.section)];
        const size_t row = size_t(path.row);
        const std::string title = row < device.channels.size() ? device.channels[row].name : std::string();
        if (cell->contentView()->subviews().empty()) {
            auto icon = NSAlloc<UIImageView>();
            icon->initWithFrame(CGRectMake(16, 13, 40, 40));
            icon->setImage(cameraIcon);
            auto label = NSAlloc<UILabel>();
            label->initWithFrame(CGRectMake(71, 24, 200, 18));
            label->setFont(UIFont::systemFontOfSize(16));
            auto button = UIButton::buttonWithType(UIButtonTypeCustom);
            button->setFrame(CGRectMake(375 - 16 - 66, 19, 66, 28));
            button->setTitle("debugging", UIControlStateNormal);
            button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
            button->layer()->setCornerRadius(14);
            cell->contentView()->addSubview(icon);
            cell->contentView()->addSubview(label);
            cell->contentView()->addSubview(button);
        }
        std::static_pointer_cast<UILabel>(cell->contentView()->subviews()[1])->setText(title);
        return cell;
    }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 66; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override {
        const auto& device = devices[size_t(section)];
        return device.recorder && !device.channels.empty() ? 50 : 0.01;
    }
    UIView::Ptr viewForHeaderInSection(UITableView& table, NSInteger section) override {
        const auto& device = devices[size_t(section)];
        if (!device.recorder) return nullptr;
        auto header = table.dequeueReusableHeaderFooterViewWithIdentifier("plainHeader");
        if (!header) {
            header = NSAlloc<UITableViewHeaderFooterView>();
            header->initWithReuseIdentifier("plainHeader");
            auto arrowView = NSAlloc<UIImageView>();
            arrowView->initWithFrame(CGRectMake(18, 16, 18, 18));
            arrowView->setImage(arrow);
            auto icon = NSAlloc<UIImageView>();
            icon->initWithFrame(CGRectMake(51, 5, 40, 40));
            icon->setImage(recorderIcon);
            auto label = NSAlloc<UILabel>();
            label->initWithFrame(CGRectMake(106, 16, 200, 18));
            label->setFont(UIFont::systemFontOfSize(16));
            header->contentView()->addSubview(arrowView);
            header->contentView()->addSubview(icon);
            header->contentView()->addSubview(label);
        }
        std::static_pointer_cast<UILabel>(header->contentView()->subviews()[2])->setText(device.device.serial);
        return header;
    }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
};

void Bare_ListReply(benchmark::State& state) {
    auto& service = cloud();
    Screen& s = screen();
    auto loop = NSRunLoop::mainRunLoop();
    // The same place on the screen as the page's table: under the bar, above the bottom bar.
    auto holder = NSNew<UIViewController>();
    s.navigation->pushViewController(holder, false);
    s.window()->layoutIfNeeded();
    const CGRect bounds = holder->view()->bounds();
    auto table = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, bounds.size.width, bounds.size.height - SAContractorsRemoteOperationController::bottomBarHeight() - 10),
        UITableViewStylePlain);
    table->registerClass<UITableViewCell>("plain");
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // The same 58-point heading over the rows, so the same rows are visible.
    auto heading = NSAlloc<UIView>();
    heading->initWithFrame(CGRectMake(0, 0, bounds.size.width, 58));
    auto tips = NSAlloc<UILabel>();
    tips->initWithFrame(CGRectMake(16, 10, bounds.size.width - 32, 48));
    tips->setNumberOfLines(0);
    tips->setText(NSLocalizedString("waitting_to_operation", ""));
    tips->setFont(UIFont::systemFontOfSize(13));
    heading->addSubview(tips);
    table->setTableHeaderView(heading);
    auto rows = std::make_shared<PlainRows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    holder->view()->addSubview(table);
    const std::vector<std::string> fields{"Content-Type: application/json",
                                          "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
    // One easy handle for every iteration (its connection reused), run on a thread of its own each time.
    const std::string body = "{}";
    curl_slist* headerFields = BenchSupport::headerFields(fields);
    CURL* curl = BenchSupport::postingHandle(service.baseURL() + SAContractorsRemoteOperationController::kListPath,
                                             service.caFile(), headerFields, body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    size_t visible = 0;
    long connections = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        // Shared with the post, which may come after a late reply was given up.
        auto arrived = std::make_shared<bool>(false);
        std::thread worker([&, curl, arrived] {
            std::string reply;
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
            if (curl_easy_perform(curl) != CURLE_OK) reply.clear();
            auto devices = devicesOf(reply);
            dispatch_async(dispatch_get_main_queue(), [rows, table, arrived, devices = std::move(devices)]() mutable {
                rows->devices = std::move(devices);
                table->reloadData();
                *arrived = true;
            });
        });
        const bool done = loop->runUntil([&] { return *arrived; }, 20);
        s.window()->layoutIfNeeded();
        s.window()->render();
        state.SetIterationTime(processCPUSeconds() - before);
        worker.join();
        long opened = 0;
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened);
        connections += opened;
        visible = table->visibleCells().size();
        if (!done || rows->devices.size() != size_t(kRecorders + kCameras)) {
            state.SkipWithError("the bare list did not come");
            break;
        }
    }
    curl_slist_free_all(headerFields);
    curl_easy_cleanup(curl);
    state.counters["devices"] = double(rows->devices.size());
    // Connections curl had to open (1: it reused the first).
    state.counters["newConnections"] = double(connections);
    state.counters["visibleRows"] = double(visible);
    s.navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

}  // namespace

BENCHMARK(Bare_ListReply)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_ListReply)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
