// The help alert opened from the purchase page's bar item (its panel built top down from its texts, a taller
// panel for a longer text, the dimming that takes every tap and only the close button closing it), and the
// pictures of the purchase page and the alert for people to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIBarButtonItem.h"
#include "app/cloud/buy/BuyTestSupport.h"
#include "cloud/SACloudServiceHelpAlert.h"
#include "common/categories/UILabel+HBExtension.h"

namespace {

using namespace BuyTest;

// The tests reach the alert the way a user does, through the page's bar item, and look for it
// among the window's direct subviews, so it counts as shown only while it hangs there. One set of
// layout checks serves both the normal and the lengthened text, because the panel's height is
// derived from its parts.
class HelpAlertTest : public BuyPageTest {
protected:
    // Gives the first alert found among the window's subviews, or null. Since it stops at the
    // first one, it can't tell one alert from two.
    SACloudServiceHelpAlert::Ptr shownAlert() const {
        for (const auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<SACloudServiceHelpAlert>(view)) return alert;
        return nullptr;
    }
    // The page must be open before its bar item can be performed, and settle() lets the alert's
    // opening finish before the search. A null return means no alert appeared, so callers assert
    // on it before use.
    SACloudServiceHelpAlert::Ptr openAlert() {
        open();
        auto item = page->navigationItem()->rightBarButtonItem();
        EXPECT_TRUE(item && item->performAction());
        settle();
        return shownAlert();
    }
    // The panel's parts stand as the design places them.
    static void expectPanel(const SACloudServiceHelpAlert::Ptr& alert) {
        // The panel's frame is in the alert's coordinates, while the frames of the title, text,
        // line and button are compared with the panel's own size. Centres may be off by half a
        // point; the scaled distances must match closely.
        const CGRect panel = alert->containerView()->frame();
        EXPECT_NEAR(panel.size.width, lvAdaptedWidth(300), 1e-6);
        EXPECT_NEAR(CGRectGetMidX(panel), alert->bounds().size.width / 2, 0.5);
        EXPECT_NEAR(CGRectGetMidY(panel), alert->bounds().size.height / 2, 0.5);
        EXPECT_NEAR(alert->titleLab()->frame().origin.y, lvAdaptedWidth(30), 1e-6);
        EXPECT_NEAR(CGRectGetMidX(alert->titleLab()->frame()), panel.size.width / 2, 0.5);
        // The parts hang in a chain, so the panel's height follows from the text: 30 above the
        // title, 16 to the text, 40 to the button, 40 for the button and 4 below it make 130
        // design units plus the heights of the two labels.
        const CGRect text = alert->contentLab()->frame(), button = alert->closeBtn()->frame();
        EXPECT_NEAR(text.origin.x, lvAdaptedWidth(30), 1e-6);
        EXPECT_NEAR(CGRectGetMaxX(text), panel.size.width - lvAdaptedWidth(30), 1e-6);
        EXPECT_NEAR(text.origin.y, CGRectGetMaxY(alert->titleLab()->frame()) + lvAdaptedWidth(16), 1e-6);
        EXPECT_NEAR(button.origin.y, CGRectGetMaxY(text) + lvAdaptedWidth(40), 1e-6);
        EXPECT_NEAR(button.size.width, lvAdaptedWidth(300), 1e-6);
        EXPECT_NEAR(button.size.height, lvAdaptedWidth(40), 1e-6);
        EXPECT_NEAR(CGRectGetMaxY(button), panel.size.height - lvAdaptedWidth(4), 1e-6);
        // The line ends 4 above the button, inside the gap of 40, which leaves 36 between the text
        // and the line's lower edge.
        EXPECT_NEAR(CGRectGetMaxY(alert->lineView()->frame()), button.origin.y - lvAdaptedWidth(4), 1e-6);
    }
};

TEST_F(HelpAlertTest, TheBarItemOpensThePanelOverTheWholeScreen) {
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->frame(), window->bounds());
    EXPECT_EQ(alert->maskView()->frame(), alert->bounds());
    CGFloat r, g, b, a;
    ASSERT_TRUE(alert->maskView()->backgroundColor()->getRed(&r, &g, &b, &a));
    // A sum of zero means black, as colour components aren't negative, and the alpha of one half
    // then makes it a dimming.
    EXPECT_EQ(r + g + b, 0);
    EXPECT_NEAR(a, 0.5, 1e-6);
    EXPECT_EQ(alert->titleLab()->text(), localized("cloud_service_alert_title"));
    EXPECT_EQ(alert->contentLab()->text(), localized("cloud_service_alert_tips"));
    EXPECT_EQ(alert->closeBtn()->titleForState(UIControlStateNormal), localized("cloud_service_alert_sub"));
    // For a UILabel, 0 lines means no limit, which is what lets a longer text grow in height
    // instead of being cut.
    EXPECT_EQ(alert->contentLab()->numberOfLines(), 0);
    EXPECT_EQ(alert->containerView()->transform(), CGAffineTransformIdentity) << "the pop-in has ended";
    expectPanel(alert);
}

