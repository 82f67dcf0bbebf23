// The per-device alarm list of first- and second-generation devices: 100 pages of 20 records (made from their
// reply items), each page grouped into the day sections as it arrives, beside a bare group-by-day and stable
// sort of the same records by their days; and a scroll through 500 rows whose thumbnails the cells read from the
// picture cache at every fill, beside the same table whose plain cells decode the same JPEG files with
// libjpeg-turbo on the main thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <cstdio>
#include <filesystem>

#include <jpeglib.h>

#include "BenchGoal.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITableView.h"
#include "messages/legacy/QZCSecondAlarmCell.h"
#include "messages/list/SAMessageWarnItemCell.h"
#include "support/TestSupport.h"
#include "Foundation/NSString.h"
#include "messages/legacy/QZCAlarmModel.h"
#include "messages/legacy/QZCSecondAlarmViewController.h"

namespace {

// The product of the two, 100 x 20 = 2000, is also where the record ids start. They count down
// from there, so the first record of page 0 gets id 2000 and the last one of page 99 gets id 1.
constexpr int kPages = 100, kPageSize = 20;

// Newest first as the service sends them, three to four days a page, some days spread over two pages.
const std::vector<std::vector<QZCAlarmModel::Ptr>>& pages() {
    // Built on the first call and kept, so both grouping benchmarks work on the same record
    // objects. Neither may change these vectors, because the next iteration reads them again.
    static const auto made = [] {
        std::vector<std::vector<QZCAlarmModel::Ptr>> all;
        long long id = kPages * kPageSize;
        for (int page = 0; page < kPages; ++page) {
            std::vector<QZCAlarmModel::Ptr> records;
            for (int i = 0; i < kPageSize; ++i, --id) {
                // Seventy records in a row share a day, counted across page borders. Page 3 holds
                // records 60 to 79: the first ten fall on day 28, the next ten on 28 - 70 / 70 =
                // 27, so a grouping must add to a day that an earlier page opened.
                const int day = 28 - int((page * kPageSize + i) / 70);
                // Zero-padded fields make text order equal to time order, which lets the days be
                // compared as strings. Hour and minute follow the place within the page: record 5
                // of page 0 gets "2024-01-28 18:05:00".
                const std::string time = NSString::stringWithFormat("2024-%02d-%02d %02d:%02d:00", 1 + (day < 1 ? 1 : 0),
                                                                    day < 1 ? day + 28 : day, 23 - i % 24, i);
                records.push_back(QZCAlarmModel::initAlarmModelWithDictionary(NSDictionary{
                    {"alarmUuid", "u" + std::to_string(id)}, {"alarmTime", time}, {"id", id}, {"deviceSn", "NBV1"}}));
            }
            all.push_back(std::move(records));
        }
        return all;
    }();
    return made;
}

void Bare_GroupPages(benchmark::State& state) {
    for (auto _ : state) {
        // The key is the first ten characters of atss, the date without the time. Records of one
        // day keep their order of arrival, since they are appended.
        std::map<std::string, std::vector<QZCAlarmModel::Ptr>> byDay;
        for (const auto& page : pages())
            for (const auto& record : page) byDay[record->atss.substr(0, 10)].push_back(record);
        std::vector<std::vector<QZCAlarmModel::Ptr>> sections;
        for (auto& [day, records] : byDay) sections.push_back(std::move(records));
        // The map yields its days in ascending order, and this turns them round to newest first.
        // Calling front() needs a non-empty section, which holds because a map entry comes into
        // being together with its first record.
        std::stable_sort(sections.begin(), sections.end(),
                         [](const auto& a, const auto& b) { return a.front()->atss.substr(0, 10) > b.front()->atss.substr(0, 10); });
        benchmark::DoNotOptimize(sections.data());
    }
}
BENCHMARK(Bare_GroupPages)->Unit(benchmark::kMicrosecond);

void Ours_GroupPages(benchmark::State& state) {
    for (auto _ : state) {
        // One list of sections is carried through the 100 pages, so later pages meet the days that
        // earlier ones left in it. It starts empty in each iteration.
        std::vector<QZCSecondAlarmViewController::Section> sections;
        for (const auto& page : pages()) {
            // The shared page is const, so the call gets a vector of its own. The copy is part of
            // the measured time, but it copies pointers and not the records.
            std::vector<QZCAlarmModel::Ptr> staged = page;
            QZCSecondAlarmViewController::handleAlarmInfo(sections, staged);
        }
        benchmark::DoNotOptimize(sections.data());
    }
}
BENCHMARK(Ours_GroupPages)->Unit(benchmark::kMicrosecond);

constexpr int kRows = 500;

// 500 records whose pictures are in the cache, a 190 x 130 JPEG each.
struct Thumbnails {
    // Both vectors are indexed by table row: paths[i] is the picture file of records[i]. They are
    // filled together and must stay the same length.
    std::vector<QZCAlarmModel::Ptr> records;
    std::vector<std::string> paths;
    SADeviceBaseModel::Ptr channel = std::make_shared<SADeviceBaseModel>();
};

const Thumbnails& thumbnails() {
    static const Thumbnails made = [] {
        // The cells read the files long after this lambda has returned, so the temporary home is
        // static. A local one would end before the first scroll.
        static NimbravaTest::ScopedTemporaryHome home;
        Thumbnails t;
        t.channel->deviceSn = "NBV1";
        // Scale 1 makes the bitmap 190 x 130 pixels, not a multiple of that for a denser screen.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(190, 130), true, 1);
        auto context = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(context, 0.3, 0.5, 0.8, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 190, 130));
        CGContextSetRGBFillColor(context, 0.9, 0.7, 0.2, 1);
        CGContextFillRect(context, CGRectMake(40, 30, 80, 60));
        const auto picture = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        // Encoded once, outside the loop: the 500 files hold the same bytes, so the rows cost the
        // same to decode.
        const auto jpeg = UIImageJPEGRepresentation(picture, 0.8);
        for (int i = 0; i < kRows; ++i) {
            // Gives each record its own minute. Record 137 gets day 1 + 137 / 100 = 2, hour 137 /
            // 60 = 2 and minute 17, hence "2024-05-02 02:17:00".
            const std::string time = NSString::stringWithFormat("2024-05-%02d %02d:%02d:00", 1 + i / 100, (i / 60) % 24, i % 60);
            auto record = QZCAlarmModel::initAlarmModelWithDictionary(NSDictionary{
                {"alarmUuid", "u" + std::to_string(i)}, {"alarmTime", time}, {"id", i}, {"deviceSn", "NBV1"},
                {"alarmType", "MOTION_DETECTION"}, {"deviceType", "IPC"}, {"videoPath", "/mnt/sd0/record/a.mp4"}});
            const std::string path = SAMessageWarnItemCell::getRandomPicLocalPath(record->atss, record->aguid, record->dguid);
            if (jpeg) jpeg->writeToFile(path, true);
            t.records.push_back(record);
            t.paths.push_back(path);
        }
        return t;
    }();
    return made;
}

