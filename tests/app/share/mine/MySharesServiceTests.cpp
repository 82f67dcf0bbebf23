// The my-shares page against the service's own shares, two accounts: the receiver accepts an offer and removes an
// accepted share, the owner's NVR lists its channels and opens their channel list.

#include <gtest/gtest.h>

#include <variant>

#include "share/SAMyShareViewController.h"
#include "share/SAShareMeTableViewCell.h"
#include "share/SAShareNVRViewController.h"
#include "app/share/mine/MySharePagesTestSupport.h"

using namespace MyShareTest;

// Each test gets an owner of its own with one camera and one four-channel recorder. Shares go from
// that owner to `account`, so the same page can be seen from the receiving side or, after
// signInAs(owner), from the lending side.
class MySharesServiceTest : public SharePageTest {
protected:
    void SetUp() override {
        SharePageTest::SetUp();
        static int count = 0;
        // The count sets the tests of one run apart and the process id separates runs. With count
        // 1 and pid 12345 the suffix is "1O12345"; the letter keeps 1 and 23 from reading like 12
        // and 3.
        const std::string suffix = std::to_string(++count) + "O" + std::to_string(getpid() % 100000);
        owner = "shareowner" + suffix + "@example.test";
        ownerCamera = "MSCAM" + suffix;
        ownerRecorder = "MSNVR" + suffix;
        // Adding to 10000000 keeps eight digits after "139": count 1 and pid 12345 give 10000000 +
        // 7 + 345, so "13910000352".
        cloud().setPhoneAccount(owner, "Secret-Pass-1", "139" + std::to_string(10000000 + count * 7 + getpid() % 1000));
        cloud().addDevice({ownerCamera, "campass1", "Lent camera", "IPC", "REDERIRE1", "admin", 1, true, owner, ""});
        cloud().addDevice({ownerRecorder, "nvrpass1", "Lent NVR", "NVR", "REDERIRE1", "admin", 4, true, owner, ""});
    }
    SAMyShareViewController::Ptr open(bool isPush) {
        show(NSNew<SABaseViewController>());
        page = NSNew<SAMyShareViewController>();
        page->setIsPush(isPush);
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a page cannot do.
        EXPECT_TRUE(idle());
        settle();
        return page;
    }
    // An entry is a variant, and get_if passes over device sections. The result belongs to the
    // list as it stands at the call, so the tests ask again after a reload.
    SAShareMeModel::Ptr shareOf(const std::string& number) const {
        for (const auto& entry : page->dataSource())
            if (const auto* share = std::get_if<SAShareMeModel::Ptr>(&entry); share && (*share)->shareNumber == number)
                return *share;
        return nullptr;
    }
    // In the shared-to-me list a dataSource index is also the row in section 0; -1 means the share
    // is not listed.
    NSInteger rowOf(const std::string& number) const {
        for (size_t i = 0; i < page->dataSource().size(); ++i)
            if (const auto* share = std::get_if<SAShareMeModel::Ptr>(&page->dataSource()[i]);
                share && (*share)->shareNumber == number)
                return NSInteger(i);
        return -1;
    }

    std::string owner, ownerCamera, ownerRecorder;
    SAMyShareViewController::Ptr page;
};

TEST_F(MySharesServiceTest, TheReceiverAcceptsAnOfferAndRemovesAShare) {
    const std::string offer = cloud().addShare(ownerCamera, account, "INIT");
    const std::string granted = cloud().addShare(ownerRecorder, account, "ACCEPT");
    open(true);
    auto pending = shareOf(offer);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->shareStatus, "INIT");
    EXPECT_EQ(pending->deviceSn, ownerCamera);
    EXPECT_FALSE(pending->account.empty()) << "the sharer, from shareUserInfo";
    EXPECT_GT(pending->createTime, 1e12) << "milliseconds";
    ASSERT_TRUE(shareOf(granted));

    // Accept: the service moves the offer on, the page asks again.
    const NSInteger row = rowOf(offer);
    auto cell = std::dynamic_pointer_cast<SAShareMeTableViewCell>(
        page->cellForRowAtIndexPath(*page->myTableView(), NSIndexPath::indexPathForRow(row, 0)));
    ASSERT_TRUE(cell);
    cell->sureButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // open() made the first list request, so the second one is the reload after the accept.
    // Waiting for it keeps idle() from passing before the reload has begun.
    ASSERT_TRUE(waitFor([&] { return sentCount(kShareToMePath) >= 2 && !SVProgressHUD::isVisible(); }, 20));
    ASSERT_TRUE(idle());
    settle();
    ASSERT_TRUE(shareOf(offer));
    EXPECT_EQ(shareOf(offer)->shareStatus, "ACCEPT");

    // Remove the recorder's share: gone from the receiver's list.
    const NSIndexPath path = NSIndexPath::indexPathForRow(rowOf(granted), 0);
    ASSERT_FALSE(swipeTitles(page->myTableView(), path).empty());
    tapSwipeButton(page->myTableView());
    pressAlert(1);
    ASSERT_TRUE(waitFor([&] { return sentCount(kShareToMePath) >= 3; }, 20));
    ASSERT_TRUE(idle());
    settle();
    EXPECT_FALSE(shareOf(granted));
    EXPECT_TRUE(shareOf(offer));
}

TEST_F(MySharesServiceTest, TheOwnersRecorderOpensItsChannels) {
    cloud().addShare(ownerRecorder, account, "ACCEPT");
    cloud().addShare(ownerCamera, account, "INIT");
    signInAs(owner);
    open(false);
    NSInteger section = -1;
    for (size_t i = 0; i < page->dataSource().size(); ++i) {
        const auto* devices = std::get_if<std::vector<SAMyShareModel::Ptr>>(&page->dataSource()[i]);
        // A null pointer here would mean that a share row had got into the owner's list. With one
        // device to a section, the dataSource index serves as the section for the tap below.
        ASSERT_TRUE(devices);
        ASSERT_EQ(devices->size(), 1u);
        if (devices->front()->deviceSn == ownerRecorder) section = NSInteger(i);
        if (devices->front()->deviceSn == ownerCamera) EXPECT_EQ(devices->front()->shareCount, 1);
    }
    ASSERT_GE(section, 0);
    page->didSelectRowAtIndexPath(*page->myTableView(), NSIndexPath::indexPathForRow(0, section));
    settle();
    auto channels = std::dynamic_pointer_cast<SAShareNVRViewController>(navigation->topViewController());
    ASSERT_TRUE(channels);
    ASSERT_TRUE(idle());
    settle();
    // One share of the whole recorder shows up as a count of 1 on each of its four channels.
    ASSERT_EQ(channels->dataSource().size(), 4u);
    for (const auto& channel : channels->dataSource()) {
        EXPECT_EQ(channel->deviceSn, ownerRecorder);
        EXPECT_EQ(channel->shareCount, 1);
    }
    // Both pages ask the same path; the channel list's request is told apart by the deviceSn in
    // its body.
    EXPECT_EQ(sent(kMySharePath).back()["deviceSn"].stringValue(), ownerRecorder);
}
