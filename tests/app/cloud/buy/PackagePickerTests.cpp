// The package picker of the purchase page: tile places and row heights for goods replies of several sizes,
// the tiles' texts, the period table, the price text, and a tap's order (the page told first, then the tiles
// restyled).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIFont.h"
#include "cloud/SACloudUnits.h"
#include "app/cloud/buy/BuyTestSupport.h"

namespace {

using namespace BuyTest;

// A missing view gives false instead of a crash, so a check on a tile that isn't there simply
// fails. In these tests #E8CBA3 marks the chosen tile and #D8D8D8 the others.
bool borderIs(const UIView::Ptr& view, const std::string& hex) {
    return view && view->layer()->borderColor() == LVColor::lv_colorWithHexString(hex)->CGColor();
}

// The tile's labels, top to bottom: days, price, period.
std::vector<UILabel::Ptr> labelsOf(const UIButton::Ptr& tile) {
    // The labels come in subview order and aren't sorted by position, so the tile has to add them
    // as days, price, period. Other subviews, such as the tile's image view, are skipped.
    std::vector<UILabel::Ptr> labels;
    for (const auto& view : tile->subviews())
        if (auto label = std::dynamic_pointer_cast<UILabel>(view)) labels.push_back(label);
    return labels;
}

class PackagePickerTest : public BuyPageTest {};

TEST_F(PackagePickerTest, RowHeightAndTilePlacesFollowTheGoodsReply) {
    struct Case {
        size_t count;
        CGFloat rowHeight;
    };
    // Two tiles share a line and an odd last tile takes a line of its own, so the height is 80 +
    // 114 × ((count + 1) / 2) in whole numbers. Five packages need 3 lines: 80 + 342 = 422. Each
    // 114 is a tile of 104 and a gap of 10.
    for (const Case& c : std::vector<Case>{{0, 80}, {1, 80 + 114}, {2, 80 + 114}, {5, 80 + 3 * 114}}) {
        SCOPED_TRACE(c.count);
        cloud().force(withBody(kGoodsPath, goodsJSON(someGoods(c.count))));
        open();
        ASSERT_EQ(page->dataSource().size(), c.count);
        // The sum is scaled once as a whole, after the lines have been added up in design units.
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->tableview(), NSIndexPath::indexPathForRow(0, 0)),
                         lvAdaptedWidth(c.rowHeight));
        auto cell = picker();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->titleLab()->text(), localized("cloud_service_combox_title"));
        // The area holds nothing but tiles, so its number of subviews must equal the number of
        // packages, with none left over for an empty reply.
        EXPECT_EQ(cell->backView()->subviews().size(), c.count);
        const CGRect area = cell->backView()->frame();
        EXPECT_NEAR(area.origin.x, lvAdaptedWidth(20), 1e-6);
        EXPECT_NEAR(CGRectGetMaxX(area), cell->contentView()->bounds().size.width - lvAdaptedWidth(20), 1e-6);
        EXPECT_NEAR(area.origin.y, CGRectGetMaxY(cell->titleLab()->frame()) + lvAdaptedWidth(18), 1e-6);
        // The area is pinned to the cell at both ends, below the title and 12 above the bottom, so
        // its height comes from the row height. If the two disagreed, tiles would stick out of it,
        // which the loop below checks.
        EXPECT_NEAR(CGRectGetMaxY(area), cell->contentView()->bounds().size.height - lvAdaptedWidth(12), 1e-6);
        for (size_t i = 0; i < c.count; ++i) {
            auto button = tile(NSInteger(i));
            ASSERT_TRUE(button) << i;
            const CGRect frame = button->frame();
            EXPECT_NEAR(frame.size.width, lvAdaptedWidth(149), 1e-6);
            EXPECT_NEAR(frame.size.height, lvAdaptedWidth(104), 1e-6);
            // The division must be done in whole numbers before the cast: tile 3 gives 3 / 2 = 1
            // and stands at 114, tile 4 gives 2 and stands at 228. Casting first would put tile 3
            // halfway between two lines.
            EXPECT_NEAR(frame.origin.y, lvAdaptedWidth(114) * CGFloat(i / 2), 1e-6) << i;
            // Even tiles start at the left edge and odd ones end at the right edge, so the gap
            // between the columns takes whatever width remains.
            const CGFloat expectedX = i % 2 == 0 ? 0 : area.size.width - frame.size.width;
            EXPECT_NEAR(frame.origin.x, expectedX, 1e-6) << i;
            // Every tile lies inside the area the row height leaves.
            EXPECT_LE(CGRectGetMaxY(frame), area.size.height + 1e-6) << i;
            // A newly opened page has its first package chosen without a tap.
            EXPECT_TRUE(borderIs(button, i == 0 ? "#E8CBA3" : "#D8D8D8")) << i;
        }
        // With no packages there is nothing to price, and the bar must show an empty text rather
        // than a zero amount or a lone currency mark.
        if (c.count) {
            EXPECT_EQ(page->selIndex(), 0);
            EXPECT_EQ(page->bottomView()->priceLab()->text(), localized("money_mark") + "9.90");
        } else {
            EXPECT_EQ(page->bottomView()->priceLab()->text(), "");
        }
        // Closing the page in each pass lets the next open() build a new one that asks for the
        // goods again and gets the next reply.
        closePage();
    }
}

