// Also: 500 alarm rows whose pictures are cached, scrolled top to bottom on the alarm list, beside the same table
// whose cells get their pictures set directly.
//
// The first load of 50 encrypted alarm pictures on image views (downloaded from the local cloud's object store,
// decrypted by the player SDK, decoded, written to the account's disk cache and shown on the main queue), beside a
// bare loop doing the same work under the same rules: 50 HTTPS GETs on one libcurl handle on a worker thread,
// OpenSSL AES-128-GCM, a libjpeg-turbo decode, a disk write and a hop to the main run loop per picture.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <curl/curl.h>
#include <jpeglib.h>
#include <openssl/evp.h>

#include "BenchGoal.h"
#include "LocalCloudBench.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "SDWebImage/SDImageCache.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIWindow.h"
#include "messages/list/SAMessageWarnItemCell.h"
#include "messages/list/SAMessageWarnListController.h"
#include "messages/model/UIImageView+HSExtension.h"
#include "network/requests/SAMessageRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

// Used as the number of alarms raised, as the page size of the request and as the count both
// first-load benchmarks wait for, so one reply has to carry them all.
constexpr int kPictures = 50;

struct Picture {
    // Kept as the service's reply gives them. The bare side turns iv and key from hex into bytes
    // itself, while the other side passes the strings on unchanged.
    std::string url, iv, key;
};

struct World {
    // Allocated once and not deleted, so the service keeps answering until the process ends.
    NimbravaTest::LocalCloud* cloud = nullptr;
    std::vector<Picture> pictures;
};

// The service, signed in with the demo account, with 50 encrypted alarms of the garden camera; for the process.
World& world() {
    static World made = [] {
        // Static because the cloud and the caches are used long after this lambda returns. It
        // comes before the cloud and the sign-in, so both run with the temporary home in place.
        static NimbravaTest::ScopedTemporaryHome home;
        World w;
        w.cloud = new NimbravaTest::LocalCloud();
        LocalCloudBench::signInDemo(*w.cloud);
        for (int i = 0; i < kPictures; ++i)
            w.cloud->raiseAlarm({"NBV300000003", 0, "UNKNOWN_ALARM", {}, 30, "encrypted"});
        // The category filter keeps other alarms of the account out of the reply.
        const PlistValue reply = LocalCloudBench::ask([](auto success, auto fail) {
            SAMessageRequest::getMsgWarnListWithParame(
                {{"alarmCategories", NSArray{"UNKNOWN_ALARM"}}, {"pageSize", kPictures}}, success, fail);
        });
        const PlistValue items = reply["data"]["items"];
        // Items without a picture address are left out, so the list can end up shorter than
        // kPictures. Both first-load benchmarks check its size and skip with an error in that
        // case.
        for (size_t i = 0; i < items.count(); ++i)
            if (!items[i]["photoUrl"]["url"].stringValue().empty())
                w.pictures.push_back({items[i]["photoUrl"]["url"].stringValue(), items[i]["photoUrl"]["encryptIv"].stringValue(),
                                      items[i]["photoUrl"]["workingKey"].stringValue()});
        return w;
    }();
    return made;
}