TEST_F(HelpAlertTest, ALongerTextMakesThePanelTaller) {
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    const CGFloat before = alert->containerView()->frame().size.height;
    std::string longer;
    for (int i = 0; i < 6; ++i) longer += localized("cloud_service_alert_tips") + " ";
    alert->contentLab()->setText(longer);
    // The spacing is put on the new text before layout, so the height measured includes it.
    // setNeedsLayout has to come first, as layoutIfNeeded works only on views marked for layout.
    UILabelHBExtension::hb_lineSpaceWithSpacing(*alert->contentLab(), 4);
    alert->setNeedsLayout();
    alert->layoutIfNeeded();
    // The margin of 100 rules out a growth by a line or two of rounding. The same panel checks
    // then run again, which shows that the gaps stayed fixed and the text took up the difference.
    EXPECT_GT(alert->containerView()->frame().size.height, before + 100);
    expectPanel(alert);
}

TEST_F(HelpAlertTest, OnlyTheCloseButtonClosesIt) {
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    // The alert fills the window, so a point worked out from the panel's frame can be used as a
    // tap position in the window.
    const CGRect panel = alert->containerView()->frame();
    // The dimming above and below the panel, where the bar and its help item lie too.
    for (const CGPoint point : {CGPointMake(10, 10), CGPointMake(window->bounds().size.width - 20, 30),
                                CGPointMake(20, CGRectGetMaxY(panel) + 20)}) {
        input->tap(point);
        settle();
        EXPECT_EQ(shownAlert(), alert) << point.x << "," << point.y;
    }
    // Counting the alerts catches a second one opened by a tap that fell through to the help item
    // beneath, which the search for the first alert would miss.
    EXPECT_EQ(std::count_if(window->subviews().begin(), window->subviews().end(),
                            [](const UIView::Ptr& view) { return bool(std::dynamic_pointer_cast<SACloudServiceHelpAlert>(view)); }),
              1);
    input->tap(alert->closeBtn());
    settle();
    // The test still holds the alert, so its missing superview can be checked after the window has
    // let it go.
    EXPECT_FALSE(shownAlert());
    EXPECT_FALSE(alert->superview());
}

TEST_F(HelpAlertTest, PicturesOfThePageAndTheAlert) {
    struct Case {
        size_t count;
        NSInteger chosen;  // -1: as opened
        std::string name;
    };
    for (const Case& c : std::vector<Case>{{0, -1, "cloud_buy_page_0_packages.png"},
                                           {2, -1, "cloud_buy_page_2_packages.png"},
                                           {5, 2, "cloud_buy_page_5_packages_third_chosen.png"}}) {
        SCOPED_TRACE(c.name);
        // The reply must be set before open(), because opening the page is what asks for the
        // goods.
        cloud().force(withBody(kGoodsPath, goodsJSON(someGoods(c.count))));
        open();
        if (c.chosen >= 0) tile(c.chosen)->sendActionsForControlEvents(UIControlEventTouchUpInside);
        picture(c.name);
        closePage();
    }
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    picture("cloud_buy_help_alert.png");
}

}  // namespace