TEST_F(PackagePickerTest, TilesShowDaysPriceAndPeriod) {
    // The numbers of a package are its id, price, days and expire type. The third one has type 15,
    // which has no period text, to show how a tile copes with an unknown type.
    cloud().force(withBody(kGoodsPath, goodsJSON({{1, 100, 7, 10}, {2, 4575, 30, 60}, {3, 5, 3, 15}})));
    open();
    struct Case {
        NSInteger index;
        std::string days, price, period;
    };
    const std::string mark = localized("money_mark");
    for (const Case& c : std::vector<Case>{
             {0, NSString::stringWithFormat(localized("cloud_service_days"), 7LL), mark + "1.00", localized("cloud_service_expire_type1")},
             {1, NSString::stringWithFormat(localized("cloud_service_days"), 30LL), mark + "45.75", localized("cloud_service_expire_type6")},
             {2, NSString::stringWithFormat(localized("cloud_service_days"), 3LL), mark + "0.05", ""}}) {
        auto labels = labelsOf(tile(c.index));
        // A tile without a period still has its third label, only with empty text, so three labels
        // are expected here even for type 15.
        ASSERT_EQ(labels.size(), 3u) << c.index;
        EXPECT_EQ(labels[0]->text(), c.days) << c.index;
        EXPECT_EQ(labels[1]->text(), c.price) << c.index;
        EXPECT_EQ(labels[2]->text(), c.period) << c.index;
        // Only the first label has a fixed place. The others follow the bottom of the one above,
        // so their positions depend on the heights of the texts.
        EXPECT_NEAR(labels[0]->frame().origin.y, lvAdaptedWidth(17), 1e-6);
        EXPECT_NEAR(labels[1]->frame().origin.y, CGRectGetMaxY(labels[0]->frame()) + lvAdaptedWidth(8), 1e-6);
        EXPECT_NEAR(labels[2]->frame().origin.y, CGRectGetMaxY(labels[1]->frame()) + lvAdaptedWidth(8), 1e-6);
    }
}

// These checks need no page or service, as the period text is worked out from the model alone by a
// static function.
TEST(PackagePickerText, PeriodByExpireType) {
    struct Case {
        int64_t expireType;
        std::string key;
    };
    // Six exact values have a text: 10 gives the first key and 60 the sixth. There is no rounding
    // to a neighbour, so 15 gives an empty text just as 0, a negative number and 70 do.
    for (const Case& c : std::vector<Case>{{10, "cloud_service_expire_type1"}, {20, "cloud_service_expire_type2"},
                                           {30, "cloud_service_expire_type3"}, {40, "cloud_service_expire_type4"},
                                           {50, "cloud_service_expire_type5"}, {60, "cloud_service_expire_type6"},
                                           {15, ""}, {0, ""}, {-10, ""}, {70, ""}}) {
        SACloudStorageGoodsModel goods;
        goods.expireType = c.expireType;
        EXPECT_EQ(SACloudServiceComboBoxCell::getComboTimeWithModel(goods), c.key.empty() ? "" : localized(c.key))
            << c.expireType;
        // If a text were missing from the strings, both sides of the comparison above could be
        // empty and still match. This check makes such a gap fail.
        if (!c.key.empty()) {
            EXPECT_FALSE(localized(c.key).empty()) << c.key;
        }
    }
}

