// The service tab's grid of 40 entries with their icons, from the list's reply to the grid drawn.
//
// Pair:
// - GridReply: ours is SAServerController pushed on a navigation controller of the 375 x 667 main window at scale
//   2; the local cloud instance (started in test mode by the tests' launcher) answers the list path with two groups
//   of 20 entries whose icons (96 x 96 PNG files, stored on the instance before the run) it serves from its
//   storage. Before each iteration (not timed) the image cache's memory and disk are emptied, so every icon is
//   fetched and decoded again. One iteration: net_getData until the reply is read into the groups and the grid
//   reloaded, the window laid out (the visible cells made, their icons asked), every visible icon arrived, and the
//   window drawn. The bare side posts the same request on one curl multi handle on a worker thread, parses the
//   reply with nlohmann-json into plain structs on the main run loop, reloads a plain collection view of the same
//   frame, flow layout, headers and footers, whose cells carry an image view and a title, and for each visible
//   cell fetches its icon on the same multi handle and decodes it with libpng into the cell's image, then draws
//   the window. Both measure the CPU time of the whole process (the service runs in a process of its own).

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <png.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BareCurlMulti.h"
#include "BenchGoal.h"
#include "ContractorBench.h"
#include "LocalCloudBench.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSRunLoop.h"
#include "PLXMacros/LVCGCommon.h"
#include "SDWebImage/SDImageCache.h"
#include "SDWebImage/SDWebImageDownloader.h"
#include "UIKit/UICollectionReusableView.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "mine/SASeverCell.h"
#include "mine/SAServerController.h"
#include "network/SAUserInfo.h"
#include "support/LocalCloud.h"

namespace {

NIMBRAVA_BENCH_GOAL(GridReply, 1.5);

constexpr int kEntries = 40, kIconSide = 96;

using NimbravaBench::processCPUSeconds;
using ContractorBench::Screen;
using ContractorBench::screen;

std::vector<std::string> authorised() {
    return {"Content-Type: application/json", "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
}

cairo_status_t appendPNG(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// An entry's icon: a round coloured badge with a glyph-like mark, its own colour.
std::string iconPNG(int index) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSide, kIconSide);
    cairo_t* cr = cairo_create(surface);
    cairo_arc(cr, kIconSide / 2.0, kIconSide / 2.0, kIconSide / 2.0 - 2, 0, 2 * M_PI);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, kIconSide, kIconSide);
    cairo_pattern_add_color_stop_rgb(fill, 0, (index % 5) / 4.0, 0.58, 1);
    cairo_pattern_add_color_stop_rgb(fill, 1, 0.27, (index % 7) / 6.0, 1);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 6);
    cairo_move_to(cr, 28, 30 + index % 20);
    cairo_line_to(cr, 68, 66 - index % 20);
    cairo_stroke(cr);
    cairo_destroy(cr);
    std::string bytes;
    cairo_surface_write_to_png_stream(surface, &appendPNG, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// Stores the 40 icons on the instance (an upload address each, then the PUT) and learns the addresses it serves them
// at from a feedback naming them.
std::vector<std::string> storeIcons(NimbravaTest::LocalCloud& service) {
    BenchSupport::BareCurlMulti multi(service.caFile());
    const auto loop = NSRunLoop::mainRunLoop();
    const auto ask = [&](const std::string& path, const nlohmann::json& body) {
        nlohmann::json reply;
        bool done = false;
        multi.start({service.baseURL() + path, "POST", authorised(), body.dump()}, [&](long, std::string text) {
            reply = nlohmann::json::parse(text, nullptr, false);
            done = true;
        });
        loop->runUntil([&] { return done; }, 20);
        return reply.is_object() && reply.value("code", 0) == 1000 ? reply.value("data", nlohmann::json()) : nlohmann::json();
    };
    std::string names;
    for (int i = 0; i < kEntries; ++i) {
        const auto address = ask("/v1/ums/get_upload_file_url", {{"businessType", 0}, {"fileSuffix", "png"}});
        if (!address.is_object()) return {};
        bool done = false;
        long status = 0;
        multi.start({address.value("url", ""), "PUT", {"Content-Type:"}, iconPNG(i)}, [&](long put, std::string) {
            status = put;
            done = true;
        });
        loop->runUntil([&] { return done; }, 20);
        if (status < 200 || status > 299) return {};
        names += (names.empty() ? "" : ",") + address.value("fileName", "");
    }
    const auto added = ask("/v1/ums/feedback/add", {{"type", "OTHER"}, {"problem", "icons"}, {"pictures", names},
                                                    {"appType", "IOS"}, {"appName", "NIMBRAVA"}, {"appVersion", "1.0.0"}});
    if (!added.is_object()) return {};
    const auto info = ask("/v1/ums/feedback/info", {{"feedbackId", added.value("feedbackId", nlohmann::json("")) }});
    std::vector<std::string> urls;
    if (info.is_object() && info.value("pictures", nlohmann::json()).is_array())
        for (const auto& url : info["pictures"])
            if (url.is_string()) urls.push_back(url.get<std::string>());
    return urls;
}

// Two groups of 20 entries, each with its own icon; every kind of entry the page opens.
std::string listReply(const std::vector<std::string>& icons) {
    nlohmann::json groups[2] = {nlohmann::json::array(), nlohmann::json::array()};
    for (int i = 0; i < kEntries; ++i)
        groups[i / (kEntries / 2)].push_back({{"type", std::vector<int>{1, 2, 6, 3}[size_t(i % 4)]},
                                              {"title", "Service " + std::to_string(i + 1)},
                                              {"photoUrl", size_t(i) < icons.size() ? icons[size_t(i)] : ""},
                                              {"status", i % 9 == 8 ? 0 : 1},
                                              {"serviceType", i % 5 == 4 ? 2 : 1},
                                              {"serviceUrl", i % 5 == 4 ? "https://localhost/web/help" : ""}});
    return nlohmann::json{{"code", 1000}, {"msg", "success"}, {"data", {{"afterServices", groups[0]}, {"tools", groups[1]}}}}
        .dump();
}

NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud& made = [] () -> NimbravaTest::LocalCloud& {
        auto& service = LocalCloudBench::sharedSignedInCloud();
        const auto icons = storeIcons(service);
        if (icons.size() != size_t(kEntries)) std::fprintf(stderr, "only %zu of %d icons stored\n", icons.size(), kEntries);
        return LocalCloudBench::sharedCloudAnswering(SAServerController::kListPath, listReply(icons));
    }();
    return made;
}

