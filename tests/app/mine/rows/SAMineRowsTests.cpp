// The mine tab's header and rows: the header's six views and their places, its content from storage and from
// the profile (the masking table), the account pill's width rule, the taps with and without blocks, the menu
// card's items, the single row's card, dot and corners, and pictures of each.

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableView.h"
#include "account/SAUserInfoModel.h"
#include "common/tools/ToolBox.h"
#include "mine/SAMineMenuCell.h"
#include "mine/SAMineMenuItemView.h"
#include "mine/SAMineSingleCell.h"
#include "mine/SAMineTopView.h"
#include "network/SAUserInfo.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::hex;
using NimbravaTest::Pixel;

// Turns design units into points with the app's own scaling, so the expected frames follow the
// width of the test screen. Numbers written without A(), such as the pill's height of 14, are
// plain points and do not scale.
CGFloat A(CGFloat value) { return lvAdaptedWidth(value); }
std::string localized(const std::string& key) { return NSLocalizedString(key, ""); }

// Adds the user's stored state to the window, input and loop of the base fixtures. The defaults
// and SAUserInfo are shared by the whole process, so they are cleared both before and after a
// test; otherwise an account left by one test would show up in the next header.
class MineRowsTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        SAUserInfo::clearUserToken();
    }
    void TearDown() override {
        // A copy of the list, because removing a view from the window changes the list that would
        // otherwise be walked.
        const auto shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        SAUserInfo::clearUserToken();
        NSUserDefaults::resetStandardUserDefaults();
        KeyWindowTest::TearDown();
    }
    // An empty argument removes the key instead of storing an empty text, so a case can stand for
    // a user who has never typed an account or nickname.
    static void storeAccount(const std::string& account, const std::string& nickname) {
        auto defaults = NSUserDefaults::standardUserDefaults();
        if (account.empty()) defaults->removeObjectForKey("usrId");
        else SAUserInfo::saveAccount(account);
        if (nickname.empty()) defaults->removeObjectForKey("SA_NICKNAME_KEY");
        else SAUserInfo::saveNickname(nickname);
    }
    static void setProfile(const std::string& nickname, const std::string& phone, const std::string& mail,
                           const std::string& account) {
        // A new model replaces the previous one as a whole, so no field of an earlier case can
        // survive in the profile.
        auto profile = NSNew<SAUserInfoModel>();
        profile->nickname = nickname;
        profile->phone = phone;
        profile->mail = mail;
        profile->account = account;
        SAUserInfo::userInfo()->setUserInfoModel(profile);
    }
    // A header as the mine tab makes it, on the window, laid out.
    SAMineTopView::Ptr header() {
        // The header fills its labels while it is being created, so stored values and profile must
        // be in place before this helper is called.
        auto view = NSAlloc<SAMineTopView>();
        view->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), A(200)));
        window->addSubview(view);
        window->layoutIfNeeded();
        return view;
    }
    // Makes a cell without a table. No table sizes the row here, so the caller gives the height,
    // and `top` lets several rows stand under one another in a picture.
    template <class Cell> std::shared_ptr<Cell> cell(CGFloat height, CGFloat top = 100) {
        auto made = NSAlloc<Cell>();
        made->initWithStyle(UITableViewCellStyleDefault, "row");
        made->setFrame(CGRectMake(0, top, lvScreenWidth(), height));
        window->addSubview(made);
        window->layoutIfNeeded();
        return made;
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        // Layout comes first and rendering second, as the snapshot holds what was drawn last and
        // would miss frames still waiting for layout.
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }
    // A null target view means window coordinates, which is what reading pixels from the window
    // needs.
    static CGRect inWindow(const UIView::Ptr& view) { return view->convertRectToView(view->bounds(), nullptr); }
};