std::vector<unsigned char> bytesOfHex(const std::string& hex) {
    std::vector<unsigned char> out;
    // Takes two digits at a time: "0aff" gives 10 and 255. An odd last digit is dropped, and a
    // pair that does not start with a hex digit makes std::stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

size_t collect(char* data, size_t size, size_t count, void* into) {
    // libcurl may deliver one body in several pieces, hence append. The pointer must be the
    // std::string set as CURLOPT_WRITEDATA, and returning fewer bytes than were offered would make
    // libcurl abort the transfer.
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

// One picture the bare way: AES-128-GCM (ciphertext then the 16-byte tag), then a JPEG decode to RGB.
bool decryptAndDecode(const std::string& object, const Picture& picture, std::string* plain, std::vector<unsigned char>* pixels) {
    // An object shorter than the tag cannot be split, and the subtraction below would wrap round.
    if (object.size() < 16) return false;
    const auto key = bytesOfHex(picture.key), iv = bytesOfHex(picture.iv);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0, total = 0;
    // GCM adds no padding, so the plain text is as long as the ciphertext: an object of 1016 bytes
    // gives 1000 bytes of JPEG.
    plain->assign(object.size() - 16, '\0');
    // The order matters: choose the cipher, set the IV length, then give key and IV, since the
    // length must be known when the IV is read. The key has to be 16 bytes, 32 hex digits, for
    // AES-128. The && chain stops at the first step that fails.
    bool ok = EVP_DecryptInit_ex(context, EVP_aes_128_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr) == 1 &&
              EVP_DecryptInit_ex(context, nullptr, nullptr, key.data(), iv.data()) == 1 &&
              EVP_DecryptUpdate(context, (unsigned char*)plain->data(), &length, (const unsigned char*)object.data(),
                                int(object.size() - 16)) == 1;
    total = length;
    // The expected tag must be set before the final call, which succeeds only if it matches the
    // data. A changed object or a wrong key therefore ends here, before the JPEG decoder sees the
    // bytes.
    ok = ok && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, (void*)(object.data() + object.size() - 16)) == 1 &&
         EVP_DecryptFinal_ex(context, (unsigned char*)plain->data() + total, &length) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok) return false;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // The decoder reads straight from plain without taking a copy, so the string must stay
    // unchanged until decoding is finished.
    jpeg_mem_src(&info, (const unsigned char*)plain->data(), (unsigned long)plain->size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // The output size is known only after jpeg_start_decompress. Four bytes are reserved per pixel
    // to match JCS_EXT_RGBA.
    pixels->resize(size_t(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        unsigned char* row = pixels->data() + size_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

void Bare_EncryptedPicturesFirstLoad(benchmark::State& state) {
    auto& w = world();
    if (w.pictures.size() != size_t(kPictures)) return state.SkipWithError("the service listed too few pictures");
    // The process id keeps two runs at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench-alarm-pictures-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // One handle serves all iterations, so libcurl can reuse its open connection instead of making
    // a new TLS handshake per picture. The worker uses it during an iteration and is joined before
    // the next one, so two threads are not in it at once.
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_CAINFO, w.cloud->caFile().c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 20L);
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        // Raised on the main queue by the blocks and compared with kPictures by the run loop's
        // condition.
        std::atomic<int> shown = 0;
        std::thread worker([&] {
            for (size_t i = 0; i < w.pictures.size(); ++i) {
                std::string object, plain;
                std::vector<unsigned char> pixels;
                curl_easy_setopt(handle, CURLOPT_URL, w.pictures[i].url.c_str());
                curl_easy_setopt(handle, CURLOPT_WRITEDATA, &object);
                // A picture that fails is passed over without being counted, so the wait below
                // then runs to its 60-second limit and the benchmark reports an error.
                if (curl_easy_perform(handle) != CURLE_OK || !decryptAndDecode(object, w.pictures[i], &plain, &pixels)) continue;
                std::ofstream((folder / (std::to_string(i) + ".jpg")).string(), std::ios::binary).write(plain.data(), std::streamsize(plain.size()));
                // The block runs after this pass of the loop may have ended, so it shares
                // ownership of the pixels. They are moved into the shared vector, not copied.
                auto decoded = std::make_shared<std::vector<unsigned char>>(std::move(pixels));
                dispatch_async(dispatch_get_main_queue(), [&shown, decoded] {
                    benchmark::DoNotOptimize(decoded->data());
                    ++shown;
                });
            }
        });
        // The main queue's blocks run while this loop turns, so the wait covers the hop of the
        // last picture and not just the worker's own work.
        loop->runUntil([&] { return shown.load() == kPictures; }, 60);
        worker.join();
        if (shown.load() != kPictures) state.SkipWithError("a picture did not come");
    }
    curl_easy_cleanup(handle);
    std::filesystem::remove_all(folder);
}
// Real time is measured because the work happens on another thread, which the default CPU time of
// the benchmark's main thread would miss.
BENCHMARK(Bare_EncryptedPicturesFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void Ours_EncryptedPicturesFirstLoad(benchmark::State& state) {
    auto& w = world();
    if (w.pictures.size() != size_t(kPictures)) return state.SkipWithError("the service listed too few pictures");
    auto loop = NSRunLoop::mainRunLoop();
    auto cache = SDImageCache::sharedImageCache();
    const auto placeholder = UIImage::imageNamed("alarm_defaut_icon");
    for (auto _ : state) {
        // A first load: nothing in memory or on disk.
        state.PauseTiming();
        // Both caches have to be emptied, or iterations after the first would find the pictures
        // there and download nothing. The disk is cleared asynchronously, so the loop runs until
        // its completion reports back, with the timer still paused.
        cache->clearMemory();
        bool cleared = false;
        cache->clearDiskOnCompletion([&] { cleared = true; });
        loop->runUntil([&] { return cleared; }, 20);
        // Fresh views for each iteration, so none starts out with a picture from the last one.
        std::vector<UIImageView::Ptr> views;
        for (int i = 0; i < kPictures; ++i) {
            views.push_back(NSNew<UIImageView>());
            views.back()->setFrame(CGRectMake(0, 0, 90, 54));
        }
        state.ResumeTiming();
        // A plain int is enough as long as the completions run on the main thread, the same one
        // that turns the loop and reads the count.
        int shown = 0;
        for (size_t i = 0; i < w.pictures.size(); ++i)
            UIImageViewHSExtension::hs_setImageWithEncryptURL(views[i], w.pictures[i].url, w.pictures[i].iv, w.pictures[i].key,
                                                              placeholder, [&](const UIImage::Ptr&) { ++shown; });
        loop->runUntil([&] { return shown == kPictures; }, 60);
        if (shown != kPictures) state.SkipWithError("a picture did not come");
    }
}
BENCHMARK(Ours_EncryptedPicturesFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kRows = 500;

// The list of 500 Base64-picture alarms in a window, every page loaded and every picture fetched once.
struct Scrolled {
    // Held together for the process, so the list stays in its window while both scrolling
    // benchmarks use it.
    UIWindow::Ptr window;
    SAMessageWarnListController::Ptr list;
};

Scrolled& scrolled() {
    static Scrolled made = [] {
        auto& w = world();
        Scrolled s;
        // These alarms go to the same service as the encrypted ones, under a category of their
        // own, which the list asks for below.
        for (int i = 0; i < kRows; ++i) w.cloud->raiseAlarm({"NBV300000003", 0, "INTELLIGENCE", {}, 30, "base64"});
        s.window = NSAlloc<UIWindow>();
        s.window->initWithFrame(CGRectMake(0, 0, 375, 667));
        s.window->makeKeyAndVisible();
        s.list = NSNew<SAMessageWarnListController>();
        // Set before the list's view is first asked for, so the category is known by the time the
        // page loads.
        s.list->setAlarmCategory("INTELLIGENCE");
        auto stack = NSNew<UINavigationController>();
        stack->initWithRootViewController(s.list);
        s.window->setRootViewController(stack);
        s.list->view()->layoutIfNeeded();
        auto loop = NSRunLoop::mainRunLoop();
        loop->runUntil([&] { return !s.list->dataSource().empty(); }, 20);
        // Asks for page after page until the footer says there are no more. A request that brings
        // no new rows within 20 seconds ends the loop, which would otherwise repeat it for ever.
        while (s.list->footer() && s.list->footer()->state() != MJRefreshStateNoMoreData) {
            const size_t before = s.list->dataSource().size();
            s.list->getMessageData();
            loop->runUntil([&] { return s.list->dataSource().size() > before || s.list->footer()->state() == MJRefreshStateNoMoreData; }, 20);
            if (s.list->dataSource().size() == before) break;
        }
        // Every row shown once, so that every picture is in the cache.
        const auto table = s.list->tableview();
        s.window->layoutIfNeeded();
        // Steps of 300 are shorter than the window, so the rows pass through view one after
        // another. The condition is never true, so each stop turns the run loop for 0.05 seconds,
        // in which finished downloads can be delivered; the 2 seconds after the loop are for the
        // stragglers.
        for (CGFloat y = 0; y < table->contentSize().height; y += 300) {
            table->setContentOffset(CGPointMake(0, y));
            table->layoutIfNeeded();
            loop->runUntil([] { return false; }, 0.05);
        }
        loop->runUntil([] { return false; }, 2);
        table->setContentOffset(CGPointMake(0, 0));
        return s;
    }();
    return made;
}

void scrollThrough(const UITableView::Ptr& table) {
    // Goes on to the full content height, beyond the last whole screen, so the bottom rows are
    // reached too. For 1000 points the stops are 0, 300, 600 and 900. Both sides scroll through
    // this function and so make the same stops for equal content.
    for (CGFloat y = 0; y < table->contentSize().height; y += 300) {
        table->setContentOffset(CGPointMake(0, y));
        table->layoutIfNeeded();
    }
    table->setContentOffset(CGPointMake(0, 0));
    table->layoutIfNeeded();
}

// The same sections, heights and headers as the list; each cell's picture set from the cache by hand.
class BareRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    SAMessageWarnListController::Ptr list;
    // Keyed by the address of the copied message. The copies in sections keep those addresses
    // valid, so the two must be filled and dropped together.
    std::map<const SAMessageModel*, UIImage::Ptr> pictures;
    std::vector<std::vector<SAMessageModel::Ptr>> sections;
    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(sections.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override { return NSInteger(sections[size_t(section)].size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = NSDynamicCast<SAMessageWarnItemCell>(table.dequeueReusableCellWithIdentifier("SAMessageWarnItemCell", path));
        const auto& model = sections[size_t(path.section)][size_t(path.row)];
        cell->setMsgModel(model);
        // Set after the model, so that it replaces whatever setMsgModel put into the image view.
        cell->warnImageView()->setImage(pictures[model.get()]);
        return cell;
    }
    CGFloat heightForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        // The list looks up the height by its own sections, so the copied sections must match them
        // in order and length, and the list must not load or drop rows during the run.
        return list->heightForRowAtIndexPath(table, path);
    }
    CGFloat heightForHeaderInSection(UITableView& table, NSInteger section) override {
        return list->heightForHeaderInSection(table, section);
    }
    UIView::Ptr viewForHeaderInSection(UITableView& table, NSInteger section) override {
        return list->viewForHeaderInSection(table, section);
    }
};

void Bare_CachedRowsScrolled(benchmark::State& state) {
    auto& s = scrolled();
    auto source = std::make_shared<BareRows>();
    source->list = s.list;
    // The first-load benchmarks empty this cache. They are registered earlier and so run earlier
    // by default, and scrolled() fills it again afterwards. Registering them below this one would
    // leave no pictures to find here.
    auto cache = SDImageCache::sharedImageCache();
    for (const auto& day : s.list->sectionSource()) {
        std::vector<SAMessageModel::Ptr> rows;
        for (const auto& message : day.list) {
            // The same message without its picture's id and address: the cell asks for nothing.
            auto copy = NSNew<SAMessageModel>();
            copy->ID = message->ID;
            copy->alarmCategory = message->alarmCategory;
            copy->alarmType = message->alarmType;
            copy->deviceSn = message->deviceSn;
            copy->channelId = message->channelId;
            copy->deviceName = message->deviceName;
            copy->channelName = message->channelName;
            copy->alarmTime = message->alarmTime;
            copy->stopTime = message->stopTime;
            copy->deviceType = message->deviceType;
            copy->readStatus = message->readStatus;
            // Looked up before the timed loop, so the bare side pays for setting a picture but not
            // for finding it.
            source->pictures[copy.get()] = cache->imageFromMemoryCacheForKey(message->alarmUuid);
            rows.push_back(copy);
        }
        source->sections.push_back(std::move(rows));
    }
    auto table = UITableView::tableViewWithFrame(s.list->tableview()->frame(), UITableViewStylePlain);
    table->registerClass<SAMessageWarnItemCell>("SAMessageWarnItemCell");
    table->setDataSource(source);
    table->setDelegate(source);
    // Placed in the list's view, and so in the window, with the same frame as the real table, so
    // that both lay out the same number of rows. It is removed afterwards to leave the list
    // uncovered for its own benchmark.
    s.list->view()->addSubview(table);
    for (auto _ : state) scrollThrough(table);
    table->removeFromSuperview();
}
BENCHMARK(Bare_CachedRowsScrolled)->Unit(benchmark::kMillisecond)->UseRealTime();

void Ours_CachedRowsScrolled(benchmark::State& state) {
    auto& s = scrolled();
    // With fewer rows there would be less to scroll and the time would look better than it is.
    if (s.list->dataSource().size() < size_t(kRows)) return state.SkipWithError("the list loaded too few rows");
    for (auto _ : state) scrollThrough(s.list->tableview());
}
BENCHMARK(Ours_CachedRowsScrolled)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

NIMBRAVA_BENCH_GOAL(EncryptedPicturesFirstLoad, 1.3);
NIMBRAVA_BENCH_GOAL(CachedRowsScrolled, 1.3);
