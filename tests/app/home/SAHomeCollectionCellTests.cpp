/*
 * Puts device cards into a key window and checks what they show for a given record and what they
 * report when touched. Tests start from the record made by camera(), change some fields and pass
 * it to shown(), which sets the type, delegate and model before laying the card out. Some then
 * change the same record and call setModel() again, so a card must also undo what the previous
 * state left behind. Touches are injected through the window, and the delegate's calls are
 * gathered in a CardRecord for comparison.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "UIKit/UIImage.h"
#include "home/SAChannelModel.h"
#include "home/SAHomeCollectionCell.h"
#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"

namespace {

// Keeps the codes in order of arrival, so tests can check sequence and repeats, but only the model
// of the latest call.
struct CardRecord : SAHomeCollectionCellDelegate {
    std::vector<NSInteger> codes;
    SADeviceBaseModel::Ptr last;
    void homeCollectionCellDidClick(NSInteger code, const SADeviceBaseModel::Ptr& model) override {
        codes.push_back(code);
        last = model;
    }
};

// The baseline is an online cloud camera that is not shared and has a cover. On a wide card it
// shows the privacy switch and the cloud button but no share tag; tests change single fields from
// there.
SAChannelModel::Ptr camera(const std::string& name) {
    auto model = NSNew<SAChannelModel>();
    model->deviceSn = "CAM1";
    model->channelId = "0";
    model->deviceName = name;
    model->deviceType = "IPC";
    model->channelState = "ONLINE";
    model->shareType = "INIT";
    model->accessProtocol = "PUBLICCLOUD";
    model->channelAbility = {"physicalcover"};
    return model;
}

class SAHomeCollectionCellTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // An empty frame means the size is picked by type. In a window 375 wide, type 0 gives 355 by
    // 238 and any other type 177.5 by 152.
    SAHomeCollectionCell::Ptr shown(NSInteger type, const SADeviceBaseModel::Ptr& model, CGRect frame = CGRectZero) {
        CGFloat W = window->bounds().size.width;
        if (CGRectIsEmpty(frame))
            frame = type == 0 ? CGRectMake(10, 60, W - 20, lvAdapted(238)) : CGRectMake(10, 60, (W - 20) / 2, lvAdapted(152));
        auto cell = NSAlloc<SAHomeCollectionCell>();
        cell->initWithFrame(frame);
        cell->setType(type);
        cell->setDelegate(record);
        cell->setModel(model);
        window->addSubview(cell);
        cell->layoutIfNeeded();
        return cell;
    }
    CGFloat lvAdapted(CGFloat value) const { return value * window->bounds().size.width / 375; }
    // Test fixtures are built anew for each test, so the list of codes starts out empty.
    std::shared_ptr<CardRecord> record = std::make_shared<CardRecord>();
};

TEST_F(SAHomeCollectionCellTest, WhatTheCardShowsFollowsItsRecord) {
    struct Case {
        const char* name;
        NSInteger type;
        std::function<void(SAChannelModel&)> change;
        bool privacySwitch, cloud, share;
        CGFloat upRight;
    };
    // The first row is the unchanged baseline, and each later row differs from it in one thing,
    // either the card type or a single field. The last number follows the cloud column: 16 where
    // the cloud button shows, -22 where it is hidden.
    const Case cases[] = {
        {"own cloud camera, wide", 0, [](SAChannelModel&) {}, true, true, false, 16},
        {"own camera on a half-width card", 1, [](SAChannelModel&) {}, false, false, false, -22},
        {"shared camera with a cover", 0, [](SAChannelModel& m) { m.shareType = "SHARED"; }, false, false, true, -22},
        {"camera this account shares", 0, [](SAChannelModel& m) { m.shareType = "SHARING"; }, true, true, true, 16},
        {"own relay camera", 0, [](SAChannelModel& m) { m.accessProtocol = "ROROZEDA2"; }, true, false, false, -22},
        {"camera without a cover", 0, [](SAChannelModel& m) { m.channelAbility = {"ptz"}; }, false, true, false, 16},
        {"recorder channel", 0, [](SAChannelModel& m) { m.isBelongtoNVR = true; }, false, true, false, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = camera("Door");
        c.change(*model);
        auto cell = shown(c.type, model);
        EXPECT_EQ(!cell->privateBtn()->isHidden(), c.privacySwitch);
        EXPECT_EQ(!cell->cloudBtn()->isHidden(), c.cloud);
        // The status button has no column of its own because it appears and disappears together
        // with the cloud button.
        EXPECT_EQ(!cell->statusBtn()->isHidden(), c.cloud);
        EXPECT_EQ(!cell->shareBtn()->isHidden(), c.share);
        EXPECT_EQ(cell->upBtnRightConstraint(), c.upRight);
        EXPECT_TRUE(cell->upBtn()->isHidden());
        EXPECT_EQ(cell->bottomViewHeightConstraint(), c.type == 1 ? 40 : 44);
        EXPECT_EQ(cell->offlineTimeLab()->isHidden(), c.type == 1);
        // The next case uses the same window and may use the same frame, so the old card is taken
        // out first.
        cell->removeFromSuperview();
    }
}

TEST_F(SAHomeCollectionCellTest, ShareTagAndOfflineTime) {
    auto model = camera("Door");
    model->shareType = "SHARING";
    model->channelState = "OFFLINE";
    model->offlineTime = "2026-03-04 05:06:07";
    auto cell = shown(0, model);
    EXPECT_EQ(cell->shareBtn()->currentTitle(), NSLocalizedString("device_is_sharing", ""));
    // The year is dropped and the rest of the time is kept as it was.
    EXPECT_EQ(cell->offlineTimeLab()->text(), "03-04 05:06:07");
    EXPECT_FALSE(cell->onlineView()->isHidden());
    // The offline cover says so, not some other failure.
    EXPECT_EQ(cell->offlineLabel()->text(), "The device is offline");
    EXPECT_FALSE(cell->helpBtn()->isHidden());
    EXPECT_EQ(cell->onlineLabelBottomConstraint(), 15);
    EXPECT_EQ(cell->helpTopConstraint(), 15);

    model->shareType = "SHARED";
    model->offlineTime.clear();
    cell->setModel(model);
    EXPECT_EQ(cell->shareBtn()->currentTitle(), NSLocalizedString("device_isShared_byOther", ""));
    EXPECT_EQ(cell->offlineTimeLab()->text(), "") << "no placeholder without a time";

    // Text that cannot be read as a time is treated like a missing one: the label stays empty
    // instead of showing the raw string.
    model->offlineTime = "not a time";
    cell->setModel(model);
    EXPECT_EQ(cell->offlineTimeLab()->text(), "");

    model->channelState = "ONLINE";
    model->shareType = "INIT";
    cell->setModel(model);
    // Despite its name, this view is the offline cover: visible while the channel is OFFLINE,
    // hidden once it is ONLINE.
    EXPECT_TRUE(cell->onlineView()->isHidden());
    EXPECT_TRUE(cell->helpBtn()->isHidden());
    EXPECT_TRUE(cell->shareBtn()->isHidden());
}

TEST_F(SAHomeCollectionCellTest, RecorderChannelsSitFlatOnTheirSection) {
    auto model = camera("Yard");
    model->isBelongtoNVR = true;
    auto cell = shown(0, model);
    EXPECT_FLOAT_EQ(cell->shadowView()->layer()->shadowOpacity(), 0);
    EXPECT_EQ(cell->shadowViewTopConstraint(), 0);
    EXPECT_EQ(cell->privateButtonTopConstraint(), 0);
    EXPECT_EQ(cell->shadowViewBottomConstraint(), 12);
    // The same card goes back to a standalone camera, so the shadow and margins must be restored.
    // Top and bottom add up to 12 in both states, 0 + 12 and 4 + 8.
    model->isBelongtoNVR = false;
    cell->setModel(model);
    EXPECT_FLOAT_EQ(cell->shadowView()->layer()->shadowOpacity(), 0.1f);
    EXPECT_EQ(cell->shadowViewTopConstraint(), 4);
    EXPECT_EQ(cell->shadowViewBottomConstraint(), 8);
}

TEST_F(SAHomeCollectionCellTest, ThePrivacySwitchShowsTheCover) {
    auto model = camera("Door");
    model->enable = true;
    auto cell = shown(0, model);
    EXPECT_TRUE(cell->privateBtn()->isSelected());
    model->enable = false;
    cell->setModel(model);
    EXPECT_FALSE(cell->privateBtn()->isSelected());
}

TEST_F(SAHomeCollectionCellTest, ButtonsSendTheirCodesWithTheRecord) {
    auto model = camera("Door");
    // The help button is hidden on an online card, so the record has to be offline for all four
    // buttons to be tapped.
    model->channelState = "OFFLINE";
    auto cell = shown(0, model);
    for (const auto& button : {cell->cloudBtn(), cell->moreBtn(), cell->helpBtn(), cell->privateBtn()}) {
        input->tap(button);
        UIEventInjector::advance(0.5);
    }
    // The codes follow the order of the taps: cloud 1, more 2, help 3, privacy 4.
    EXPECT_EQ(record->codes, (std::vector<NSInteger>{1, 2, 3, 4}));
    EXPECT_EQ(record->last, model);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeCollectionCell_offline.png")));
}

TEST_F(SAHomeCollectionCellTest, ALongPressSendsFiveOnce) {
    auto cell = shown(0, camera("Door"));
    // The press is aimed at the middle of the picture, converted from the picture's own
    // coordinates to those of the window.
    CGRect picture = cell->imgView()->convertRectToView(cell->imgView()->bounds(), window);
    input->longPress(CGPointMake(CGRectGetMidX(picture), CGRectGetMidY(picture)), 3);
    UIEventInjector::advance(0.5);
    // Comparing the whole list shows that a long hold reports 5 a single time and adds no other
    // code.
    EXPECT_EQ(record->codes, std::vector<NSInteger>{5});
}

TEST_F(SAHomeCollectionCellTest, WithoutADelegateNothingIsSent) {
    auto cell = shown(0, camera("Door"));
    // The record still exists and would note a code, so an empty list shows that the card no
    // longer reaches it.
    cell->setDelegate(nullptr);
    input->tap(cell->moreBtn());
    UIEventInjector::advance(0.5);
    EXPECT_TRUE(record->codes.empty());
}

TEST_F(SAHomeCollectionCellTest, DefaultPicturesBySize) {
    auto wide = shown(0, camera("Door"));
    // The half card gets its own frame to stay clear of the wide one, which ends at 60 + 238 = 298
    // in a window 375 wide.
    auto half = shown(1, camera("Gate"), CGRectMake(10, 400, 180, 120));
    EXPECT_EQ(wide->imgView()->image(), UIImage::imageNamed("home_device_default"));
    EXPECT_EQ(half->imgView()->image(), UIImage::imageNamed("home_device_default_half"));
    EXPECT_EQ(wide->nameLab()->text(), "Door");
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeCollectionCell.png")));
}

}  // namespace
