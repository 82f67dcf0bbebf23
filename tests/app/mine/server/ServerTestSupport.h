#pragma once
// What the tests of both modes' service pages share: entries as the service writes them, the list's reply
// data set on the local service for the test, forced failures, the page at the root of a navigation controller
// with its first reply handled, its cells and headers as the grid makes them, and taps on them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Foundation/NSJSONSerialization.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UITableView.h"
#include "app/share/mine/MySharePagesTestSupport.h"
#include "mine/SASeverCell.h"
#include "mine/SASeverHeaderView.h"
#include "mine/SAServerController.h"
#include "network/SAAppSettings.h"

namespace ServerTest {

using namespace MyShareTest;
using json = nlohmann::json;
using NimbravaTest::hex;

inline constexpr const char* kListPath = SAServerController::kListPath;

// An entry; an empty field is left out of the entry.
inline json entry(const std::string& type, const std::string& title, const std::string& status = "1",
                  const std::string& serviceType = "1", const std::string& serviceUrl = {},
                  const std::string& photoUrl = {}) {
    json item = {{"type", type}, {"title", title}};
    if (!status.empty()) item["status"] = status;
    if (!serviceType.empty()) item["serviceType"] = serviceType;
    if (!serviceUrl.empty()) item["serviceUrl"] = serviceUrl;
    if (!photoUrl.empty()) item["photoUrl"] = photoUrl;
    return item;
}

inline PlistValue plist(const json& value) {
    const std::string text = value.dump();
    return NSJSONSerialization::JSONObjectWithData(std::string_view(text));
}

// A reply of a failure kind forced on the list: "code" (refused), "http" (500), "drop", "text" (a body that is
// no JSON), "nodata" (1000 without data).
inline ForcedReply failedListReply(const std::string& kind) {
    ForcedReply reply;
    reply.path = kListPath;
    if (kind == "code") reply = refusedUndone(kListPath, 1001);
    if (kind == "http") reply.httpStatus = 500;
    if (kind == "drop") reply = dropped(kListPath);
    if (kind == "text") reply = withBody(kListPath, "<html>not json</html>");
    if (kind == "nodata") reply = withBody(kListPath, R"({"code":1000,"msg":"success"})");
    return reply;
}

// Every kind failedListReply knows, with what it stands for; each ends in the empty view.
inline const std::vector<std::pair<const char*, const char*>>& listFailures() {
    static const std::vector<std::pair<const char*, const char*>> kinds = {
        {"code other than 1000", "code"}, {"HTTP 500", "http"},       {"a dropped connection", "drop"},
        {"a body that is not JSON", "text"}, {"a reply without data", "nodata"}};
    return kinds;
}

// A service page (either mode's) at the root of a navigation controller, against the list of its type.
template <class Page> class ServiceGridPageTest : public SharePageTest {
protected:
    explicit ServiceGridPageTest(std::string type) : appType(std::move(type)) {}
    void SetUp() override {
        SharePageTest::SetUp();
        // The service's own host is the application's web host, as the settings of a run name it.
        SAAppSettings settings = SAAppSettings::shared();
        settings.webBaseURL = cloud().baseURL();
        SAAppSettings::setShared(settings);
        SARequestManager::sharedManager()->setStatus(2);
    }
    void TearDown() override {
        page.reset();
        cloud().clearServiceCentre(appType);
        SharePageTest::TearDown();
    }
    // The list's data from now on (null: the service's own entries).
    PlistValue serve(const json& data) { return cloud().setServiceCentre(plist(data), appType); }
    // The page at the root of the stack, its first reply handled.
    std::shared_ptr<Page> open() {
        page = show(NSNew<Page>());
        EXPECT_TRUE(waitFor([&] { return page->loadCount() >= 1; }, 20)) << "the first list reply";
        settle();
        return page;
    }
    UICollectionView& grid() { return *page->collectionView(); }
    SASeverCell::Ptr cell(NSInteger section, NSInteger item) {
        const NSIndexPath path = NSIndexPath::indexPathForItem(item, section);
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<SASeverCell>(grid().cellForItemAtIndexPath(path));
    }
    // The title of each group and the titles of its entries, as the grid shows them.
    std::vector<std::pair<std::string, std::vector<std::string>>> shownGroups() {
        std::vector<std::pair<std::string, std::vector<std::string>>> groups;
        window->layoutIfNeeded();
        for (NSInteger section = 0; section < grid().numberOfSections(); ++section) {
            auto header = std::dynamic_pointer_cast<SASeverHeaderView>(grid().supplementaryViewForElementKind(
                UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, section)));
            groups.emplace_back(header ? header->titleLabel->text() : "(no header)", std::vector<std::string>{});
            for (NSInteger item = 0; item < grid().numberOfItemsInSection(section); ++item) {
                auto shown = cell(section, item);
                groups.back().second.push_back(shown ? shown->titleLabel.lock()->text() : "(no cell)");
            }
        }
        return groups;
    }
    bool emptyShows() { return page->collectionView()->backgroundView() == page->emptyView(); }
    void tapCell(NSInteger section, NSInteger item) {
        auto shown = cell(section, item);
        ASSERT_TRUE(shown) << section << "/" << item;
        input->tap(shown);
        settle();
    }

    const std::string appType;
    std::shared_ptr<Page> page;
};

class ServerPageTest : public ServiceGridPageTest<SAServerController> {
protected:
    ServerPageTest() : ServiceGridPageTest("IOS") {}
};

}  // namespace ServerTest