// Empties the image cache, memory and disk, so the next load fetches and decodes every icon.
void emptyImageCache() {
    auto cache = SDImageCache::sharedImageCache();
    cache->clearMemory();
    bool cleared = false;
    cache->clearDiskOnCompletion([&] { cleared = true; });
    NSRunLoop::mainRunLoop()->runUntil([&] { return cleared; }, 10);
}

void Ours_GridReply(benchmark::State& state) {
    cloud();
    if (UIScreen::mainScreen()->bounds().size.width != 375) return state.SkipWithError("not the 375-point screen");
    Screen& s = screen();
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<SAServerController>();
    s.navigation->pushViewController(page, false);
    const auto grid = page->collectionView();
    const auto iconsShown = [&] {
        if (SDWebImageDownloader::sharedDownloader()->currentDownloadCount() != 0) return false;
        for (const auto& cell : grid->visibleCells()) {
            const auto entry = std::dynamic_pointer_cast<SASeverCell>(cell);
            const auto icon = entry ? entry->icon.lock() : nullptr;
            if (!icon || !icon->image()) return false;
        }
        return true;
    };
    // The first load, which the page starts itself.
    loop->runUntil([&] { return page->loadCount() > 0; }, 20);
    s.window()->layoutIfNeeded();
    loop->runUntil(iconsShown, 20);
    s.window()->render();
    size_t visible = 0, entries = 0;
    for (auto _ : state) {
        emptyImageCache();
        const uint64_t loads = page->loadCount();
        const double before = processCPUSeconds();
        page->net_getData();
        bool shown = loop->runUntil([&] { return page->loadCount() > loads; }, 20);
        s.window()->layoutIfNeeded();
        shown = shown && loop->runUntil(iconsShown, 20);
        s.window()->layoutIfNeeded();
        s.window()->render();
        state.SetIterationTime(processCPUSeconds() - before);
        entries = 0;
        for (const auto& group : page->dataArr()) entries += group->serviceInfos.size();
        visible = grid->visibleCells().size();
        if (!shown || entries != size_t(kEntries) || visible == 0) {
            state.SkipWithError("the grid did not show the 40 entries with their icons");
            break;
        }
    }
    state.counters["entries"] = double(entries);
    state.counters["visibleCells"] = double(visible);
    s.navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    // The cache's queue is serial: once its clear has run, no store of the last icons still writes while the
    // process ends.
    emptyImageCache();
}

