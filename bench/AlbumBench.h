#pragma once
// What the local album's benchmarks share: a home of their own whose user folder holds the album as the live
// page leaves it (snapshots as PNG bytes under "%f.bmp" names in day folders of SASS_Capture, recordings in day
// folders of SASS_Video), the cell's pixel size, and the same sort keys written out for the bare sides.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PLXMacros/LVCGCommon.h"
#include "common/tools/SAVideoTool.h"
#include "media/SAFileListViewController.h"

namespace AlbumBench {

// The benchmark's own home, made once before anything reads NIMBRAVA_HOME ("" when it cannot be made).
inline const std::string& home() {
    static const std::string made = [] {
        char pattern[] = "/tmp/nimbrava-bench-album-XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder) return std::string();
        setenv("NIMBRAVA_HOME", folder, 1);
        // The album's files take a few hundred megabytes: gone with the program.
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(home(), error);
        });
        return std::string(folder);
    }();
    return made;
}

// Documents/<user>/<kind> of the benchmark's home; "" without one.
inline std::string albumFolder(const std::string& kind) {
    if (home().empty()) return std::string();
    return home() + "/Documents/" + SAVideoTool::mediaUserName() + "/" + kind;
}

// A day folder's name, newest first from 2026-12-20 backwards (the month's days, then the month before).
inline std::string dayName(int index) {
    char text[16];
    const int month = 12 - index / 28, day = 28 - index % 28;
    std::snprintf(text, sizeof text, "2026%02d%02d", month, day);
    return text;
}

// A snapshot of 1280 x 720 as the simulated cameras' pictures look (gradients and blocks of colour), written once.
inline bool writeSnapshotPicture(const std::string& path, int width = 1280, int height = 720) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.45, 0.62, 0.82);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.86, 0.88, 0.80);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.22, 0.36, 0.18);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    for (int i = 0; i < 40; ++i) {
        cairo_set_source_rgb(cr, (i * 37 % 100) / 100.0, (i * 53 % 100) / 100.0, (i * 71 % 100) / 100.0);
        cairo_rectangle(cr, (i * 97) % width, height / 2 + (i * 29) % (height / 2), 40 + i % 7 * 11, 30 + i % 5 * 13);
        cairo_fill(cr);
    }
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return written;
}

// days x perDay snapshots (one picture's bytes copied under every name); the folder is made afresh.
inline bool fillPictures(int days, int perDay) {
    namespace fs = std::filesystem;
    const std::string root = albumFolder("SASS_Capture");
    if (root.empty()) return false;
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(root, error);
    const std::string first = home() + "/snapshot.png";
    if (!fs::exists(first) && !writeSnapshotPicture(first)) return false;
    for (int d = 0; d < days; ++d) {
        const std::string folder = root + "/" + dayName(d);
        fs::create_directories(folder, error);
        for (int i = 0; i < perDay; ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "%f.bmp", 1766188800.0 - d * 86400.0 + i * 61.25);
            if (!fs::copy_file(first, folder + "/" + name, fs::copy_options::overwrite_existing, error)) return false;
        }
    }
    return true;
}

// The album cell's side in pixels on the 375-point screen at scale 2.
inline int cellPixels() { return int(std::floor((lvScreenWidth() - lvAdaptedWidth(6)) / 3 * 2)); }

// The album's day list on a tab (0 pictures, 1 videos) loading its folder as its view does: how many items it
// listed, and how many of them are complete.
inline std::pair<size_t, size_t> loadTab(NSInteger curIndex, const std::function<bool(const SAFileMediaModel&)>& complete) {
    auto list = NSNew<SAFileListViewController>();
    list->setCurIndex(curIndex);
    list->loadData();
    size_t items = 0, completed = 0;
    for (const auto& day : list->dataSource())
        for (const auto& item : day->data()) {
            ++items;
            completed += complete(*item);
        }
    return {items, completed};
}

// The album's orders written out: days by the number of their leading digits without "-", files by the number
// before the first "." without a leading "P" or "V"; larger first.
inline long long bareDayKey(std::string day) {
    std::erase(day, '-');
    long long value = 0;
    for (size_t i = 0; i < day.size() && day[i] >= '0' && day[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (day[i] - '0'), 2147483647LL);
    return value;
}
inline double bareFileKey(const std::string& name) {
    std::string number = name.substr(0, name.find('.'));
    if (!number.empty() && (number[0] == 'P' || number[0] == 'V')) number.erase(0, 1);
    return std::strtod(number.c_str(), nullptr);
}

// The bare listing: the day folders below root with their regular files (only names ending in suffix when it
// is given) by std::filesystem, empty days left out, days and names sorted newest first by the keys above.
using BareDays = std::vector<std::pair<std::string, std::vector<std::string>>>;
inline BareDays bareListing(const std::string& root, const std::string& suffix = "") {
    namespace fs = std::filesystem;
    BareDays days;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root, error)) {
        if (!entry.is_directory()) continue;
        std::vector<std::string> names;
        for (const auto& file : fs::directory_iterator(entry.path(), error)) {
            std::string name = file.path().filename().string();
            if (file.is_regular_file() && (suffix.empty() || name.ends_with(suffix))) names.push_back(std::move(name));
        }
        if (names.empty()) continue;
        std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return bareFileKey(a) > bareFileKey(b); });
        days.emplace_back(entry.path().filename().string(), std::move(names));
    }
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return bareDayKey(a.first) > bareDayKey(b.first); });
    return days;
}

}  // namespace AlbumBench