TEST_F(MineRowsTest, TheHeaderPlacesItsSixViewsInOrder) {
    auto top = header();
    const auto& subviews = top->subviews();
    // Fatal on purpose: with fewer views the indexing below would run past the end of the list.
    ASSERT_EQ(subviews.size(), 6u);
    EXPECT_EQ(subviews[0], top->backImgView);
    EXPECT_EQ(subviews[1], top->avatarImgView);
    EXPECT_EQ(subviews[2], top->nameLab);
    EXPECT_EQ(subviews[3], top->accountLab);
    EXPECT_EQ(subviews[4], top->tapBtn);
    EXPECT_EQ(subviews[5], top->arrowImgView) << "front-most last";

    const CGRect bounds = top->bounds();
    EXPECT_EQ(top->backImgView->frame(), bounds);
    EXPECT_TRUE(top->backImgView->image()) << "minetop_newback";
    EXPECT_EQ(top->backImgView->contentMode(), UIViewContentModeScaleAspectFill);
    // Aspect fill enlarges the picture until it covers the view, so the part that hangs over has
    // to be clipped.
    EXPECT_TRUE(top->backImgView->clipsToBounds());

    const CGRect avatar = top->avatarImgView->frame();
    EXPECT_EQ(avatar, CGRectMake(A(23), A(90), A(62), A(62)));
    // Half of the 62-unit side, which makes the square avatar a circle.
    EXPECT_DOUBLE_EQ(top->avatarImgView->layer()->cornerRadius(), A(31));
    EXPECT_TRUE(top->avatarImgView->clipsToBounds());
    // Image views ignore touches by default, so the avatar needs this switched on to report its
    // own tap.
    EXPECT_TRUE(top->avatarImgView->isUserInteractionEnabled());

    EXPECT_DOUBLE_EQ(top->nameLab->frame().origin.y, avatar.origin.y + A(6));
    EXPECT_DOUBLE_EQ(top->nameLab->frame().origin.x, CGRectGetMaxX(avatar) + A(16));
    // The arrow starts 42 points from the right edge (30 of margin plus its width of 12), so a
    // long name stops at least 13 points before it.
    EXPECT_LE(CGRectGetMaxX(top->nameLab->frame()), bounds.size.width - 55);
    EXPECT_DOUBLE_EQ(top->nameLab->font()->pointSize(), 18);
    EXPECT_GE(top->nameLab->font()->weight(), UIFontWeightBold);
    EXPECT_EQ(hex(top->nameLab->textColor()), "#333333");

    const CGRect account = top->accountLab->frame();
    EXPECT_DOUBLE_EQ(account.size.height, 14);
    // The avatar spans 90 to 152 units, so the pill's lower edge lies at 142 units. Its height is
    // in plain points, which is why the check is made on the bottom edge and not on the top.
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(account), CGRectGetMaxY(avatar) - A(10));
    EXPECT_DOUBLE_EQ(account.origin.x, CGRectGetMaxX(avatar) + A(16));
    EXPECT_GE(account.size.width, A(66));
    EXPECT_DOUBLE_EQ(top->accountLab->font()->pointSize(), 10);
    EXPECT_EQ(hex(top->accountLab->textColor()), "#FFFFFF");
    EXPECT_EQ(hex(top->accountLab->backgroundColor()), "#46B2FF");
    EXPECT_EQ(top->accountLab->textAlignment(), NSTextAlignmentCenter);
    // Half the height of 14, so both ends are full half circles.
    EXPECT_DOUBLE_EQ(top->accountLab->layer()->cornerRadius(), 7);
    EXPECT_TRUE(top->accountLab->clipsToBounds());

    // The button starts 12 units right of the avatar, leaving the avatar's own taps alone. Its
    // right edge ends 24 units before the header's, and it runs from 12 to 176 of the 200 units in
    // height.
    EXPECT_EQ(top->tapBtn->frame(), CGRectMake(CGRectGetMaxX(avatar) + A(12), A(12),
                                               bounds.size.width - A(24) - CGRectGetMaxX(avatar) - A(12),
                                               bounds.size.height - A(24) - A(12)));
    EXPECT_EQ(top->arrowImgView->frame(),
              CGRectMake(bounds.size.width - 30 - 12, CGRectGetMidY(avatar) - 6, 12, 12));
    EXPECT_TRUE(top->arrowImgView->image()) << "home_enter";
    EXPECT_FALSE(top->arrowImgView->isUserInteractionEnabled());
}

