/*
 * Puts the home page's guide, cards, quick settings and empty states into a window and fails when
 * textFaults reports anything there. The suite is parameterised by phone size, so each test body
 * runs once for every size phoneSizes() gives, and the frames set here follow from the window's
 * width. A test shows its view or page, calls expectReadable and then takes it out again, because
 * the check looks at the whole window and leftovers would be measured with the next view.
 */
#include <gtest/gtest.h>

#include "GuideMask/GuideMaskViewController.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "Foundation/NSBundle.h"
#include "UIKit/UIFont.h"
#include "home/SAChannelModel.h"
#include "home/SADeviceEmptyView.h"
#include "home/SAGuideAddDeviceViewController.h"
#include "home/SAHomeCollectionCell.h"
#include "home/SAHomeDeviceConfig.h"
#include "home/SAHomeDeviceSetVC.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TextFit.h"

namespace {

// The home page's guide and cards on the narrow, the common and the wide phone: every text shows whole.
class HomeTextFitTest : public NimbravaTest::PhoneSizeWindowTest {
protected:
    // Runs the loop before measuring, so that work queued by the caller is done. The message
    // carries the caller's name for the view and the width, which tells the parameterised runs
    // apart.
    void expectReadable(const std::string& what) {
        loop->advance(1);
        const auto faults = NimbravaTest::textFaults(window);
        EXPECT_TRUE(faults.empty()) << what << " at " << GetParam().width << " points:\n" << NimbravaTest::describe(faults);
    }
};

TEST_P(HomeTextFitTest, TheAddDeviceGuide) {
    auto root = NSNew<UIViewController>();
    window->setRootViewController(root);
    auto guide = NSNew<SAGuideAddDeviceViewController>();
    guide->setHeadViewY(120);
    guide->setUserViewDidLoad([](GuideMaskViewController& mask) { mask.setMaskBackgroundColor(UIColor::colorWithWhite(0, 0.8)); });
    guide->show();
    loop->advance(1);
    // A guide that was not presented would leave nothing to measure, and the text check could then
    // pass for the wrong reason.
    ASSERT_EQ(root->presentedViewController(), guide);
    expectReadable("the add-device guide");
    guide->touchesEnded({}, nullptr);
    loop->advance(1);
    window->setRootViewController(nullptr);
}

TEST_P(HomeTextFitTest, AWideCloudCardAndAHalfCard) {
    const CGFloat W = window->bounds().size.width;
    for (NSInteger type : {0, 1}) {
        SCOPED_TRACE(type);
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = "CAM1";
        model->channelId = "0";
        model->deviceName = "Front door";
        model->deviceType = "IPC";
        model->channelState = "ONLINE";
        model->shareType = "INIT";
        model->accessProtocol = "PUBLICCLOUD";
        auto cell = NSAlloc<SAHomeCollectionCell>();
        // Both heights scale with the window's width. At 375 points the wide card is 355 by 238
        // and the half card 177.5 by 152.
        cell->initWithFrame(type == 0 ? CGRectMake(10, 60, W - 20, W * 238 / 375)
                                      : CGRectMake(10, 60, (W - 20) / 2, W * 152 / 375));
        cell->setType(type);
        cell->setModel(model);
        window->addSubview(cell);
        cell->layoutIfNeeded();
        expectReadable(type == 0 ? "a wide card" : "a half card");
        cell->removeFromSuperview();
    }
}

TEST_P(HomeTextFitTest, TheQuickSettingsOfACloudCamera) {
    auto model = NSNew<SADeviceBaseModel>();
    model->unreadCount = 2;
    auto page = NSNew<SAHomeDeviceSetVC>();
    page->setSets(SAHomeDeviceConfig::getDeviceDefaultConfig());
    page->setModel(model);
    window->setRootViewController(page);
    expectReadable("the quick settings");
    window->setRootViewController(nullptr);
}

// The states a tab says instead of its cards: no devices, and no service.
TEST_P(HomeTextFitTest, TheEmptyStates) {
    const CGFloat W = window->bounds().size.width;
    for (const char* key : {"device_has_no", "home_service_unreachable_list"}) {
        SCOPED_TRACE(key);
        auto empty = NSAlloc<SADeviceEmptyView>();
        empty->initWithFrame(CGRectMake(10, 60, W - 20, 400));
        empty->setButtonTitle(NSLocalizedString("device_add_newDevice", ""));
        empty->tipsLab()->setText(NSLocalizedString(key, ""));
        window->addSubview(empty);
        empty->layoutIfNeeded();
        expectReadable(key);
        empty->removeFromSuperview();
    }
    // The summary line that says the service is gone, in the page's label size.
    auto line = NSNew<UILabel>();
    line->setFrame(CGRectMake(17, 100, W - 34, 25));
    // The size follows the shorter side of the window: 13 points at a side of 375, about 11.1 at
    // 320.
    line->setFont(UIFont::systemFontOfSize(std::min(W, window->bounds().size.height) / 375 * 13));
    line->setText(NSLocalizedString("home_service_unreachable", ""));
    window->addSubview(line);
    expectReadable("the unreachable summary");
    line->removeFromSuperview();
}

INSTANTIATE_TEST_SUITE_P(Widths, HomeTextFitTest,
                         NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
