#pragma once
// What the tests of the installer's remote-operation list share: device entries as the service writes them,
// list replies served by the local service, the page at the root of a navigation controller with its first
// reply installed, pulls that wait for the next reply, the rows and headers as the page makes them, and the
// request log's files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EmptyState/EmptyStateView.h"
#include "PLXMacros/LVSystemCommon.h"
#include "MJRefresh/MJRefreshHeader.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewFinder.h"
#include "app/share/mine/MySharePagesTestSupport.h"
#include "contractor/SAContractorVideoPreviewController.h"
#include "contractor/SAContractorsRemoteOperationCell.h"
#include "contractor/SAContractorsRemoteOperationController.h"
#include "contractor/SAContractorsRemoteOperationHeaderView.h"
#include "contractor/SARemoteIdentifierCodeViewController.h"

namespace RemoteListTest {

using namespace MyShareTest;
using json = nlohmann::json;
using NimbravaTest::hex;

inline constexpr const char* kListPath = SAContractorsRemoteOperationController::kListPath;
inline constexpr const char* kAcceptPath = "/v1/udms/enterprise/accept_remote_operations";

inline json remoteChannel(json id, const std::string& name, json abilities = json::array()) {
    json entry = {{"channelName", name}, {"channelAbility", std::move(abilities)}};
    if (!id.is_null()) entry["channelId"] = std::move(id);
    return entry;
}

// A granted device; `channels` as the service lists them.
inline json remoteDevice(const std::string& serial, const std::string& type, const std::string& protocol, json channels,
                         const std::string& password = "grant-pass-1", const std::string& user = "grant_user") {
    return {{"deviceSn", serial},       {"deviceName", "Site " + serial}, {"accessProtocol", protocol},
            {"deviceUser", user},       {"devicePwd", password},          {"deviceType", type},
            {"ability", {"ptz", "talk"}}, {"channelList", std::move(channels)}};
}

inline std::string listReply(const json& devices) { return ok({{"deviceList", devices}}); }

class RemoteListPageTest : public SharePageTest {
protected:
    void TearDown() override {
        page.reset();
        SharePageTest::TearDown();
    }
    // The page with the service's next list reply being `body` (none: the service's own answer).
    SAContractorsRemoteOperationController::Ptr open(const std::string& body = {}) {
        if (!body.empty()) answer(kListPath, body);
        page = show(NSNew<SAContractorsRemoteOperationController>());
        settle(1);  // the refresh header's own animation, then its block
        EXPECT_TRUE(waitFor([&] { return page->loadCount() >= 1; }, 20)) << "the first list reply";
        settle();
        return page;
    }
    // Pulls the list again, the next reply being `body` (empty: the service's own), and waits for it.
    void pull(const std::string& body = {}) {
        if (!body.empty()) answer(kListPath, body);
        const uint64_t before = page->loadCount();
        page->header()->beginRefreshing();
        settle(1);
        ASSERT_TRUE(waitFor([&] { return page->loadCount() > before; }, 20));
        settle(1);
    }
    void pull(const ForcedReply& reply) {
        cloud().force(reply);
        const uint64_t before = page->loadCount();
        page->header()->beginRefreshing();
        settle(1);
        ASSERT_TRUE(waitFor([&] { return page->loadCount() > before; }, 20));
        settle(1);
    }
    UITableView& table() { return *page->tableView; }
    NSInteger rows(NSInteger section) { return table().numberOfRowsInSection(section); }
    SAContractorsRemoteOperationCell::Ptr cell(NSInteger section, NSInteger row) {
        const NSIndexPath path = NSIndexPath::indexPathForRow(row, section);
        auto made = std::dynamic_pointer_cast<SAContractorsRemoteOperationCell>(page->cellForRowAtIndexPath(table(), path));
        if (made) {
            made->setFrame(CGRectMake(0, 0, table().bounds().size.width, page->heightForRowAtIndexPath(table(), path)));
            made->layoutIfNeeded();
        }
        return made;
    }
    // The titles of the rows, section by section.
    std::vector<std::vector<std::string>> titles() {
        std::vector<std::vector<std::string>> all;
        for (NSInteger section = 0; section < table().numberOfSections(); ++section) {
            all.emplace_back();
            for (NSInteger row = 0; row < rows(section); ++row) all.back().push_back(cell(section, row)->titleLabel->text());
        }
        return all;
    }
    UIView::Ptr shown(const std::string& identifier) {
        window->layoutIfNeeded();
        return UIViewFinder::viewWithAccessibilityIdentifier(window, identifier, true);
    }
    void tapShown(const std::string& identifier) {
        auto view = shown(identifier);
        ASSERT_TRUE(view) << identifier;
        input->tap(view);
        settle();
    }
    bool emptyShows() const { return page->emptyState() && !page->emptyState()->isHidden(); }
    // Every file the request log wrote, together.
    static std::string requestLogText() {
        std::string all;
        const std::filesystem::path root = lvPathDocument() + "/RequestManageLOG";
        std::error_code error;
        if (!std::filesystem::exists(root, error)) return all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            all += text.str();
        }
        return all;
    }

    SAContractorsRemoteOperationController::Ptr page;
};

}  // namespace RemoteListTest
