// The cloud-service box of a channel's cloud-storage page, hosted in a table configured as the page configures
// it: the head's three states and their settling over reconfigurations, the texts of the package in effect (end
// date, day counts with the emphasised number, gift), the waiting cards and the expand footer for 0 to 7
// waiting packages, the blocks, and every layout value on three phone sizes; pictures of each state.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxTestSupport.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSString.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "cloud/SACloudServiceBoxItemCell.h"
#include "cloud/SACloudServiceBoxTopView.h"
#include "cloud/SACloudStorageFooterView.h"
#include "support/KeyWindowTest.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "support/TextFit.h"

// Named as a whole: sources compile sixteen to a file.
namespace CloudServiceBoxTests {

namespace {

using namespace CloudBoxTest;
using NimbravaTest::Pixel;

std::string L(const char* key) { return NSLocalizedString(key, ""); }

// The ASSERT leaves only this helper, which is enough to keep a missing label or font from being
// dereferenced below; the calling test goes on with its other checks.
void expectFont(const UILabel::Ptr& label, CGFloat size, UIFontWeight weight, const std::string& what) {
    ASSERT_TRUE(label && label->font()) << what;
    EXPECT_NEAR(label->font()->pointSize(), size, 1e-6) << what;
    EXPECT_EQ(label->font()->weight(), weight) << what;
}

// One flag for each part of the head that can come and go, true meaning visible. gift stands for
// the ribbon and its text together, as the two must appear and disappear as a pair.
struct Shown {
    bool title, block, date, info, tips, pause, gift;
};

// Compares the whole set in one go, so a part that should have gone is caught as well as one that
// is missing. The message names both the state and the part.
void expectShown(const SACloudServiceBoxTopView::Ptr& top, const Shown& shown, const std::string& what) {
    EXPECT_EQ(!top->titleLab()->isHidden(), shown.title) << what << ": title";
    EXPECT_EQ(!top->blockLab()->isHidden(), shown.block) << what << ": paused title";
    EXPECT_EQ(!top->dateLab()->isHidden(), shown.date) << what << ": end date";
    EXPECT_EQ(!top->infoLab()->isHidden(), shown.info) << what << ": day counts";
    EXPECT_EQ(!top->tipsLab()->isHidden(), shown.tips) << what << ": tip";
    EXPECT_EQ(!top->pauseLabel()->isHidden(), shown.pause) << what << ": pause text";
    EXPECT_EQ(!top->giveImageView()->isHidden(), shown.gift) << what << ": ribbon";
    EXPECT_EQ(!top->giveLab()->isHidden(), shown.gift) << what << ": gift text";
}

}  // namespace

// One fixture over two bases: a single key window driven by the run loop, and a window made for
// each phone size. The base depends on the template parameter, so its members are reached through
// this->.
template <class Base> class BoxFixture : public Base {
protected:
    // The base makes the window, so it has to be set up before a page can be hung into it.
    void SetUp() override {
        Base::SetUp();
        freshPage();
    }
    // The reverse order of SetUp(): the table leaves the window and the page is let go while the
    // base still has the window.
    void TearDown() override {
        page->table->removeFromSuperview();
        page.reset();
        Base::TearDown();
    }
    // A new page table, so new box cells.
    void freshPage() {
        // Without this the old table would stay under the new one, showing up in the pictures and
        // in the search for cut texts.
        if (page) page->table->removeFromSuperview();
        page = NSNew<PageTable>();
        // attach() makes the table, so it comes before the table is added. No cell is configured
        // by hand here: a test sets the page's data and calls reload().
        page->attach(underBar(this->window->bounds()));
        this->window->addSubview(page->table);
    }
    // The page's reload after one of its replies.
    void reload() {
        // reloadData() marks the rows as out of date and the layout builds them. Without the
        // second step the accessors below could still meet the cells of the build before.
        page->table->reloadData();
        this->window->layoutIfNeeded();
    }
    // Goes through the page's row 0 on each call, since a reload may put another box cell there. A
    // head kept from before a reload might no longer be the one on screen.
    SACloudServiceBoxTopView::Ptr top() { return page->box()->boxTopView(); }
    // The cards of the inner table in row order, so an index here is also the index in the page's
    // dataSource. A row for which the inner table has no cell gives a null entry.
    std::vector<SACloudServiceBoxItemCell::Ptr> cards() {
        std::vector<SACloudServiceBoxItemCell::Ptr> found;
        const auto& inner = page->box()->tableview();
        for (NSInteger row = 0; row < inner->numberOfRowsInSection(0); ++row)
            found.push_back(std::dynamic_pointer_cast<SACloudServiceBoxItemCell>(inner->cellForRowAtIndexPath({0, row})));
        return found;
    }
    SACloudStorageFooterView::Ptr footer() {
        return std::dynamic_pointer_cast<SACloudStorageFooterView>(page->box()->tableview()->footerViewForSection(0));
    }
    // The layout and the drawing are brought up to date first, so the picture shows the state that
    // the checks just looked at.
    void picture(const std::string& name) {
        this->window->layoutIfNeeded();
        this->window->render();
        NimbravaTest::savePNG(this->window->snapshotBitmap().get(), name);
    }
    std::shared_ptr<PageTable> page;
};

using BoxTest = BoxFixture<NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest>>;
using BoxOnPhoneSizes = BoxFixture<NimbravaTest::PhoneSizeWindowTest>;

TEST_F(BoxTest, HeadShowsEachStateOfTheDesignOnceThePageHasSettled) {
    struct Case {
        const char* picture;
        SACloudStorageModel::List inEffect;
        bool locked;
        const char* badge;
        Shown shown;
    };
    // The flags stand in the order of Shown. No package, a bought one and a gift are each taken
    // with recording on and paused. A pause swaps the title for the paused title and adds the
    // pause text; without a package there is neither title, only the tip. The second gift has
    // freeFlag 5, so a value other than 1 counts as a gift too.
    const std::vector<Case> cases = {
        {"cloud-box-off.png", {}, false, "cloud_service_off", {false, false, false, false, true, false, false}},
        {"cloud-box-off-paused.png", {}, true, "cloud_service_off", {false, false, false, false, true, true, false}},
        {"cloud-box-running.png", {package("Monthly 30 days")}, false, "cloud_service_on",
         {true, false, true, true, false, false, false}},
        {"cloud-box-paused.png", {package("Monthly 30 days")}, true, "cloud_service_on",
         {false, true, true, true, false, true, false}},
        {"cloud-box-gift.png", {package("Gift 7 days", "2026-01-10 08:30:00", 7, 3, 1)}, false, "cloud_service_on",
         {true, false, true, true, false, false, true}},
        {"cloud-box-gift-paused.png", {package("Gift 7 days", "2026-01-10 08:30:00", 7, 3, 5)}, true,
         "cloud_service_on", {false, true, true, true, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // A new page for each state: a fresh box, configured and then configured again by the page's next reload.
        freshPage();
        page->dataSource1 = c.inEffect;
        page->islocked = c.locked;
        reload();
        // One reload would leave the state that is off and paused without its pause text, because
        // the lock is set last in a build and read by the next one.
        reload();
        EXPECT_EQ(top()->stateLab()->text(), L(c.badge));
        EXPECT_EQ(top()->isOpen(), !c.inEffect.empty());
        expectShown(top(), c.shown, c.picture);
        if (!c.inEffect.empty()) {
            // This compares pointers: the head holds the very package from the page's list and not
            // one with equal contents.
            EXPECT_EQ(top()->itemModel(), c.inEffect.front());
            EXPECT_EQ(top()->titleLab()->text(), c.inEffect.front()->storageName);
            // Both titles carry their text whether paused or not; which of them is hidden makes
            // the difference. A pause can therefore swap them without writing the text again.
            EXPECT_EQ(top()->blockLab()->text(),
                      NSString::stringWithFormat(L("cloud_service_pause"), c.inEffect.front()->storageName));
        }
        // These three texts do not depend on the package, so they are checked in each state, also
        // where their labels are hidden.
        EXPECT_EQ(top()->tipsLab()->text(), L("cloud_service_off_tips"));
        EXPECT_EQ(top()->pauseLabel()->text(), L("func_pause"));
        EXPECT_EQ(top()->giveLab()->text(), L("cloud_service_gift"));
        NimbravaTest::expectTextsWhole(window, c.picture);
        picture(c.picture);
    }
}

TEST_F(BoxTest, BetweenConfigurationsTheOperationsDecideExactlyAsDesigned) {
    // A fresh box, off and paused: the first configuration's setIsOpen reads the stored NO, so the pause text
    // comes only with the page's next reload.
    page->islocked = true;
    reload();
    EXPECT_TRUE(top()->pauseLabel()->isHidden());
    reload();
    EXPECT_FALSE(top()->pauseLabel()->isHidden());

    // Paused and in effect, then recording switched on again: the title comes back, both paused parts go.
    page->dataSource1 = {package("Yearly")};
    reload();
    // One reload is enough here, as the box has stored the lock from the two builds before.
    expectShown(top(), {false, true, true, true, false, true, false}, "paused");
    page->islocked = false;
    reload();
    // With a package in effect, the lock works on the head in the same build, so the switch needs
    // no second reload.
    expectShown(top(), {true, false, true, true, false, false, false}, "running again");

    // The package ends while a gift was shown and paused: off hides neither the paused title nor the gift, and
    // the head keeps the package it showed.
    const auto gift = package("Gift", "2026-01-10 08:30:00", 7, 3, 1);
    page->dataSource1 = {gift};
    page->islocked = true;
    reload();
    // Only the list is emptied and the lock stays on, so whatever the head still shows of the gift
    // comes from the build before.
    page->dataSource1.clear();
    reload();
    EXPECT_EQ(top()->stateLab()->text(), L("cloud_service_off"));
    EXPECT_EQ(top()->itemModel(), gift);
    EXPECT_FALSE(top()->blockLab()->isHidden());
    EXPECT_FALSE(top()->giveImageView()->isHidden());
    EXPECT_FALSE(top()->tipsLab()->isHidden());
    EXPECT_TRUE(top()->titleLab()->isHidden());
    // While off, switching recording on changes nothing of the head but what setIsOpen reads later.
    page->islocked = false;
    // The setter is called on the box alone. A reload would run setIsOpen as well and would mix
    // its effect with that of the lock. The page's flag is changed too, so that both hold the same
    // value.
    page->box()->setIsLocked(false);
    EXPECT_FALSE(top()->blockLab()->isHidden());
    EXPECT_FALSE(top()->pauseLabel()->isHidden());
}

TEST_F(BoxTest, OnlyTheFirstPackageInEffectIsShownAndTheNameFallsBackToTheDevice) {
    // The two packages differ in gift flag, days and start, so a head that mixed the second one
    // into the first would show the ribbon.
    page->dataSource1 = {package("First"), package("Second", "2025-12-01 00:00:00", 365, 300, 1)};
    page->channelModel = channel("");
    reload();
    EXPECT_EQ(top()->titleLab()->text(), "First");
    EXPECT_TRUE(top()->giveImageView()->isHidden()) << "the second one's gift is not shown";
    EXPECT_EQ(top()->nameLab()->text(), "Garden camera") << "an empty channel name shows the device's";

    struct Name {
        SAChannelModel::Ptr channel;
        std::string shown;
    };
    // The pair of empty names follows Porch, so a name left over from the build before would be
    // seen. The last entry has no channel at all, which must give an empty text as well.
    for (const Name& n : {Name{channel("Porch", "NVR"), "Porch"}, Name{channel("", ""), ""}, Name{nullptr, ""}}) {
        page->channelModel = n.channel;
        reload();
        EXPECT_EQ(top()->nameLab()->text(), n.shown);
    }
}

TEST_F(BoxTest, EndDateAddsCalendarDaysAndAnUnparsableTimeGivesAnEmptyDate) {
    struct Case {
        const char* enableTime;
        int64_t expireDays;
        const char* endDate;
    };
    // The end is the start plus whole calendar days. 2024-02-20 plus 10 crosses the leap day and
    // gives 2024-03-01, 2026-03-10 minus 10 gives 2026-02-28, and a late time of day does not push
    // the date on. The last four starts cannot be read: empty, other separators, words, and a
    // month 13.
    for (const Case& c : {Case{"2026-01-10 08:30:00", 30, "2026-02-09"}, Case{"2024-02-20 23:59:59", 10, "2024-03-01"},
                          Case{"2025-12-31 00:00:00", 1, "2026-01-01"}, Case{"2026-03-01 12:00:00", 0, "2026-03-01"},
                          Case{"2026-03-10 12:00:00", -10, "2026-02-28"}, Case{"", 30, ""},
                          Case{"2026/01/10 08:30", 30, ""}, Case{"not a time", 30, ""},
                          Case{"2026-13-45 99:00:00", 30, ""}}) {
        SCOPED_TRACE(c.enableTime);
        page->dataSource1 = {package("P", c.enableTime, c.expireDays, 0)};
        reload();
        // An unreadable start still goes through the format, so the label stays visible with its
        // wording around an empty date.
        EXPECT_EQ(top()->dateLab()->text(), NSString::stringWithFormat(L("cloud_service_enddate"), std::string(c.endDate)));
        EXPECT_FALSE(top()->dateLab()->isHidden());
    }
    // The waiting cards: the planned start written as a day, or nothing.
    page->dataSource = {package("A", "", 30, 30, 0, "2026-04-01 00:00:00"), package("B", "", 30, 30, 0, "04/01/2026"),
                        package("C", "", 30, 30, 0, "")};
    reload();
    const auto shown = cards();
    // Three packages wait, but a collapsed box shows two. The third, with the empty time, can be
    // read only after the expansion below.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->dateLab()->text(), NSString::stringWithFormat(L("cloud_service_startdate"), std::string("2026-04-01")));
    EXPECT_EQ(shown[1]->dateLab()->text(), NSString::stringWithFormat(L("cloud_service_startdate"), std::string()));
    page->isExpand = true;
    reload();
    EXPECT_EQ(cards()[2]->dateLab()->text(), NSString::stringWithFormat(L("cloud_service_startdate"), std::string()));
}

TEST_F(BoxTest, DayCountsEmphasiseTheFirstOccurrenceOfTheUsedDays) {
    struct Case {
        int64_t expireDays, validDays;
    };
    // The used days are 20, 10, 365, 0, -7 and 100. The pair 20/10 has the same number twice, 5/12
    // has more days left than the package has and goes below zero, and in 110/10 the number of
    // days left is also the beginning of the used one.
    for (const Case& c : {Case{30, 10}, Case{20, 10}, Case{365, 0}, Case{7, 7}, Case{5, 12}, Case{110, 10}}) {
        const int64_t used = c.expireDays - c.validDays;
        SCOPED_TRACE(std::to_string(c.expireDays) + "/" + std::to_string(c.validDays));
        page->dataSource1 = {package("P", "2026-01-10 08:30:00", c.expireDays, c.validDays)};
        reload();
        const NSAttributedString& text = top()->infoLab()->attributedText();
        const std::string expected =
            NSString::stringWithFormat(L("cloud_service_times"), long(used), long(c.validDays));
        // Asserted, because the ranges and the character loop below are worked out on the expected
        // text and fit the label's text only if the two are equal.
        ASSERT_EQ(text.string(), expected);
        // The search takes the first place where the digits stand in the whole sentence. A
        // translation that had the same digits earlier would get the emphasis there, so wording
        // and rule belong together.
        const NSRange number = NSString::rangeOfString(expected, std::to_string(used));
        ASSERT_NE(number.location, NSNotFound);
        // Going character by character also catches an emphasis that is one character too long or
        // too short. Size and weight change within the number, while the colour is the same
        // throughout.
        for (NSUInteger i = 0; i < text.length(); ++i) {
            const auto font = text.attribute(NSFontAttributeName, i).objectAs<UIFont>();
            ASSERT_TRUE(font) << i;
            const bool emphasised = i >= number.location && i < number.location + number.length;
            EXPECT_NEAR(font->pointSize(), emphasised ? F(18) : F(13), 1e-6) << "character " << i;
            EXPECT_EQ(font->weight(), emphasised ? UIFontWeightMedium : UIFontWeightRegular) << "character " << i;
            const auto colour = text.attribute(NSForegroundColorAttributeName, i).objectAs<UIColor>();
            EXPECT_TRUE(sameColour(colour, "#3B2905")) << "character " << i;
        }
    }
    // The used days and the valid days are the same number: only the first one is set large.
    const NSAttributedString same =
        SACloudServiceBoxTopView::dayCountsText(20, 10, UIFont::systemFontOfSize(F(13)), UIColor::blackColor());
    const NSRange first = NSString::rangeOfString(same.string(), "10");
    // The second search begins right behind the first match: "10" has two characters, so both the
    // start and the remaining length move by 2. Without that it would find the first one again.
    const NSRange second = NSString::rangeOfString(same.string(), "10", 0, NSMakeRange(first.location + 2, same.length() - first.location - 2));
    ASSERT_NE(second.location, NSNotFound);
    EXPECT_NEAR(same.attribute(NSFontAttributeName, first.location).objectAs<UIFont>()->pointSize(), F(18), 1e-6);
    EXPECT_NEAR(same.attribute(NSFontAttributeName, second.location).objectAs<UIFont>()->pointSize(), F(13), 1e-6);
}

TEST_F(BoxTest, WaitingCardsAndTheExpandFooterFollowTheCountAndTheExpandState) {
    struct Case {
        size_t waiting;
        bool expanded;
        NSInteger rows;
        bool button;
    };
    // The limit lies at three: 2 shows both cards and no button, 3 collapsed shows two cards and
    // the button. The last two cases keep the expanded state with too few packages, which must
    // hide the button without adding or losing cards.
    for (const Case& c : {Case{0, false, 0, false}, Case{1, false, 1, false}, Case{2, false, 2, false},
                          Case{3, false, 2, true}, Case{3, true, 3, true}, Case{7, false, 2, true},
                          Case{7, true, 7, true}, Case{2, true, 2, false}, Case{0, true, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.waiting) + (c.expanded ? " expanded" : " collapsed"));
        page->dataSource = waiting(c.waiting);
        page->isExpand = c.expanded;
        reload();
        const auto& inner = page->box()->tableview();
        // Fatal on purpose, since the loop below indexes the cards and the packages up to this
        // number.
        ASSERT_EQ(inner->numberOfRowsInSection(0), c.rows);
        EXPECT_NEAR(page->table->rectForRowAtIndexPath({0, 0}).size.height, page->boxHeight(), 1e-9);
        // The footer keeps its height when its button is hidden, which is why boxHeight() needs to
        // know nothing but the number of cards.
        EXPECT_NEAR(inner->rectForFooterInSection(0).size.height, A(40), 1e-9) << "also with the button hidden";
        for (NSInteger row = 0; row < c.rows; ++row) {
            EXPECT_NEAR(inner->rectForRowAtIndexPath({0, row}).size.height, A(110), 1e-9);
            // Card and package share their index, so the first two stay the first two when the box
            // is collapsed.
            EXPECT_EQ(cards()[size_t(row)]->titleLab()->text(), page->dataSource[size_t(row)]->storageName);
            EXPECT_EQ(cards()[size_t(row)]->stateLab()->text(), L("cloud_service_wait"));
        }
        ASSERT_TRUE(footer());
        expectRect(footer()->frame(), CGRectMake(0, inner->rectForFooterInSection(0).origin.y, lvScreenWidth(), A(40)),
                   "footer");
        EXPECT_EQ(footer()->expanBtn()->isHidden(), !c.button);
        // The state goes to the button even while it is hidden, as with two packages and the box
        // expanded.
        EXPECT_EQ(footer()->expanBtn()->isSelected(), c.expanded);
        // Everything the box shows fits in the page's row.
        const CGRect footerInRow = inner->convertRectToView(inner->rectForFooterInSection(0), page->box());
        // Inset, head and footer take A(36) + A(160) + A(40) = A(236). The page's row has A(10) +
        // A(227) = A(237) beside the cards, so one unit is left. Raising any of these without
        // boxHeight() would cut off the footer.
        EXPECT_LE(CGRectGetMaxY(footerInRow), page->box()->bounds().size.height + 1e-9);
    }
    // Each reload makes a new footer.
    page->dataSource = waiting(3);
    reload();
    // Holding the old footer keeps it alive, so the new one cannot come to lie at the same address
    // and look like the same object.
    const auto before = footer();
    reload();
    EXPECT_NE(footer(), before);
}

TEST_F(BoxTest, ExpandButtonTogglesThroughThePageAndTheStateSurvivesReloads) {
    page->dataSource = waiting(3);
    reload();
    picture("cloud-box-collapsed.png");
    ASSERT_EQ(cards().size(), 2u);
    EXPECT_EQ(footer()->expanBtn()->imageForState(UIControlStateNormal), UIImage::imageNamed("expan_down_icon"));
    EXPECT_EQ(footer()->expanBtn()->imageForState(UIControlStateSelected), UIImage::imageNamed("expan_up_icon"));
    // Without this the two comparisons above would also pass if both images were missing, as null
    // equals null.
    ASSERT_TRUE(UIImage::imageNamed("expan_down_icon") && UIImage::imageNamed("expan_up_icon"));

    input->tap(footer()->expanBtn());
    // The tap has flipped the page's flag and reloaded row 0 through the expand block. The layout
    // then builds the taller row before its cards and its new footer are read.
    window->layoutIfNeeded();
    EXPECT_EQ(page->expandArguments, std::vector<bool>{true});
    EXPECT_TRUE(page->isExpand);
    ASSERT_EQ(cards().size(), 3u);
    EXPECT_TRUE(footer()->expanBtn()->isSelected()) << "the new footer shows the up image";
    EXPECT_NEAR(page->table->rectForRowAtIndexPath({0, 0}).size.height, A(10) + A(227) + 3 * A(110), 1e-9);
    picture("cloud-box-expanded.png");

    // A reply reloads the page: still expanded, with a new list of four.
    page->dataSource = waiting(4);
    reload();
    // Four cards and not two, because the expanded state lives in the page and is handed to the
    // box again with each build.
    EXPECT_EQ(cards().size(), 4u);
    // The footer now lies below the screen: the page is scrolled up to it.
    page->table->setContentOffset(CGPointMake(0, 120));
    window->layoutIfNeeded();
    input->tap(footer()->expanBtn());
    window->layoutIfNeeded();
    // The block receives the button's state after the flip. The footer built for the expanded box
    // started out selected, so this tap hands over false.
    EXPECT_EQ(page->expandArguments, (std::vector<bool>{true, false}));
    EXPECT_EQ(cards().size(), 2u);
    EXPECT_FALSE(footer()->expanBtn()->isSelected());
    EXPECT_NEAR(page->table->rectForRowAtIndexPath({0, 0}).size.height, A(10) + A(227) + 2 * A(110), 1e-9);

    // A footer without a block only flips its button.
    auto lone = NSAlloc<SACloudStorageFooterView>();
    // Made outside a box, so no block has been set on it.
    lone->initWithFrame(CGRectMake(0, 0, 375, A(40)));
    lone->expanAction();
    EXPECT_TRUE(lone->expanBtn()->isSelected());
}

TEST_F(BoxTest, OpenButtonSendsItsRowAndTheUnplacedUnbindButtonWouldSendNo) {
    page->dataSource = waiting(3);
    page->isExpand = true;
    reload();
    const auto shown = cards();
    ASSERT_EQ(shown.size(), 3u);
    // Rows 1 and 2 are tapped, so a block that sent a fixed 0 or counted from 1 would be caught.
    // The box is expanded because the third card would not exist otherwise.
    input->tap(shown[1]->enableBtn());
    input->tap(shown[2]->enableBtn());
    EXPECT_EQ(page->itemCalls, (std::vector<std::pair<NSInteger, bool>>{{1, true}, {2, true}}));

    // Built as designed but never placed, so no unbind is offered on screen.
    const auto& unbind = shown[0]->unbindBtn();
    ASSERT_TRUE(unbind);
    EXPECT_FALSE(unbind->superview());
    EXPECT_EQ(unbind->titleForState(UIControlStateNormal), L("cloud_service_unbind"));
    EXPECT_TRUE(sameColour(unbind->backgroundColor(), "#44310B"));
    // A button without a superview cannot be tapped, so its action is called directly. It sends
    // the card's own row, here 0, with false where the open button sends true.
    shown[0]->unbindAction();
    EXPECT_EQ(page->itemCalls.back(), (std::pair<NSInteger, bool>{0, false}));

    // Without the page's block the buttons do nothing.
    page->box()->setServiceBoxBlock(nullptr);
    // No reload may come between here and the taps: the next build would set the page's block
    // again. The cards in shown also belong to this build.
    const size_t calls = page->itemCalls.size();
    input->tap(shown[0]->enableBtn());
    EXPECT_EQ(page->itemCalls.size(), calls);
    // Selecting a card's row does nothing either.
    input->tap(shown[0]->titleLab());
    EXPECT_EQ(page->itemCalls.size(), calls);
    EXPECT_FALSE(page->box()->tableview()->indexPathForSelectedRow() && page->itemCalls.size() != calls);
}

TEST_F(BoxTest, CardsDrawTheGoldGradientOnTheBlackInnerTable) {
    page->dataSource = waiting(2);
    reload();
    window->render();
    const auto card = cards()[0]->cardView();
    // The pixels are read in window coordinates, while the card's bounds are its own, so the
    // rectangle is converted first.
    const CGRect inWindow = card->convertRectToView(card->bounds(), window);
    // Alpha comes first, then red, green and blue.
    const Pixel light{255, 244, 221, 179}, deep{255, 234, 186, 110}, black{255, 0, 0, 0};
    // The spot lies A(12) from the left edge, outside the texts that begin at A(19), and A(80)
    // down the A(100) card, above the bottom corners that begin to curve at A(88). The gradient
    // runs from light on the left to deep on the right, so a tolerance of 10 allows for samples
    // taken a little inside the ends.
    EXPECT_TRUE(windowPixel(CGRectGetMinX(inWindow) + A(12), CGRectGetMidY(inWindow) + A(30)).near(light, 10))
        << windowPixel(CGRectGetMinX(inWindow) + A(12), CGRectGetMidY(inWindow) + A(30));
    EXPECT_TRUE(windowPixel(CGRectGetMaxX(inWindow) - 2, CGRectGetMidY(inWindow) + A(30)).near(deep, 10))
        << windowPixel(CGRectGetMaxX(inWindow) - 2, CGRectGetMidY(inWindow) + A(30));
    // A row is A(110) high and the card fills its lower A(100), so A(5) above the card is the
    // middle of the gap.
    EXPECT_TRUE(windowPixel(CGRectGetMidX(inWindow), CGRectGetMinY(inWindow) - A(5)).near(black, 3))
        << "the gap above a card shows the inner table's black";
    // Half a point inside the corner lies beyond a curve of radius A(12). The wide tolerance
    // leaves room for smoothing at the edge, while the gold of a square corner would still be far
    // outside it.
    EXPECT_TRUE(windowPixel(CGRectGetMinX(inWindow) + 0.5, CGRectGetMinY(inWindow) + 0.5).near(black, 60))
        << "the card's corners are rounded off";
    // One gradient picture for every card.
    EXPECT_EQ(cards()[0]->cardView()->image(), cards()[1]->cardView()->image());
}

TEST_P(BoxOnPhoneSizes, LayoutFollowsTheBoxRules) {
    // A gift that is not paused, with a long package name and a long channel name. The labels that
    // are hidden in this state are measured as well, since their places do not depend on what is
    // shown.
    page->dataSource1 = {package("Monthly cloud storage 30 days", "2026-01-10 08:30:00", 30, 10, 1)};
    page->dataSource = waiting(2);
    page->channelModel = channel("Front door camera with a long name");
    reload();
    const CGFloat W = lvScreenWidth();
    const auto box = page->box();
    const auto head = top();

    // The box cell and its inner table.
    EXPECT_EQ(box->selectionStyle(), UITableViewCellSelectionStyleNone);
    const auto& inner = box->tableview();
    expectRect(inner->frame(), box->contentView()->bounds(), "inner table fills the content view");
    EXPECT_EQ(inner->style(), UITableViewStylePlain);
    EXPECT_TRUE(sameColour(inner->backgroundColor(), "#000000"));
    EXPECT_EQ(inner->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_FALSE(inner->isScrollEnabled());
    EXPECT_NEAR(inner->contentInset().top, A(36), 1e-9);
    // A scroll view with a top inset starts at the negative of it. Scrolling is off, so this
    // offset is where the head stays.
    EXPECT_NEAR(inner->contentOffset().y, -A(36), 1e-9) << "the head stands A(36) under the box's top";
    ASSERT_TRUE(inner->tableFooterView());
    EXPECT_EQ(inner->tableHeaderView(), head);

    // The head.
    EXPECT_NEAR(head->frame().size.width, inner->bounds().size.width, 1e-9) << "the inner table sets its width";
    EXPECT_NEAR(head->frame().size.height, A(160), 1e-9);
    // A(17) is left free on both sides: on a width of 375 the image runs from 17 to 358.
    expectRect(head->backImageView()->frame(), CGRectMake(A(17), 0, W - A(34), A(160)), "box image");
    EXPECT_EQ(head->backImageView()->image(), UIImage::imageNamed("cloud_s_service_box"));
    EXPECT_TRUE(head->backImageView()->isUserInteractionEnabled());
    const CGRect icon = CGRectMake(A(37), A(20), A(22), A(36));
    expectRect(head->iconImageView()->frame(), icon, "icon");
    EXPECT_EQ(head->iconImageView()->image(), UIImage::imageNamed("cloud_s_device_icon"));
    // The right edge is A(37) from the side, as the icon's left edge is, and the centres share a
    // line. On 375 that gives x = 375 - 37 - 46 = 292 and y = 38 - 9 = 29.
    const CGRect badge = CGRectMake(W - A(37) - A(46), CGRectGetMidY(icon) - A(18) / 2, A(46), A(18));
    expectRect(head->stateLab()->frame(), badge, "state badge");
    const auto& name = head->nameLab();
    EXPECT_NEAR(name->frame().origin.x, CGRectGetMaxX(icon) + A(8), 1e-9);
    // The name ends A(12) before the badge, so a long one wraps into its second line and does not
    // run under it. On 375 it has the space from 67 to 280.
    EXPECT_NEAR(CGRectGetMaxX(name->frame()), CGRectGetMinX(badge) - A(12), 1e-9);
    EXPECT_NEAR(CGRectGetMidY(name->frame()), CGRectGetMidY(icon), 1e-9);
    EXPECT_EQ(name->numberOfLines(), 2);
    EXPECT_EQ(name->lineBreakMode(), NSLineBreakByCharWrapping);
    expectFont(name, F(21), UIFontWeightBold, "name");
    const auto& title = head->titleLab();
    EXPECT_NEAR(title->frame().origin.x, A(37), 1e-9);
    // The icon ends at A(56), so the title begins at A(92), and the rows below follow from the
    // title's own height.
    EXPECT_NEAR(title->frame().origin.y, CGRectGetMaxY(icon) + A(36), 1e-9);
    expectFont(title, F(16), UIFontWeightBold, "title");
    const auto& date = head->dateLab();
    EXPECT_NEAR(date->frame().origin.x, A(37), 1e-9);
    EXPECT_NEAR(date->frame().origin.y, CGRectGetMaxY(title->frame()) + A(8), 1e-9);
    expectFont(date, F(13), UIFontWeightRegular, "end date");
    const auto& block = head->blockLab();
    EXPECT_NEAR(block->frame().origin.x, date->frame().origin.x, 1e-9);
    // The title's bottom also lies A(8) above the date, so the two titles take turns in one place
    // when recording is paused.
    EXPECT_NEAR(CGRectGetMaxY(block->frame()), CGRectGetMinY(date->frame()) - A(8), 1e-9);
    expectFont(block, F(16), UIFontWeightBold, "paused title");
    const auto& info = head->infoLab();
    EXPECT_NEAR(CGRectGetMaxX(info->frame()), W - A(37), 1e-9);
    EXPECT_NEAR(CGRectGetMidY(info->frame()), CGRectGetMidY(date->frame()), 1e-9);
    const auto& tips = head->tipsLab();
    // The expected height is taken from the label itself, because it depends on how the text wraps
    // in the current language. Position and width are what this checks.
    expectRect(tips->frame(), CGRectMake(A(37), CGRectGetMaxY(icon) + A(38), W - 2 * A(37), tips->frame().size.height),
               "tip");
    EXPECT_EQ(tips->numberOfLines(), 2);
    expectFont(tips, F(14), UIFontWeightRegular, "tip");
    const auto& pause = head->pauseLabel();
    EXPECT_NEAR(CGRectGetMidX(pause->frame()), CGRectGetMidX(badge), 1e-9);
    // This 3 is in plain points and is not scaled, unlike the other distances of the head.
    EXPECT_NEAR(pause->frame().origin.y, CGRectGetMaxY(badge) + 3, 1e-9);
    EXPECT_EQ(pause->numberOfLines(), 1);
    EXPECT_EQ(pause->textAlignment(), NSTextAlignmentCenter);
    expectFont(pause, F(12), UIFontWeightRegular, "pause text");
    // The ribbon sticks out over the box image, A(2.2) to its left and H(0.5) above its top. The
    // upper overhang is the one distance here that scales with the height of the screen.
    const CGRect ribbon = CGRectMake(A(17) - A(2.2), -H(0.5), A(58), A(23));
    expectRect(head->giveImageView()->frame(), ribbon, "gift ribbon");
    EXPECT_EQ(head->giveImageView()->image(), UIImage::imageNamed("cloud_s_service_state1"));
    EXPECT_NEAR(CGRectGetMidX(head->giveLab()->frame()), CGRectGetMidX(ribbon), 1e-9);
    // The text sits A(2) above the middle of the ribbon.
    EXPECT_NEAR(CGRectGetMidY(head->giveLab()->frame()), CGRectGetMidY(ribbon) - A(2), 1e-9);
    EXPECT_TRUE(sameColour(head->giveLab()->textColor(), "#ffffff"));
    for (const auto& label : {name, title, date, block, info, tips, pause})
        EXPECT_TRUE(sameColour(label->textColor(), "#3B2905"));

    // The badges: the head's and a card's.
    const auto card = cards()[0];
    for (const auto& b : {head->stateLab(), card->stateLab()}) {
        EXPECT_NEAR(b->bounds().size.width, A(46), 1e-9);
        EXPECT_NEAR(b->bounds().size.height, A(18), 1e-9);
        EXPECT_NEAR(b->layer()->cornerRadius(), A(9), 1e-9);
        EXPECT_TRUE(b->clipsToBounds());
        // The 0.3 belongs to the background colour and not to the view, so the white text on it
        // stays fully opaque.
        EXPECT_TRUE(sameColour(b->backgroundColor(), "#3B2905", 0.3));
        EXPECT_TRUE(sameColour(b->textColor(), "#ffffff"));
        EXPECT_EQ(b->textAlignment(), NSTextAlignmentCenter);
        expectFont(b, F(12), UIFontWeightRegular, "badge");
    }

    // A card.
    EXPECT_EQ(card->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_TRUE(sameColour(card->backgroundColor(), "#000000"));
    const CGRect content = card->contentView()->bounds();
    // Centred in the row and set against its bottom: on 375 the card starts at x = (375 - 343) / 2
    // = 16. The A(10) left above it separates it from its neighbour.
    const CGRect plate = CGRectMake((content.size.width - A(343)) / 2, CGRectGetMaxY(content) - A(100), A(343), A(100));
    expectRect(card->cardView()->frame(), plate, "card");
    EXPECT_NEAR(card->cardView()->layer()->cornerRadius(), A(12), 1e-9);
    EXPECT_TRUE(card->cardView()->clipsToBounds());
    EXPECT_NEAR(card->titleLab()->frame().origin.x, A(19), 1e-9);
    EXPECT_NEAR(card->titleLab()->frame().origin.y, A(19), 1e-9);
    expectFont(card->titleLab(), F(16), UIFontWeightBold, "card title");
    EXPECT_NEAR(card->dateLab()->frame().origin.x, A(19), 1e-9);
    // Title and badge share the upper line of the card, date and open button the lower one, all of
    // them A(19) from the edges.
    EXPECT_NEAR(CGRectGetMaxY(card->dateLab()->frame()), A(100) - A(19), 1e-9);
    expectFont(card->dateLab(), F(13), UIFontWeightRegular, "card date");
    EXPECT_NEAR(CGRectGetMaxX(card->stateLab()->frame()), A(343) - A(19), 1e-9);
    EXPECT_NEAR(CGRectGetMidY(card->stateLab()->frame()), CGRectGetMidY(card->titleLab()->frame()), 1e-9);
    const auto& open = card->enableBtn();
    EXPECT_NEAR(open->frame().size.width, A(46), 1e-9);
    EXPECT_NEAR(open->frame().size.height, A(18), 1e-9);
    EXPECT_NEAR(CGRectGetMaxX(open->frame()), A(343) - A(19), 1e-9);
    EXPECT_NEAR(CGRectGetMidY(open->frame()), CGRectGetMidY(card->dateLab()->frame()), 1e-9);
    // Half of the A(18) height, which makes the ends of the button full half circles, as on the
    // badges.
    EXPECT_NEAR(open->layer()->cornerRadius(), A(9), 1e-9);
    EXPECT_TRUE(open->clipsToBounds());
    EXPECT_TRUE(sameColour(open->backgroundColor(), "#44310B"));
    EXPECT_EQ(open->buttonType(), UIButtonTypeSystem);
    EXPECT_EQ(open->titleForState(UIControlStateNormal), L("cloud_service_open"));
    EXPECT_TRUE(sameColour(open->titleColorForState(UIControlStateNormal), "#ffffff"));
    expectFont(open->titleLabel(), F(12), UIFontWeightRegular, "open button");

    // The footer's button.
    page->dataSource = waiting(3);
    // The button shows from three waiting packages on, so a third is added before it is measured.
    // The references to head and card parts taken above are not used after this reload.
    reload();
    const auto& button = footer()->expanBtn();
    // Centred, with A(10) free below it. In a footer of A(40) the A(20) button therefore starts at
    // A(10).
    expectRect(button->frame(), CGRectMake((lvScreenWidth() - A(20)) / 2, A(40) - A(10) - A(20), A(20), A(20)),
               "expand button");
}

TEST_P(BoxOnPhoneSizes, EveryTextReadsWholeInBothLanguages) {
    // The languages come back however the test ends.
    struct Restore {
        // Read while restore is constructed, which is before the loop sets the first language. An
        // ASSERT that leaves the test early still runs the destructor.
        std::vector<std::string> saved = NSLocale::preferredLanguages();
        ~Restore() { NSLocale::setPreferredLanguages(saved); }
    } restore;
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        NSLocale::setPreferredLanguages({language});
        // Comes after the change of language: cells made before it could still carry the texts
        // that were set in the language before.
        freshPage();
        page->channelModel = channel("Front door camera");
        page->dataSource1 = {package("Yearly 365 days", "2026-01-10 08:30:00", 365, 300, 1)};
        page->dataSource = waiting(3);
        // Paused, gift and expanded together bring up the longer paused title, the pause text, the
        // gift text and three cards, so the check for cut texts sees them side by side on the
        // narrowest phone too.
        page->islocked = true;
        page->isExpand = true;
        reload();
        EXPECT_EQ(top()->pauseLabel()->text(), NSLocalizedString("func_pause", ""));
        EXPECT_EQ(cards()[0]->enableBtn()->titleForState(UIControlStateNormal), NSLocalizedString("cloud_service_open", ""));
        // The used days stand out in the Chinese wording as well.
        const NSAttributedString& counts = top()->infoLab()->attributedText();
        // The used days are 365 - 300 = 65. The sentence holds the used and the remaining days,
        // not the 365, so this search does not hit the end of the total.
        const NSRange used = NSString::rangeOfString(counts.string(), "65");
        ASSERT_NE(used.location, NSNotFound);
        EXPECT_NEAR(counts.attribute(NSFontAttributeName, used.location).objectAs<UIFont>()->pointSize(), F(18), 1e-9);
        NimbravaTest::expectTextsWhole(window, language);
        // Language and screen width are part of the name, so the runs for the other sizes do not
        // overwrite this picture.
        picture(std::string("cloud-box-") + language + "-" + std::to_string(int(lvScreenWidth())) + ".png");
    }
}

// The TEST_P bodies above run through this line: once for each size that phoneSizes() gives, with
// phoneSizeName supplying the ending of the test's name.
INSTANTIATE_TEST_SUITE_P(Phones, BoxOnPhoneSizes, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace CloudServiceBoxTests
