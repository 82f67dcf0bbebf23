// The home list's side of the cloud-storage page: a card's cloud-storage button opens the page of that card's
// channel, and every payment notice reloads the list's cards, whether it names a channel or not.
#include <gtest/gtest.h>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UINavigationController.h"
#include "app/home/HomeServiceTest.h"
#include "cloud/SACloudStorageController.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAHomeCollectionCell.h"
#include "home/SAHomeContentVC.h"
#include "network/SANotificationNames.h"

namespace {

using NimbravaTest::kCloudCamera;

// Runs the home list inside a navigation stack and checks what it does on a card's click and on a
// posted payment notice. openHome comes first in a test, because card and shownName read the list
// it builds and waits for. Records are compared by pointer, and the second test edits one in
// place, so a changed label proves that the cells were filled again from the same object.
class HomeCloudEntryTest : public NimbravaTest::HomeServiceTest {
protected:
    void TearDown() override {
        STProgressHUD::dismiss();
        loop->advance(1);
        // The stack is still null if a test ended before openHome built it. Emptying it lets go of
        // pushed pages while the loop and the window still exist, and the second step of the clock
        // lets what that sets off finish before the base class tears down.
        if (stack) stack->setViewControllers({}, false);
        window->setRootViewController(nullptr);
        loop->advance(1);
        home.reset();
        stack.reset();
        HomeServiceTest::TearDown();
    }
    void openHome() {
        home = NSNew<SAHomeContentVC>();
        home->setType(0);
        home->setIndex(0);
        stack = NSNew<UINavigationController>();
        stack->initWithRootViewController(home);
        window->setRootViewController(stack);
        home->view()->layoutIfNeeded();
        ASSERT_TRUE(waitFor([&] { return home->loadsAnswered() >= 1; }, 20));
        loop->advance(1);
        // The privacy queries are waited for apart from the load, so that no late answer refreshes
        // the cards in the middle of a test.
        ASSERT_TRUE(waitFor([&] { return home->pendingPrivacyQueries() == 0; }, 20));
        loop->advance(1);
        home->collectionView()->layoutIfNeeded();
    }
    SAChannelModel::Ptr card(const std::string& serial) const {
        for (const auto& s : home->sources())
            for (const auto& c : s->channelList)
                if (c->deviceSn == serial) return c;
        return nullptr;
    }
    // The name the card of the record shows now.
    std::string shownName(const SAChannelModel::Ptr& record) const {
        home->collectionView()->layoutIfNeeded();
        for (const auto& cell : home->collectionView()->visibleCells()) {
            auto homeCell = std::dynamic_pointer_cast<SAHomeCollectionCell>(cell);
            // The record is matched by pointer, so another card with the same name cannot be taken
            // for it. A record without a visible cell gives an empty text.
            if (homeCell && homeCell->model() == record) return homeCell->nameLab()->text();
        }
        return {};
    }

    SAHomeContentVC::Ptr home;
    UINavigationController::Ptr stack;
};

TEST_F(HomeCloudEntryTest, ACardsCloudButtonOpensThePageOfItsChannel) {
    openHome();
    auto yard = card(kCloudCamera);
    ASSERT_TRUE(yard);
    home->homeCollectionCellDidClick(1, yard);
    loop->advance(1);
    auto page = std::dynamic_pointer_cast<SACloudStorageController>(stack->topViewController());
    ASSERT_TRUE(page);
    // The page must hold the very object of the list, not an equal copy.
    EXPECT_EQ(page->channelModel(), yard);
}

TEST_F(HomeCloudEntryTest, EveryPaymentNoticeReloadsTheCardsWithOrWithoutAChannel) {
    openHome();
    // The first card on screen, whichever it is.
    SAChannelModel::Ptr record;
    // The loop has no break; the test for an empty record keeps the first match.
    for (const auto& cell : home->collectionView()->visibleCells())
        if (auto homeCell = std::dynamic_pointer_cast<SAHomeCollectionCell>(cell); homeCell && !record)
            record = std::dynamic_pointer_cast<SAChannelModel>(homeCell->model());
    ASSERT_TRUE(record);
    // An empty name here would mean that no visible cell shows the record, and the comparisons
    // below would say nothing about a reload.
    ASSERT_FALSE(shownName(record).empty());
    struct Case {
        const char* name;
        bool withChannel;
    };
    for (const Case& c : {Case{"from the purchase page", true}, Case{"from the result page or the orders", false}}) {
        SCOPED_TRACE(c.name);
        // The name differs between the rounds, so the text left by the first cannot satisfy the
        // second.
        const std::string renamed = std::string("Renamed ") + c.name;
        // A change of the record that only a reload of the cards shows.
        record->channelName = renamed;
        record->deviceName = renamed;
        // Put back in both rounds: the first one leaves "OPEN" behind, and the second has to see
        // that a notice without a channel leaves "CLOSE" alone.
        record->cloudStorageStatus = "CLOSE";
        NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationCloudStorageBuySuccess,
                                                                    c.withChannel ? record : nullptr);
        loop->runUntilIdle();
        EXPECT_EQ(shownName(record), renamed);
        EXPECT_EQ(record->cloudStorageStatus, c.withChannel ? "OPEN" : "CLOSE") << "only a named channel is marked";
    }
}

}  // namespace