// The account line at creation (stored values as fallback) and after configData (the profile only).
TEST_F(MineRowsTest, TheAccountLineIsMaskedByItsForm) {
    // One row of the table: what is known about the user beforehand, then the account line
    // expected at two moments. A missing profile differs from one with empty fields, since
    // setProfile is then not called at all.
    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> profile;  // phone, mail, account; none: no profile read yet
        std::string stored;                               // the typed account
        std::string atCreation, afterConfig;
    };
    // The phone goes before the mail, and the mail before the account. 13812345678 keeps three
    // digits in front and four at the end, giving 138****5678; a mail keeps two letters and its
    // domain; an account name is shown as it is. A phone of the wrong form does not fall through
    // to the account: 12345 gives an empty line after configData, and at creation the stored
    // number takes its place.
    const std::vector<Case> cases = {
        {"a phone", std::vector<std::string>{"13812345678", "annie@example.com", "acc1"}, "x@y.test", "138****5678",
         "138****5678"},
        {"mail without phone", std::vector<std::string>{"", "annie@example.com", "acc1"}, "", "an****@example.com",
         "an****@example.com"},
        {"neither", std::vector<std::string>{"", "", "fitter01"}, "13900001111", "fitter01", "fitter01"},
        {"a phone that is no mobile number", std::vector<std::string>{"12345", "", "acc1"}, "13900001111",
         "139****1111", ""},
        {"before any profile, a stored mail", std::nullopt, "annie@example.com", "an****@example.com", ""},
        {"before any profile, a stored number", std::nullopt, "13900001111", "139****1111", ""},
        {"before any profile, nothing stored", std::nullopt, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This has to drop the profile of the case before, or the rows without a profile would
        // show it. Storing comes after the clearing so that the new values stay.
        SAUserInfo::clearUserToken();
        storeAccount(c.stored, "Stored Ann");
        if (c.profile) setProfile("Profile Ann", (*c.profile)[0], (*c.profile)[1], (*c.profile)[2]);
        auto top = header();
        EXPECT_EQ(top->accountLab->text(), c.atCreation);
        // The two labels differ at creation: the account line prefers the profile, while the name
        // comes from storage even when a profile is already there.
        EXPECT_EQ(top->nameLab->text(), "Stored Ann") << "the stored nickname at creation";
        top->configData();
        EXPECT_EQ(top->accountLab->text(), c.afterConfig);
        // Without a profile configData empties the name; it does not keep the stored one.
        EXPECT_EQ(top->nameLab->text(), c.profile ? "Profile Ann" : "") << "the profile's nickname";
        top->removeFromSuperview();
    }
    // Without a stored nickname the name starts empty.
    storeAccount("", "");
    EXPECT_EQ(header()->nameLab->text(), "");
}

TEST_F(MineRowsTest, TheAccountPillIsItsTextPlusEightOrSixtySixUnits) {
    // Measures with the label's font size of 10 and practically no limit on width or height, so
    // the text stays on one line and the result is its natural width.
    const auto textWidth = [](const std::string& text) {
        return ToolBox::instance()->setTextboundingRectWithSize(PlistValue(text), CGSizeMake(FLT_MAX, FLT_MAX),
                                                                UIFont::systemFontOfSize(10)).width;
    };
    struct Case {
        const char* account;
        bool wide;
    };
    // Phone and mail are left empty for these, so the account reaches the pill unmasked and the
    // measured text is the text shown. The starred number is simply an account of that spelling.
    for (const Case& c : {Case{"ab", false}, Case{"fit01", false}, Case{"138****5678", true},
                          Case{"a-very-long-installer-account-name-of-a-company", true}}) {
        SCOPED_TRACE(c.account);
        setProfile("Ann", "", "", c.account);
        auto top = header();
        top->configData();
        window->layoutIfNeeded();
        const CGFloat expected = c.wide ? textWidth(c.account) + 8 : A(66);
        // Checks the case itself: the text plus 8 must really lie on the side of the 66-unit
        // minimum that `wide` claims, whatever the font and screen give.
        EXPECT_EQ(textWidth(c.account) + 8 > A(66), c.wide);
        // The layout puts edges on half points.
        EXPECT_NEAR(top->accountLab->frame().size.width, expected, 0.5);
        // The function returns the width before layout rounds it, so here the comparison can be
        // exact.
        EXPECT_DOUBLE_EQ(SAMineTopView::accountLabelWidth(c.account), expected);
        // A second configData remakes the constraints rather than adding to them.
        setProfile("Ann", "", "", "ab");
        // Going from a long text back to "ab" is the telling direction: a width constraint left
        // over from the first call would keep the pill wide.
        top->configData();
        window->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(top->accountLab->frame().size.width, A(66));
        top->removeFromSuperview();
    }
}