// The bare cell: an image view filled with the file decoded by libjpeg-turbo into an RGBA bitmap.
class BareThumbnailCell : public UITableViewCell {
public:
    void initWithStyle(UITableViewCellStyle style, const std::string& identifier) override {
        UITableViewCell::initWithStyle(style, identifier);
        picture = UIImageView::imageViewWithImage(nullptr);
        picture->setFrame(CGRectMake(160, 10, 190, 130));
        contentView()->addSubview(picture);
    }
    void fill(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        // Without a file the cell keeps the picture of the row it showed before.
        if (!file) return;
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        // The error manager has to be in place before jpeg_create_decompress, which may already
        // report through it.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header sets a default output format, so the choice of four bytes per pixel
        // belongs between it and jpeg_start_decompress, which also settles the output size used
        // below.
        info.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        std::vector<unsigned char> pixels(size_t(info.output_width) * info.output_height * 4);
        while (info.output_scanline < info.output_height) {
            // Rows lie without padding. At 190 pixels a row takes 760 bytes, so row 2 starts at
            // byte 1520 of 98,800.
            unsigned char* row = pixels.data() + size_t(info.output_scanline) * info.output_width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        const size_t width = info.output_width, height = info.output_height;
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        // The context draws on the memory of pixels, which ends with this call, so the image is
        // made from it before returning.
        auto bitmap = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, CGColorSpaceCreateDeviceRGB(),
                                            kCGImageAlphaPremultipliedLast);
        picture->setImage(UIImage::imageWithCGImage(CGBitmapContextCreateImage(bitmap)));
    }
    UIImageView::Ptr picture;
};

class ThumbnailList : public NSObject, public UITableViewDataSource, public UITableViewDelegate {
public:
    bool bare = false;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return kRows; }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 180 * QZCSecondAlarmCell::unit(); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& at) override {
        const auto& t = thumbnails();
        if (bare) {
            auto cell = std::dynamic_pointer_cast<BareThumbnailCell>(table.dequeueReusableCellWithIdentifier("bare", at));
            cell->fill(t.paths[size_t(at.row)]);
            return cell;
        }
        auto cell = std::dynamic_pointer_cast<QZCSecondAlarmCell>(table.dequeueReusableCellWithIdentifier("QZCSecondAlarmCell", at));
        // The width passed here equals the table's width in scrollThrough; change the two
        // together.
        cell->reloadDataWith(t.records[size_t(at.row)], t.channel, 375, at);
        return cell;
    }
};

void scrollThrough(benchmark::State& state, bool bare) {
    // Makes the records and files before the clock starts.
    thumbnails();
    auto list = NSNew<ThumbnailList>();
    list->bare = bare;
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, 0, 375, 667), UITableViewStylePlain);
    table->registerClass<BareThumbnailCell>("bare");
    table->registerClass<QZCSecondAlarmCell>("QZCSecondAlarmCell");
    table->setDataSource(list);
    table->setDelegate(list);
    table->reloadData();
    table->layoutIfNeeded();
    for (auto _ : state) {
        const CGFloat end = table->contentSize().height - 667;
        // A step of 333 is about half the 667-point screen, so neighbouring stops overlap and no
        // row between them is jumped over. If unit() were 1, the content would be 90,000 points
        // high and the loop would make 269 stops.
        for (CGFloat y = 0; y <= end; y += 333) {
            table->setContentOffset(CGPointMake(0, y));
            table->layoutIfNeeded();
        }
        // The jump back is timed too, on both sides alike, and lets the next iteration start at
        // the top.
        table->setContentOffset(CGPointZero);
        table->layoutIfNeeded();
    }
}

void Bare_ScrollThumbnails(benchmark::State& state) { scrollThrough(state, true); }
BENCHMARK(Bare_ScrollThumbnails)->Unit(benchmark::kMillisecond);

void Ours_ScrollThumbnails(benchmark::State& state) { scrollThrough(state, false); }
BENCHMARK(Ours_ScrollThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace

NIMBRAVA_BENCH_GOAL(GroupPages, 2.0);
NIMBRAVA_BENCH_GOAL(ScrollThumbnails, 1.5);
