/*
 * Puts the real box and grid cells into a table whose data a test can change. The test fills
 * dataSource, dataSource1, channelModel, islocked and isExpand and then reloads;
 * cellForRowAtIndexPath() carries the values into the box. attach() has to run first, because it
 * makes the table, and a shared pointer must already own the object. Taps come back through two
 * blocks: one records into itemCalls, the other records, flips isExpand and reloads row 0, so that
 * the next build shows the new state.
 */
#pragma once
// What the box and grid tests share: packages as the service lists them, the design's units, a look at a
// colour, and a host table that configures the box row as the cloud-storage page does (the setters in the
// page's order on every build, the expand block toggling and rebuilding row 0) with the grid as row 1.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableView.h"
#include "cloud/SACloudStorageModel.h"
#include "cloud/SACloudStorageServiceBoxCell.h"
#include "cloud/SACloudStorageServiceShowCell.h"
#include "home/SAChannelModel.h"

namespace CloudBoxTest {

inline CGFloat A(CGFloat value) { return lvAdaptedWidth(value); }
inline CGFloat H(CGFloat value) { return lvAdaptedHeight(value); }
// Fonts scale with the shorter side of the screen over 375, so turning the phone does not change
// them: on a side of 414, F(16) is 16 * 414 / 375 = 17.664.
inline CGFloat F(CGFloat value) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return value * std::min(screen.width, screen.height) / 375;
}

// validDays are the days left, so the defaults mean 30 - 10 = 20 used days and an end on
// 2026-02-09. A freeFlag other than 0 makes a gift in the tests.
inline SACloudStorageModel::Ptr package(const std::string& name, const std::string& enableTime = "2026-01-10 08:30:00",
                                        int64_t expireDays = 30, int64_t validDays = 10, int64_t freeFlag = 0,
                                        const std::string& planEnableTime = "2026-02-09 08:30:00") {
    auto model = NSNew<SACloudStorageModel>();
    model->storageName = name;
    model->enableTime = enableTime;
    model->expireDays = expireDays;
    model->validDays = validDays;
    model->freeFlag = freeFlag;
    model->planEnableTime = planEnableTime;
    return model;
}

// The names count from 1, the months run from 3 to 8 and the days from 10 to 19, so each planned
// start is a valid date: index 0 gives 2026-03-10, index 6 gives 2026-03-16.
inline SACloudStorageModel::List waiting(size_t count) {
    SACloudStorageModel::List list;
    for (size_t i = 0; i < count; ++i)
        list.push_back(package("Waiting " + std::to_string(i + 1), "", 30, 30, 0,
                               "2026-0" + std::to_string(3 + i % 6) + "-1" + std::to_string(i % 10) + " 00:00:00"));
    return list;
}

inline SAChannelModel::Ptr channel(const std::string& channelName, const std::string& deviceName = "Garden camera") {
    auto model = NSNew<SAChannelModel>();
    model->channelName = channelName;
    model->deviceName = deviceName;
    model->deviceSn = "NBV300000003";
    return model;
}

// False for a null colour or one without readable components. The tolerance is below one step of
// an 8-bit channel (1 / 255 = 0.0039), so neighbouring colours are told apart. Alpha is compared
// with the argument.
inline bool sameColour(const UIColor::Ptr& colour, const std::string& hex, CGFloat alpha = 1) {
    CGFloat r, g, b, a, er, eg, eb, ea;
    if (!colour || !colour->getRed(&r, &g, &b, &a)) return false;
    LVColor::lv_colorWithHexString(hex)->getRed(&er, &eg, &eb, &ea);
    return std::abs(r - er) < 0.002 && std::abs(g - eg) < 0.002 && std::abs(b - eb) < 0.002 && std::abs(a - alpha) < 0.002;
}

inline void expectRect(CGRect actual, CGRect expected, const std::string& what, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << what;
}

// The page's table stands under the navigation bar, clear of the status bar's safe area.
inline CGRect underBar(CGRect bounds) { return CGRectMake(0, 64, bounds.size.width, bounds.size.height - 64); }

// The cloud-storage page's table as far as the box and the grid see it.
class PageTable : public UITableViewDataSource, public UITableViewDelegate, public NSObject {
public:
    SAChannelModel::Ptr channelModel = channel("Front door");
    // dataSource holds the waiting packages and dataSource1 the ones in effect.
    SACloudStorageModel::List dataSource, dataSource1;
    bool islocked = false;
    bool isExpand = false;
    std::vector<std::pair<NSInteger, bool>> itemCalls;
    std::vector<bool> expandArguments;
    UITableView::Ptr table;

    void attach(CGRect frame) {
        table = UITableView::tableViewWithFrame(frame, UITableViewStylePlain);
        table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        table->registerClass<SACloudStorageServiceBoxCell>(SACloudStorageServiceBoxCell::reuseIdentifier);
        table->registerClass<SACloudStorageServiceShowCell>(SACloudStorageServiceShowCell::reuseIdentifier);
        // shared_from_this() needs an owning shared pointer, so this cannot happen in a
        // constructor.
        auto self = std::static_pointer_cast<PageTable>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    }
    // Null while row 0 has no cell. A reload may bring another cell, so ask again afterwards.
    SACloudStorageServiceBoxCell::Ptr box() const {
        return std::dynamic_pointer_cast<SACloudStorageServiceBoxCell>(table->cellForRowAtIndexPath({0, 0}));
    }
    SACloudStorageServiceShowCell::Ptr grid() const {
        return std::dynamic_pointer_cast<SACloudStorageServiceShowCell>(table->cellForRowAtIndexPath({0, 1}));
    }
    // From three waiting packages on, a collapsed box shows two. Seven give A(10) + A(227) + 2 *
    // A(110) = A(457) collapsed and A(1007) expanded.
    CGFloat boxHeight() const {
        const size_t n = dataSource.size();
        const size_t rows = n >= 3 && !isExpand ? 2 : n;
        return A(10) + A(227) + CGFloat(rows) * A(110);
    }

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 2; }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        return path.row == 0 ? boxHeight() : A(320);
    }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& path) override {
        if (path.row == 1)
            return tableView.dequeueReusableCellWithIdentifier(SACloudStorageServiceShowCell::reuseIdentifier, path);
        auto cell = std::dynamic_pointer_cast<SACloudStorageServiceBoxCell>(
            tableView.dequeueReusableCellWithIdentifier(SACloudStorageServiceBoxCell::reuseIdentifier, path));
        cell->setChannelModel(channelModel);
        cell->setIsExpand(isExpand);
        cell->setEnableSource(dataSource1);
        cell->setDisenableSource(dataSource);
        // The lock goes in after the packages, so what their setters read of it is the value from
        // the build before.
        cell->setIsLocked(islocked);
        // The page owns the table, the table its cells and a cell its blocks. A strong pointer in
        // a block would close that ring and keep the page alive.
        std::weak_ptr<PageTable> weak = std::static_pointer_cast<PageTable>(shared_from_this());
        cell->setServiceBoxBlock([weak](NSInteger index, bool enable) {
            if (auto page = weak.lock()) page->itemCalls.emplace_back(index, enable);
        });
        cell->setExpandBlock([weak](bool expanded) {
            auto page = weak.lock();
            if (!page) return;
            page->expandArguments.push_back(expanded);
            // The page flips its own flag; the argument is only recorded. The reload then asks for
            // height and cell again.
            page->isExpand = !page->isExpand;
            page->table->reloadRowsAtIndexPaths({{0, 0}}, UITableViewRowAnimationNone);
        });
        return cell;
    }
};

}  // namespace CloudBoxTest