TEST_F(MineRowsTest, HeaderTapsReachTheBlockOnlyWhenSet) {
    auto top = header();
    // Without a block nothing happens.
    input->tap(top->tapBtn);
    input->tap(top->avatarImgView);
    loop->runUntilIdle();

    std::vector<NSInteger> actions;
    // The block records into a local by reference, so the taps have to come while this test is
    // still running. The button reports 1 and the avatar 2.
    top->setMineTopViewBlock([&](NSInteger action) { actions.push_back(action); });
    input->tap(top->tapBtn);
    input->tap(top->avatarImgView);
    // The arrow takes no touches: the button under it gets them.
    input->tap(top->arrowImgView);
    loop->runUntilIdle();
    // The whole list is compared, which also shows that the two taps made before the block was set
    // were not kept and delivered later.
    EXPECT_EQ(actions, (std::vector<NSInteger>{1, 2, 1}));
}

TEST_F(MineRowsTest, TheMenuCardHoldsThreeItemsThatReportTheirIndex) {
    auto menu = cell<SAMineMenuCell>(A(100));
    EXPECT_EQ(menu->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_TRUE(menu->isUserInteractionEnabled());
    EXPECT_EQ(hex(menu->backgroundColor()), "#F7F7F8");
    auto card = menu->containerView();
    // The card is centred and 90 units high in a row of 100, so 10 units of the cell's grey remain
    // beneath it.
    EXPECT_EQ(card->frame(), CGRectMake((lvScreenWidth() - A(345)) / 2, 0, A(345), A(90)));
    EXPECT_DOUBLE_EQ(card->layer()->cornerRadius(), A(8));
    EXPECT_EQ(hex(card->backgroundColor()), "#FFFFFF");

    // Three items and four gaps fill the card: 345 less 4 times 12 leaves 297, so an item is 99
    // units wide. They start at 12, 123 and 234 units, and the last ends at 333, again 12 from the
    // edge.
    const CGFloat gap = A(12), width = (A(345) - A(48)) / 3;
    const char* titles[] = {"mine_menu_item1", "mine_menu_item2", "mine_menu_item3"};
    ASSERT_EQ(menu->items().size(), 3u);
    for (NSInteger i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto item = menu->items()[size_t(i)];
        EXPECT_EQ(item->frame(), CGRectMake(gap + (gap + width) * CGFloat(i), 2, width, A(70)));
        // Consecutive tags tie an item to its index: 12307 is the second item, index 1. The lookup
        // through the card in the next check relies on them.
        EXPECT_EQ(item->tag(), 12306 + i);
        EXPECT_EQ(card->viewWithTag(12306 + i), item);
        EXPECT_DOUBLE_EQ(item->layer()->cornerRadius(), A(8));
        EXPECT_TRUE(item->isUserInteractionEnabled());
        EXPECT_EQ(item->nameLab->text(), localized(titles[i]));
        // A missing key comes back from the lookup as the key itself, and then the check above
        // would compare the key with itself and pass. This one fails in that case.
        EXPECT_NE(item->nameLab->text(), titles[i]) << "a text of the tables";
        EXPECT_TRUE(item->iconImgView->image());
        // The item's own layout: the icon 14 u from the top, the title 8 u under it, both centred.
        EXPECT_EQ(item->iconImgView->frame(), CGRectMake((width - A(28)) / 2, A(14), A(28), A(28)));
        EXPECT_DOUBLE_EQ(item->nameLab->frame().origin.y, A(14) + A(28) + A(8));
        // The title's width follows its text, so its middle may be off by a rounding error; hence
        // a tolerance instead of equality.
        EXPECT_NEAR(CGRectGetMidX(item->nameLab->frame()), width / 2, 0.01);
        EXPECT_DOUBLE_EQ(item->nameLab->font()->pointSize(), 14);
        EXPECT_EQ(hex(item->nameLab->textColor()), "#333333");
    }

    for (auto item : menu->items()) input->tap(item);  // no block yet
    std::vector<NSInteger> tapped;
    menu->setMineMenuClickBlock([&](NSInteger index) { tapped.push_back(index); });
    // Tapped out of order, so a block that merely counted the taps would not produce the expected
    // 2, 0, 1.
    input->tap(menu->items()[2]);
    input->tap(menu->items()[0]);
    input->tap(menu->items()[1]);
    loop->runUntilIdle();
    EXPECT_EQ(tapped, (std::vector<NSInteger>{2, 0, 1}));
}

TEST_F(MineRowsTest, AMenuItemShowsWhatItIsGiven) {
    auto item = NSAlloc<SAMineMenuItemView>();
    // The item stands alone here, without card or window, so it gets a fixed frame and is laid out
    // by hand.
    item->initWithFrame(CGRectMake(0, 0, 100, 80));
    item->configTitle("Files", "mine_file_icon");
    item->layoutIfNeeded();
    EXPECT_EQ(item->nameLab->text(), "Files");
    EXPECT_TRUE(item->iconImgView->image());
    // The item already shows a picture at this point. An unknown name has to take it away, or the
    // item would go on showing the old icon.
    item->configTitle("", "no_such_picture");
    EXPECT_FALSE(item->iconImgView->image());
}

TEST_F(MineRowsTest, TheSingleRowLaysOutItsCard) {
    auto row = cell<SAMineSingleCell>(A(62));
    // After the title and the picture's name come the corner mask, the flag for news and
    // noNeedCorners.
    row->configDataWithTitle("Company information", "icon_contractors_info", 3, false, false);
    window->layoutIfNeeded();
    EXPECT_EQ(row->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_EQ(hex(row->backgroundColor()), "#F7F7F8");
    const CGRect card = row->cView->frame();
    // The side margins of 15 are plain points. The card fills the row's height, so rows placed
    // directly under one another join into one card.
    EXPECT_EQ(card, CGRectMake(15, 0, lvScreenWidth() - 30, A(62)));
    EXPECT_EQ(hex(row->cView->backgroundColor()), "#FFFFFF");
    const CGFloat middle = card.size.height / 2;
    // The middle of the 62-unit card is at 31 units, so the 18-unit icon runs from 22 to 40. The
    // title starts 10 units after it, at 40 units from the card's left edge.
    EXPECT_EQ(row->iconImgView->frame(), CGRectMake(A(12), middle - A(9), A(18), A(18)));
    EXPECT_TRUE(row->iconImgView->image());
    EXPECT_EQ(row->nameLab->text(), "Company information");
    EXPECT_DOUBLE_EQ(row->nameLab->frame().origin.x, A(12) + A(18) + A(10));
    EXPECT_NEAR(CGRectGetMidY(row->nameLab->frame()), middle, 0.01);
    EXPECT_DOUBLE_EQ(row->nameLab->font()->pointSize(), 16);
    EXPECT_EQ(hex(row->nameLab->textColor()), "#333333");
    EXPECT_EQ(row->arrowImgView->frame(), CGRectMake(card.size.width - A(12) - A(12), middle - A(6), A(12), A(12)));
    EXPECT_TRUE(row->arrowImgView->image()) << "mine_arrow_icon";
    // The dot is placed from the arrow and not from the card: 10 points of space and its own 7
    // points put it 17 points left of the arrow's edge.
    EXPECT_EQ(row->tipsLab->frame(), CGRectMake(row->arrowImgView->frame().origin.x - 10 - 7, middle - 3.5, 7, 7));
    EXPECT_EQ(hex(row->tipsLab->backgroundColor()), "#FF4C3C");
    EXPECT_DOUBLE_EQ(row->tipsLab->layer()->cornerRadius(), A(3.5));
    EXPECT_TRUE(row->tipsLab->clipsToBounds());
    EXPECT_EQ(row->tipsLab->text(), "");
    EXPECT_TRUE(row->tipsLab->isHidden()) << "no news";
    // The same row is filled a second time, as a reused cell would be, so the dot must follow the
    // new flag and not the state it was left in.
    row->configDataWithTitle("Company information", "icon_contractors_info", 3, true, false);
    EXPECT_FALSE(row->tipsLab->isHidden()) << "the dot for news";
}

// Each mask rounds only its corners, by 8 u; noNeedCorners leaves the card square whatever the mask.
TEST_F(MineRowsTest, TheSingleRowRoundsTheCornersOfItsMask) {
    // The mask is a sum of UIRectCorner bits: 1 top-left, 2 top-right, 4 bottom-left, 8
    // bottom-right. So 3 is the two upper corners, 12 the two lower ones and 15 all four.
    struct Case {
        unsigned mask;
        bool noNeedCorners;
        bool topLeft, topRight, bottomLeft, bottomRight;  // rounded
    };
    const std::vector<Case> cases = {
        {3, false, true, true, false, false},
        {12, false, false, false, true, true},
        {15, false, true, true, true, true},
        {0, false, false, false, false, false},
        {15, true, false, false, false, false},
        {3, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mask " << c.mask << (c.noNeedCorners ? " without corners" : ""));
        auto row = cell<SAMineSingleCell>(A(62));
        row->configDataWithTitle("Row", "icon_account_switch", c.mask, false, c.noNeedCorners);
        window->layoutIfNeeded();
        // The mask is kept even with noNeedCorners; it is the radius of 0 that leaves the card
        // square.
        EXPECT_EQ(RectCorners::rectCorners(row->cView), UIRectCorner(c.mask));
        // The radius comes back in float precision, so the expected value is rounded the same way
        // before the exact comparison.
        EXPECT_DOUBLE_EQ(RectCorners::radius(row->cView), c.noNeedCorners ? 0 : float(A(8)));
        // A point one point in from each corner: white inside the card, the cell's grey where it is cut.
        const CGRect card = inWindow(row->cView);
        const auto white = [&](CGFloat x, CGFloat y) { return windowPixel(x, y) == Pixel{255, 255, 255, 255}; };
        // Two truth values that must differ: a rounded corner is not white at this point. With a
        // radius of 8, the point at 1, 1 is 7 points each way from the arc's centre, about 9.9
        // away, and so lies outside the card.
        EXPECT_NE(white(card.origin.x + 1, card.origin.y + 1), c.topLeft) << "top-left";
        EXPECT_NE(white(CGRectGetMaxX(card) - 1.5, card.origin.y + 1), c.topRight) << "top-right";
        EXPECT_NE(white(card.origin.x + 1, CGRectGetMaxY(card) - 1.5), c.bottomLeft) << "bottom-left";
        EXPECT_NE(white(CGRectGetMaxX(card) - 1.5, CGRectGetMaxY(card) - 1.5), c.bottomRight) << "bottom-right";
        EXPECT_TRUE(white(CGRectGetMidX(card), card.origin.y + 1)) << "the edge between the corners stays";
        // The rows of this loop share one place on the window, so the old one goes before the next
        // is drawn there.
        row->removeFromSuperview();
    }
}

TEST_F(MineRowsTest, PicturesOfTheHeaderAndTheRows) {
    SAUserInfo::saveAccount("13812345678");
    setProfile("Ann Fitter", "13812345678", "", "13812345678");
    auto top = header();
    top->configData();
    auto menu = cell<SAMineMenuCell>(A(100), A(200) + 10);
    // The stack from the top: a header of 200 units, 10 points of space, the menu row of 100 units
    // and 10 points more.
    const CGFloat rowsTop = A(200) + 10 + A(100) + 10;
    auto first = cell<SAMineSingleCell>(A(62), rowsTop);
    first->configDataWithTitle(localized("contractors_info"), "icon_contractors_info", 3, true, false);
    // No gap to the row above. With mask 3 on the first and 12 on this one, the pair looks like
    // one card with four rounded corners.
    auto second = cell<SAMineSingleCell>(A(62), rowsTop + A(62));
    second->configDataWithTitle(localized("account_switch"), "icon_account_switch", 12, false, false);
    // Set 10 points apart, with the full mask but noNeedCorners, so the picture also shows a card
    // that stays square.
    auto square = cell<SAMineSingleCell>(A(62), rowsTop + 2 * A(62) + 10);
    square->configDataWithTitle("Square", "icon_contractors_user", 15, false, true);
    picture("mine_header_and_rows.png");
    // A point 5 in from the left falls within the card's 15-point margin. The pixel starts with
    // alpha, followed by F7, F7 and F8 as decimals.
    EXPECT_EQ(windowPixel(5, rowsTop + A(31)), (Pixel{255, 247, 247, 248})) << "the cell's grey beside the card";
}

}  // namespace