TEST(PackagePickerText, PriceKeepsTwoDecimalsAndSetsTheMarkSmaller) {
    struct Case {
        int64_t price;
        std::string digits;
    };
    const std::string mark = NSLocalizedString("money_mark", "");
    // With an empty mark, position 0 of the text would be a digit, and the font checks below would
    // compare the wrong characters.
    ASSERT_FALSE(mark.empty());
    // Prices are whole hundredths: 4575 reads 45.75, and 5 needs a leading zero and a filled place
    // to read 0.05. Large amounts get no thousands separator.
    for (const Case& c : std::vector<Case>{{100, "1.00"}, {4575, "45.75"}, {5, "0.05"}, {0, "0.00"}, {1990, "19.90"},
                                           {123456789, "1234567.89"}}) {
        EXPECT_EQ(SACloudStorageGoodsModel::amountText(c.price), c.digits) << c.price;
        const NSMutableAttributedString text = SACloudServiceComboBoxCell::priceText(c.price);
        EXPECT_EQ(text.string(), mark + c.digits);
        // The font is read at both ends of the text: position 0 lies in the mark, which is set at
        // 14, and the last position lies in the digits, which are set at 24.
        auto markFont = text.attribute(NSFontAttributeName, 0).objectAs<UIFont>();
        ASSERT_TRUE(markFont) << c.price;
        EXPECT_NEAR(markFont->pointSize(), cloudScaledFont(14, UIFontWeightMedium)->pointSize(), 1e-6);
        auto digitsFont = text.attribute(NSFontAttributeName, text.length() - 1).objectAs<UIFont>();
        ASSERT_TRUE(digitsFont) << c.price;
        EXPECT_NEAR(digitsFont->pointSize(), cloudScaledFont(24, UIFontWeightMedium)->pointSize(), 1e-6);
    }
}

// The id 5000000000 doesn't fit in 32 bits; cut down to them it would read 705032704. The two day
// counts differ as well, 7 and 30, so reading one in place of the other would show.
TEST(PackagePickerModel, GoodsReadEveryMemberWithA64BitId) {
    const PlistValue data = PlistValue::array({PlistValue::dictionary({{"id", PlistValue(5000000000LL)},
                                                                       {"storageId", "CS7"},
                                                                       {"storageType", "ALLDAY"},
                                                                       {"storageName", "7 days"},
                                                                       {"storageDays", PlistValue(7LL)},
                                                                       {"expireDays", PlistValue(30LL)},
                                                                       {"storageDesc", "week"},
                                                                       {"expireType", PlistValue(10LL)},
                                                                       {"price", PlistValue(990LL)}}),
                                               PlistValue("not a package")});
    // The list has two elements, but the second is plain text and is dropped, so one package
    // remains and the reading doesn't fail as a whole.
    auto goods = SACloudStorageGoodsModel::goodsWithArray(data);
    ASSERT_EQ(goods.size(), 1u);
    EXPECT_EQ(goods[0]->ID, 5000000000LL);
    EXPECT_EQ(goods[0]->storageId, "CS7");
    EXPECT_EQ(goods[0]->storageType, "ALLDAY");
    EXPECT_EQ(goods[0]->storageName, "7 days");
    EXPECT_EQ(goods[0]->storageDays, 7);
    EXPECT_EQ(goods[0]->expireDays, 30);
    EXPECT_EQ(goods[0]->storageDesc, "week");
    EXPECT_EQ(goods[0]->expireType, 10);
    EXPECT_EQ(goods[0]->price, 990);
    // Data that isn't a list gives no packages: text that merely looks like a list, an empty
    // value, and a single package not wrapped in a list.
    EXPECT_TRUE(SACloudStorageGoodsModel::goodsWithArray(PlistValue("[]")).empty());
    EXPECT_TRUE(SACloudStorageGoodsModel::goodsWithArray(PlistValue()).empty());
    EXPECT_TRUE(SACloudStorageGoodsModel::goodsWithArray(PlistValue::dictionary({{"id", PlistValue(1LL)}})).empty());
}

