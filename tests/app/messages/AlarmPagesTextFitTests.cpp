// The message centre and a category's alarm list on the narrow, the common and the wide phone: every text
// shows whole, with alarms in, without, in edit mode and on the filter.
#include <gtest/gtest.h>

#include "AlarmServiceTest.h"
#include "UIKit/UINavigationController.h"
#include "messagecenter/SAMessageViewController.h"
#include "messages/list/SAMessageFilterViewController.h"
#include "messages/list/SAMessageWarnListController.h"
#include "messages/list/SAMessageWarnViewController.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TextFit.h"

namespace NimbravaTest {
namespace {

// Opens the message centre, a category's list and its filter at each phone size and checks the
// texts after each change of state. A test raises alarms, puts the page into a navigation stack
// with show, waits for the service clients and then calls expectReadable, which looks at the whole
// window. Checked sooner, the page could still lack its rows.
class AlarmPagesTextFitTest : public OnPhoneSizes<AlarmServiceTest> {
protected:
    void SetUp() override {
        OnPhoneSizes::SetUp();
        // Alarms left in the account would spoil the case without any.
        send(SAMessageRequest::clearMsgWarnWithParame, {});
        cloud->reset();
    }
    void TearDown() override {
        stack.reset();
        OnPhoneSizes::TearDown();
    }
    void show(const UIViewController::Ptr& page) {
        stack = NSNew<UINavigationController>();
        stack->initWithRootViewController(page);
        stack->navigationBar()->setTranslucent(false);  // as the application's stacks are: pages start under it
        window->setRootViewController(stack);
        page->view()->layoutIfNeeded();
        waitIdle();
    }
    void waitIdle() {
        ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
        for (int i = 0; i < 4; ++i) loop->advance(0.3);
    }
    void expectReadable(const std::string& what) {
        loop->runUntilIdle();
        expectTextsWhole(window, what, true);
    }

    UINavigationController::Ptr stack;
};

TEST_P(AlarmPagesTextFitTest, TheMessageCentre) {
    auto centre = NSNew<SAMessageViewController>();
    show(centre);
    expectReadable("no alarms");
    // Three different categories, because alarms of the same one would share a row.
    raise("MOTION_DETECTION", "encrypted");
    raise("DEVICE_ALARM");
    raise("PD_ALARM");
    centre->warnPage()->loadData();
    waitIdle();
    ASSERT_EQ(centre->warnPage()->dataSource().size(), 3u);
    expectReadable("three categories");
}

TEST_P(AlarmPagesTextFitTest, ACategorysList) {
    for (int i = 0; i < 4; ++i) raise("MOTION_DETECTION", "encrypted");
    auto list = NSNew<SAMessageWarnListController>();
    list->setAlarmCategory("MOTION_DETECTION");
    show(list);
    // An empty list would pass the text check without showing a single alarm.
    ASSERT_FALSE(list->sectionSource().empty());
    expectReadable("four alarms");
    list->startEdit();
    waitIdle();
    expectReadable("four alarms in edit mode");
}

TEST_P(AlarmPagesTextFitTest, TheFilter) {
    raise("MOTION_DETECTION", "encrypted");
    auto list = NSNew<SAMessageWarnListController>();
    list->setAlarmCategory("MOTION_DETECTION");
    show(list);
    // The tap needs the button at its final place, so pending layout is applied first.
    window->layoutIfNeeded();
    input->tap(list->filterBtn());
    waitIdle();
    auto filter = std::dynamic_pointer_cast<SAMessageFilterViewController>(stack->topViewController());
    ASSERT_TRUE(filter);
    // Idle clients are not enough: every rebuild the filter started must also be installed.
    // Requiring more than zero keeps 0 == 0 from passing before the first one starts.
    ASSERT_TRUE(waitFor([&] {
        return serviceClientsIdle() && filter->rebuildsStarted() > 0 &&
               filter->rebuildsInstalled() == filter->rebuildsStarted();
    }, 20));
    waitIdle();
    ASSERT_FALSE(filter->deviceSourceArray().empty());
    expectReadable("the filter");
}

// Each test runs once per entry of phoneSizes, named by phoneSizeName.
INSTANTIATE_TEST_SUITE_P(Widths, AlarmPagesTextFitTest, phoneSizes(), phoneSizeName);

}  // namespace
}  // namespace NimbravaTest