// --- Bare -----------------------------------------------------------------------------------------

struct PlainEntry {
    std::string type, title, photoUrl, status, serviceType, serviceUrl;
};

struct PlainGroup {
    std::string title;
    std::vector<PlainEntry> entries;
};

std::string textOf(const nlohmann::json& item, const char* key) {
    const auto found = item.find(key);
    if (found == item.end() || found->is_null()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

std::vector<PlainGroup> groupsOf(const std::string& reply, const std::string titles[2]) {
    std::vector<PlainGroup> groups;
    const auto json = nlohmann::json::parse(reply, nullptr, false);
    if (!json.is_object() || json.value("code", 0) != 1000 || !json.contains("data") || !json["data"].is_object()) return groups;
    const char* keys[2] = {"afterServices", "tools"};
    for (int k = 0; k < 2; ++k) {
        const auto& list = json["data"].value(keys[k], nlohmann::json());
        if (!list.is_array()) continue;
        PlainGroup group{titles[k], {}};
        for (const auto& item : list) {
            if (!item.is_object()) continue;
            group.entries.push_back({textOf(item, "type"), textOf(item, "title"), textOf(item, "photoUrl"), textOf(item, "status"),
                                     textOf(item, "serviceType"), textOf(item, "serviceUrl")});
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// The PNG's pixels as a picture; nil when the bytes are none.
UIImage::Ptr decodePNG(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
    image.format = PNG_FORMAT_BGRA;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(image.width), int(image.height));
    cairo_surface_flush(surface);
    if (!png_image_finish_read(&image, nullptr, cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                               nullptr)) {
        png_image_free(&image);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    auto picture = UIImage::imageWithCGImage(CGImage::makeWithSurface(surface, CGImage::Storage::ARGB));
    cairo_surface_destroy(surface);
    return picture;
}

class PlainGrid : public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    std::vector<PlainGroup> groups;

    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override { return NSInteger(groups.size()); }
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger section) override {
        return NSInteger(groups[size_t(section)].entries.size());
    }
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& grid, const NSIndexPath& path) override {
        auto cell = grid.dequeueReusableCellWithReuseIdentifier("plain", path);
        if (cell->contentView()->subviews().empty()) {
            const CGFloat side = cell->bounds().size.width;
            auto icon = NSAlloc<UIImageView>();
            icon->initWithFrame(CGRectMake((side - 40) / 2, 16, 40, 40));
            auto title = NSAlloc<UILabel>();
            title->initWithFrame(CGRectMake(4, 64, side - 8, 18));
            title->setTextAlignment(NSTextAlignmentCenter);
            title->setFont(UIFont::systemFontOfSize(13));
            cell->contentView()->addSubview(icon);
            cell->contentView()->addSubview(title);
        }
        const auto& entry = groups[size_t(path.section)].entries[size_t(path.item())];
        std::static_pointer_cast<UIImageView>(cell->contentView()->subviews()[0])->setImage(nullptr);
        std::static_pointer_cast<UILabel>(cell->contentView()->subviews()[1])->setText(entry.title);
        return cell;
    }
    UICollectionReusableView::Ptr viewForSupplementaryElementOfKind(UICollectionView& grid, const std::string& kind,
                                                                    const NSIndexPath& path) override {
        auto view = grid.dequeueReusableSupplementaryViewOfKind(kind, "plainHeader", path);
        if (view->subviews().empty()) {
            auto title = NSAlloc<UILabel>();
            title->initWithFrame(CGRectMake(20, (view->bounds().size.height - 20) / 2, view->bounds().size.width - 40, 20));
            title->setFont(UIFont::systemFontOfSize(16, UIFontWeightMedium));
            view->addSubview(title);
        }
        std::static_pointer_cast<UILabel>(view->subviews()[0])
            ->setText(kind == UICollectionElementKindSectionHeader ? groups[size_t(path.section)].title : std::string());
        return view;
    }
};

void Bare_GridReply(benchmark::State& state) {
    auto& service = cloud();
    Screen& s = screen();
    auto loop = NSRunLoop::mainRunLoop();
    // The same place as the page's grid: the bar hidden, the grid under the status bar and the page's title.
    auto holder = NSNew<UIViewController>();
    s.navigation->pushViewController(holder, false);
    s.navigation->setNavigationBarHidden(true);
    s.window()->layoutIfNeeded();
    const CGRect bounds = holder->view()->bounds();
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width, side = std::floor((width - 8) / 4);
    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setItemSize(CGSizeMake(side, side - 2));
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setHeaderReferenceSize(CGSizeMake(width, lvAdaptedWidth(66)));
    layout->setFooterReferenceSize(CGSizeMake(width, lvAdaptedWidth(36)));
    const CGFloat top = lvStatusBarHeight() + lvAdaptedWidth(72);
    auto grid = UICollectionView::collectionViewWithFrame(CGRectMake(0, top, bounds.size.width, bounds.size.height - top), layout);
    grid->setBackgroundColor(UIColor::whiteColor());
    grid->layer()->setCornerRadius(16);
    grid->setClipsToBounds(true);
    grid->registerClass<UICollectionViewCell>("plain");
    grid->registerClassForSupplementaryView<UICollectionReusableView>(UICollectionElementKindSectionHeader, "plainHeader");
    grid->registerClassForSupplementaryView<UICollectionReusableView>(UICollectionElementKindSectionFooter, "plainHeader");
    auto plain = std::make_shared<PlainGrid>();
    grid->setDataSource(plain);
    grid->setDelegate(plain);
    holder->view()->addSubview(grid);
    BenchSupport::BareCurlMulti multi(service.caFile());
    const auto fields = authorised();
    const std::string body = nlohmann::json{{"appType", "IOS"}}.dump();
    const std::string titles[2] = {NSLocalizedString("after_service", ""), NSLocalizedString("tools_sever", "")};
    size_t visible = 0, entries = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        auto arrived = std::make_shared<bool>(false);
        multi.start({service.baseURL() + SAServerController::kListPath, "POST", fields, body},
                    [plain, grid, arrived, &titles](long, std::string reply) {
                        plain->groups = groupsOf(reply, titles);
                        grid->reloadData();
                        *arrived = true;
                    });
        bool shown = loop->runUntil([&] { return *arrived; }, 20);
        s.window()->layoutIfNeeded();
        auto waiting = std::make_shared<int>(0);
        for (const auto& path : grid->indexPathsForVisibleItems()) {
            const auto& entry = plain->groups[size_t(path.section)].entries[size_t(path.item())];
            auto icon = std::static_pointer_cast<UIImageView>(grid->cellForItemAtIndexPath(path)->contentView()->subviews()[0]);
            ++*waiting;
            BenchSupport::BareCurlMulti::Request fetch;
            fetch.url = entry.photoUrl;
            fetch.method = "GET";
            multi.start(std::move(fetch), [icon, waiting](long status, std::string bytes) {
                if (status >= 200 && status <= 299) icon->setImage(decodePNG(bytes));
                --*waiting;
            });
        }
        shown = shown && loop->runUntil([&] { return *waiting == 0; }, 20);
        s.window()->layoutIfNeeded();
        s.window()->render();
        state.SetIterationTime(processCPUSeconds() - before);
        entries = 0;
        for (const auto& group : plain->groups) entries += group.entries.size();
        visible = grid->visibleCells().size();
        bool allShown = true;
        for (const auto& cell : grid->visibleCells())
            allShown = allShown && std::static_pointer_cast<UIImageView>(cell->contentView()->subviews()[0])->image();
        if (!shown || entries != size_t(kEntries) || !allShown) {
            state.SkipWithError("the bare grid did not show the 40 entries with their icons");
            break;
        }
    }
    state.counters["entries"] = double(entries);
    state.counters["visibleCells"] = double(visible);
    s.navigation->setNavigationBarHidden(false);
    s.navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

}  // namespace

BENCHMARK(Bare_GridReply)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_GridReply)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