TEST_F(PackagePickerTest, ATapReportsFirstThenMovesTheGoldTile) {
    cloud().force(withBody(kGoodsPath, goodsJSON(someGoods(5))));
    open();
    auto cell = picker();
    ASSERT_TRUE(cell);
    std::vector<std::pair<NSInteger, int64_t>> reports;
    // Starts as false so that the check after the tap also fails if the block was never called.
    bool firstStillChosenWhenTold = false;
    // The page's own block is kept and called from inside the test's block. Without that the page
    // would never learn of the tap, and its index and price below would stay at the first package.
    auto pageBlock = cell->serviceBoxSelectIndexBlock();
    cell->setServiceBoxSelectIndexBlock([&](const NSIndexPath& path, const SACloudStorageGoodsModel::Ptr& goods) {
        // The borders are read inside the block, the one moment when the page is being told and
        // the old tile must still be the gold one. After the tap returns, the order could no
        // longer be seen.
        firstStillChosenWhenTold = borderIs(tile(0), "#E8CBA3") && !borderIs(tile(3), "#E8CBA3");
        // A null package is recorded as -1, so it shows up as a wrong id in the comparison instead
        // of crashing the test.
        reports.emplace_back(path.row, goods ? goods->ID : -1);
        EXPECT_EQ(path.section, 0);
        pageBlock(path, goods);
    });
    tile(3)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(NSInteger(3), int64_t(7003)));
    EXPECT_TRUE(firstStillChosenWhenTold);
    EXPECT_TRUE(borderIs(tile(0), "#D8D8D8"));
    EXPECT_TRUE(borderIs(tile(3), "#E8CBA3"));
    auto image = [&](NSInteger i) {
        return std::dynamic_pointer_cast<UIImageView>(tile(i)->viewWithTag(SACloudServiceComboBoxCell::tileImageTag));
    };
    ASSERT_TRUE(image(0) && image(3));
    // The chosen tile has a different picture from the rest, while tiles 0 and 1, neither of them
    // chosen now, have the same one. Tile 0 has therefore really been set back, border and picture
    // alike.
    EXPECT_NE(image(0)->image(), image(3)->image());
    EXPECT_EQ(image(0)->image(), image(1)->image());
    EXPECT_EQ(cell->selectIndex(), 3);
    EXPECT_EQ(page->selIndex(), 3);
    EXPECT_EQ(page->bottomView()->priceLab()->text(), localized("money_mark") + "39.90");

    // The chosen tile tapped again is reported again and stays chosen.
    tile(3)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_TRUE(borderIs(tile(3), "#E8CBA3"));
    EXPECT_EQ(cell->selectIndex(), 3);

    // The row drawn again with the same list keeps the choice the bar prices.
    page->tableview()->reloadData();
    window->layoutIfNeeded();
    ASSERT_EQ(picker(), cell);
    EXPECT_EQ(cell->selectIndex(), 3);
    EXPECT_TRUE(borderIs(tile(3), "#E8CBA3"));
    EXPECT_TRUE(borderIs(tile(0), "#D8D8D8"));

    // A new list chooses tile 0 again.
    std::vector<SACloudStorageGoodsModel::Ptr> fresh;
    // The copies repeat the ids, names, days, expire types and prices, so nothing in those values
    // tells the lists apart; only the objects are new. A picker that compared ids would keep tile
    // 3 and fail the checks below.
    for (const auto& goods : page->dataSource()) {
        auto copy = NSNew<SACloudStorageGoodsModel>();
        copy->ID = goods->ID;
        copy->storageName = goods->storageName;
        copy->storageDays = goods->storageDays;
        copy->expireType = goods->expireType;
        copy->price = goods->price;
        fresh.push_back(copy);
    }
    // The list goes straight to the cell and past the page, so what follows concerns the picker's
    // own choice and not the page's index.
    cell->setDataSource(fresh);
    window->layoutIfNeeded();
    EXPECT_EQ(cell->selectIndex(), 0);
    EXPECT_TRUE(borderIs(tile(0), "#E8CBA3"));
    EXPECT_TRUE(borderIs(tile(3), "#D8D8D8"));
}

}  // namespace
