// Regrouping the personal messages' edit page: 1000 loaded messages over 60 days into one section a day.
//
// Pair:
// - RegroupThousand: ours is the edit page (SAMessagePersonalListController) at the root of a navigation controller
//   on the 375 x 667 main window; a local cloud instance answered its list request with 1000 messages over 60 days
//   (given newest first, a day's messages together, as the service pages them). One iteration: handleSectionDate
//   (each message's day cut from its time, the sections built, the days parsed and sorted newest first, the
//   selection counted into the title, the table's reload) and the layout pass in which the table reloads (its
//   sections and heights read again, the rows on screen configured). The bare side groups the same 1000 time
//   texts by their first 10 characters into a hash map and sorts the days by the time ICU parses from each
//   (pattern "yyyy-MM-dd", one formatter made beforehand).

#include <benchmark/benchmark.h>

#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "BenchWindow.h"
#include "LocalCloudBench.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "messagecenter/SAMessagePersonalListController.h"
#include "support/LocalCloud.h"

namespace {

NIMBRAVA_BENCH_GOAL(RegroupThousand, 2);

constexpr int kMessages = 1000;
constexpr int kDays = 60;
constexpr const char* kPath = "/v1/uac/personal_msg/list";

// Newest first: 60 days back from 30 June 2026, 16 or 17 messages a day.
const std::vector<std::string>& createTimes() {
    static const std::vector<std::string> times = [] {
        std::vector<std::string> made;
        for (int index = 0; index < kMessages; ++index) {
            const int dayBack = index * kDays / kMessages;
            const int month = dayBack < 30 ? 6 : 5, day = dayBack < 30 ? 30 - dayBack : 31 - (dayBack - 30);
            char text[32];
            std::snprintf(text, sizeof text, "2026-%02d-%02d %02d:%02d:%02d", month, day, 23 - index % 17, index % 60,
                          (index * 7) % 60);
            made.push_back(text);
        }
        return made;
    }();
    return times;
}

std::string reply() {
    nlohmann::json items = nlohmann::json::array(), days = nlohmann::json::object();
    const auto& times = createTimes();
    for (int index = 0; index < kMessages; ++index) {
        items.push_back({{"id", kMessages - index},
                         {"msgContent", "Ann shared the camera Porch " + std::to_string(index) + " with you"},
                         {"createTime", times[size_t(index)]},
                         {"readStatus", index % 3 ? "READ" : "UNREAD"},
                         {"shareDetail", ""},
                         {"msgUuid", "uuid-" + std::to_string(index)}});
        const std::string day = times[size_t(index)].substr(0, 10);
        days[day] = days.value(day, 0) + 1;
    }
    return nlohmann::json{{"code", 1000}, {"msg", "success"}, {"data", {{"items", items}, {"dayCount", days}}}}.dump();
}

NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud& shared = LocalCloudBench::sharedCloudAnswering(kPath, reply());
    return shared;
}

void Ours_RegroupThousand(benchmark::State& state) {
    if (UIScreen::mainScreen()->bounds().size.width != 375) return state.SkipWithError("not the 375-point screen");
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    const auto& window = mainWindow.window();
    auto page = NSNew<SAMessagePersonalListController>();
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(page);
    navigation->navigationBar()->setTranslucent(false);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    auto loop = NSRunLoop::mainRunLoop();
    // The page's own first load (not timed).
    loop->runUntil([&] { return !page->isLoading() && page->dataSource().size() == size_t(kMessages); }, 20);
    loop->runUntilIdle();
    window->layoutIfNeeded();
    if (page->dataSource().size() != size_t(kMessages)) return state.SkipWithError("the messages did not come");
    for (auto _ : state) {
        page->handleSectionDate();
        window->layoutIfNeeded();
    }
    if (page->sectionSource().size() != size_t(kDays)) state.SkipWithError("not one section a day");
    state.counters["sections"] = double(page->sectionSource().size());
    window->setRootViewController(nullptr);
    loop->runUntil([] { return false; }, 1);
}

struct BareDay {
    std::string time;
    std::vector<size_t> list;
    UDate parsed = 0;
    bool readable = false;
};

void Bare_RegroupThousand(benchmark::State& state) {
    const auto& times = createTimes();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString("yyyy-MM-dd"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return state.SkipWithError("no ICU formatter");
    size_t sections = 0;
    for (auto _ : state) {
        std::vector<BareDay> days;
        std::unordered_map<std::string, size_t> at;
        for (size_t index = 0; index < times.size(); ++index) {
            std::string day = times[index].substr(0, 10);
            const auto [where, fresh] = at.try_emplace(day, days.size());
            if (fresh) days.push_back({std::move(day), {}});
            days[where->second].list.push_back(index);
        }
        for (auto& day : days) {
            const icu::UnicodeString text = icu::UnicodeString::fromUTF8(day.time);
            icu::ParsePosition position(0);
            day.parsed = format.parse(text, position);
            day.readable = position.getErrorIndex() < 0 && position.getIndex() == text.length();
        }
        std::stable_sort(days.begin(), days.end(), [](const BareDay& a, const BareDay& b) {
            if (a.readable && b.readable) return a.parsed > b.parsed;
            return a.readable && !b.readable;
        });
        benchmark::DoNotOptimize(days.data());
        sections = days.size();
    }
    if (sections != size_t(kDays)) state.SkipWithError("not one day a section");
}

}  // namespace

BENCHMARK(Bare_RegroupThousand)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_RegroupThousand)->Unit(benchmark::kMicrosecond);
