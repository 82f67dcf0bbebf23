// The strip cells of the cloud drawing pages, by pixels on a dark window, a tap through a collection view, and
// the back view's hit test; pictures under artifacts/.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSValueObject.h"
#include "UIKit/UIButton.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "alarm/regions/SADrawAreaCells.h"
#include "alarm/regions/SADrawBackView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

// Named as a whole: sources compile sixteen to a file.
namespace DrawAreaCellsTests {

namespace {

using NimbravaTest::Pixel;

// The members run alpha, red, green, blue: kDark is opaque black, the colour the fixture gives the
// window, so the leading 255 is the opacity.
const Pixel kBlue{255, 70, 178, 255};
const Pixel kDark{255, 0, 0, 0};

// Wraps a string as an object, since updateWithModel takes its model as an object pointer.
std::shared_ptr<NSObject> text(const std::string& value) { return NSValueObject::withValue(value); }

// Makes a cell outside any collection view, so a test can place it at a known frame and read
// pixels at offsets from that frame.
template <class Cell> std::shared_ptr<Cell> makeCell(CGRect frame) {
    auto cell = NSAlloc<Cell>();
    cell->initWithFrame(frame);
    return cell;
}

// Counts pixels of a colour in a window rectangle (points), one sample per point.
int countNear(const UIWindow::Ptr& window, CGRect rect, const Pixel& color, int tolerance = 40) {
    int found = 0;
    // Samples start half a point inside the rectangle, advance by half a point and stop before the
    // far edges. A 16 by 20 rectangle gives 31 x 39 = 1209 samples, so the thresholds in the tests
    // count half-point samples, not points.
    for (CGFloat y = rect.origin.y + 0.5; y < CGRectGetMaxY(rect); y += 0.5)
        for (CGFloat x = rect.origin.x + 0.5; x < CGRectGetMaxX(rect); x += 0.5)
            if (NimbravaTest::windowPixelAt(window, x, y).near(color, tolerance)) ++found;
    return found;
}

// Gives each test a black window, so that a sample near kDark means the cell drew nothing there
// and the background shows through.
class DrawAreaCellsTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        window->setBackgroundColor(UIColor::blackColor());
    }
    void TearDown() override {
        // Iterates over a copy, because removeFromSuperview changes the window's own list of
        // subviews during the loop.
        const std::vector<UIView::Ptr> shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        // The base class is torn down last, as the lines above still use the window.
        KeyWindowTest::TearDown();
    }
    void show(const UIView::Ptr& view) {
        window->addSubview(view);
        // Layout has to run before a test reads frames or pixels, or subviews placed during layout
        // would not be in position yet.
        window->layoutIfNeeded();
    }
};

// Serves one strip of four items, each a different cell class, and records the selections. Items 0
// and 1 take no model; items 2 and 3 get a text so that they have a title to draw.
class StripSource : public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger) override { return 4; }
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override {
        // The cell factories take a shared pointer while the data source receives a reference, so
        // the owner is recovered from the view itself. This needs a view that is already held by a
        // shared pointer.
        auto collection = std::static_pointer_cast<UICollectionView>(view.shared_from_this());
        switch (path.item()) {
        case 0: return SADrawAreaLessCell::cellWithIndexPath(path, collection);
        case 1: return SADrawAreaAddCell::cellWithIndexPath(path, collection);
        case 2: {
            auto cell = SADrawAreaManageCell::cellWithIndexPath(path, collection);
            cell->updateWithModel(text("1"));
            // The numbered cell has no border until its selection is first set, so without this
            // call its ring would be absent from the picture.
            cell->setIsSelected(true);
            return cell;
        }
        default: {
            auto cell = SADrawAreaGroupCell::cellWithIndexPath(path, collection);
            cell->updateWithModel(text("Line"));
            return cell;
        }
        }
    }
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) override {
        selected.push_back(path.item());
    }
    // Item numbers in the order of the selections. A tap that selected twice or not at all changes
    // the length, so comparing the whole vector finds both.
    std::vector<NSInteger> selected;
};

}  // namespace

TEST_F(DrawAreaCellsTest, NumberedCellIsACircleBlueWhenSelectedAndWhiteWhenNot) {
    // The pixel positions below are written as this origin (20, 100) plus an offset inside the
    // 36-point cell.
    auto cell = makeCell<SADrawAreaManageCell>(CGRectMake(20, 100, 36, 36));
    cell->updateWithModel(text("3"));
    show(cell);
    EXPECT_EQ(cell->countButton()->titleForState(UIControlStateNormal), "3");
    EXPECT_EQ(cell->countButton()->layer()->borderWidth(), 0) << "no border before the first selection";
    EXPECT_EQ(cell->countButton()->frame(), CGRectMake(0, 0, 36, 36)) << "the button fills the cell";
    EXPECT_FALSE(cell->countButton()->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(cell->countButton()->titleLabel()->font()->pointSize(), 17);

    struct Look {
        bool selected;
        Pixel color;
        const char* picture;
    };
    // One cell goes through both states, selected first, so the second pass also proves that the
    // blue ring and title turn back to white.
    for (const Look& look : {Look{true, kBlue, "alarm-cloud-strip-cell-selected.png"},
                             Look{false, NimbravaTest::kWhite, "alarm-cloud-strip-cell-unselected.png"}}) {
        cell->setIsSelected(look.selected);
        EXPECT_TRUE(cell->isSelected() == look.selected);
        // Half of the 36-point side, which makes the rounded square a full circle.
        EXPECT_DOUBLE_EQ(cell->countButton()->layer()->cornerRadius(), 18);
        EXPECT_DOUBLE_EQ(cell->countButton()->layer()->borderWidth(), 2);
        EXPECT_TRUE(cell->countButton()->layer()->masksToBounds());
        window->layoutIfNeeded();
        // The ring is 2 points wide, so an offset of 1 falls in the middle of the stroke, and 18
        // is the middle of the side.
        EXPECT_TRUE(windowPixel(20 + 1, 100 + 18).near(look.color, 40)) << "left edge of the ring";
        EXPECT_TRUE(windowPixel(20 + 18, 100 + 35).near(look.color, 40)) << "bottom of the ring";
        // The circle's centre is at offset (18, 18), about 24 points from (1, 1), which is more
        // than the radius of 18.
        EXPECT_TRUE(windowPixel(20 + 1, 100 + 1).near(kDark, 10)) << "a corner lies outside the circle";
        // Six points in from the left is 12 from the centre, inside the ring's inner radius of 16,
        // so a dark sample here shows that the circle is not filled.
        EXPECT_TRUE(windowPixel(20 + 6, 100 + 18).near(kDark, 10)) << "inside the 2-pt ring";
        // The corners of this rectangle lie about 12.8 points from the centre, still within the
        // inner radius of 16. The ring therefore adds nothing to the count and only the digit can.
        EXPECT_GT(countNear(window, CGRectMake(20 + 10, 100 + 8, 16, 20), look.color), 4) << "the digit";
        ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(look.picture)));
    }
}

TEST_F(DrawAreaCellsTest, LabelledCellHasAWhiteRoundedBorderWhateverTheItem) {
    EXPECT_EQ(SADrawAreaGroupCell::cellSizeValue(), CGSizeMake(88, 30));
    EXPECT_EQ(SADrawAreaGroupCell::cellIdentifier(), "SADrawAreaGroupCell");
    // The frame uses the size that cellSizeValue reports, so the border is checked at the cell's
    // own size.
    auto cell = makeCell<SADrawAreaGroupCell>(CGRectMake(40, 200, 88, 30));
    cell->updateWithModel(text("Line"));
    show(cell);
    const auto& button = cell->addButton();
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "Line");
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(button->titleLabel()->font()->pointSize(), 16);
    EXPECT_DOUBLE_EQ(button->layer()->cornerRadius(), 8);
    EXPECT_DOUBLE_EQ(button->layer()->borderWidth(), 2);
    EXPECT_TRUE(windowPixel(40 + 1, 200 + 15).near(NimbravaTest::kWhite, 30)) << "left border";
    EXPECT_TRUE(windowPixel(40 + 44, 200 + 1).near(NimbravaTest::kWhite, 30)) << "top border";
    // With a radius of 8 the corner's arc is centred at (8, 8). This sample is about 10.6 points
    // from there, so it lies outside the border.
    EXPECT_TRUE(windowPixel(40 + 0.5, 200 + 0.5).near(kDark, 10)) << "rounded corner";
    EXPECT_TRUE(windowPixel(40 + 5, 200 + 15).near(kDark, 10));
    // The rectangle begins 20 points from the left and 6 from the top, clear of the 2-point
    // border, so white samples in it come from the title.
    EXPECT_GT(countNear(window, CGRectMake(40 + 20, 200 + 6, 48, 18), NimbravaTest::kWhite), 10) << "white title";
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("alarm-cloud-strip-cell-labelled.png")));
    cell->updateWithModel(nullptr);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "") << "no text object: an empty title";
    EXPECT_FALSE(cell->model()) << "the title is set, the model not kept";
}

TEST_F(DrawAreaCellsTest, ImageCellsShowTheirPicturesAndKeepTheirButtons) {
    // These two cells are not put in the window: the test looks at their view tree and images, not
    // at pixels.
    auto less = makeCell<SADrawAreaLessCell>(CGRectMake(0, 0, 36, 36));
    auto add = makeCell<SADrawAreaAddCell>(CGRectMake(0, 0, 36, 36));
    EXPECT_EQ(less->lessButton(), less->lessButton()) << "made once";
    EXPECT_EQ(less->lessButton()->superview(), less->contentView());
    EXPECT_EQ(add->addButton()->superview(), add->contentView());
    EXPECT_FALSE(less->lessButton()->isUserInteractionEnabled());
    EXPECT_FALSE(add->addButton()->isUserInteractionEnabled());
    for (auto state : {UIControlStateNormal, UIControlStateHighlighted}) {
        // Only the presence of an image is compared, on both sides. The check holds whether or not
        // the picture can be loaded, as long as the button agrees with imageNamed.
        EXPECT_EQ(bool(less->lessButton()->imageForState(state)), bool(UIImage::imageNamed("draw_less")));
        EXPECT_EQ(bool(add->addButton()->imageForState(state)), bool(UIImage::imageNamed("draw_add")));
    }
    auto model = NSNew<NSObject>();
    less->updateWithModel(model);
    EXPECT_EQ(less->model(), model) << "the remove and add cells keep what they are given";
}

TEST_F(DrawAreaCellsTest, TappingAnyCellsButtonSelectsTheItem) {
    auto layout = NSNew<UICollectionViewFlowLayout>();
    // Four items of 36 points with gaps of 10 need 174 points, well within the 300-point strip.
    // All four are thus on screen, where cellForItemAtIndexPath can return their cells.
    layout->setItemSize(CGSizeMake(36, 36));
    layout->setMinimumInteritemSpacing(10);
    layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    auto collection = NSAlloc<UICollectionView>();
    collection->initWithFrame(CGRectMake(10, 300, 300, 40), layout);
    collection->setBackgroundColor(UIColor::clearColor());
    auto source = std::make_shared<StripSource>();
    collection->setDataSource(source);
    collection->setDelegate(source);
    // Registration comes before the reload, since the reload makes the collection view ask the
    // source for cells of these classes.
    SADrawAreaLessCell::registerCellInCollectionView(collection);
    SADrawAreaAddCell::registerCellInCollectionView(collection);
    SADrawAreaManageCell::registerCellInCollectionView(collection);
    SADrawAreaGroupCell::registerCellInCollectionView(collection);
    show(collection);
    collection->reloadData();
    // The reload alone does not place cells; this layout pass creates and positions the ones the
    // loop looks up.
    window->layoutIfNeeded();
    for (NSInteger item = 0; item < 4; ++item) {
        auto cell = collection->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0));
        ASSERT_TRUE(cell) << item;
        // Both hitTest on the window and the simulated tap take window coordinates, while a cell's
        // frame is relative to the collection view.
        const CGRect frame = cell->convertRectToView(cell->bounds(), window);
        const CGPoint centre = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
        auto hit = window->hitTest(centre, nullptr);
        EXPECT_FALSE(std::dynamic_pointer_cast<UIButton>(hit)) << "item " << item << ": the button takes no touch";
        input->tap(centre);
        // Lets the loop run on between taps, so that one tap is finished before the next begins.
        loop->advance(0.6);
    }
    EXPECT_EQ(source->selected, (std::vector<NSInteger>{0, 1, 2, 3}));
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("alarm-cloud-strip-cells.png")));
}

TEST_F(DrawAreaCellsTest, BackViewFavoursButtonsAndCollectionViewsBehindAFullSizeView) {
    auto back = SADrawBackView::view(CGRectMake(0, 0, 300, 200));
    auto button = NSAlloc<UIButton>();
    button->initWithFrame(CGRectMake(200, 150, 80, 40));
    auto layout = NSNew<UICollectionViewFlowLayout>();
    auto strip = NSAlloc<UICollectionView>();
    strip->initWithFrame(CGRectMake(10, 150, 100, 40), layout);
    auto label = NSAlloc<UILabel>();
    label->initWithFrame(CGRectMake(120, 10, 40, 40));
    // UIKit labels ignore touches by default. With interaction on, the label could be hit, so
    // losing to the cover below is due to the order of the views and not to the label itself.
    label->setUserInteractionEnabled(true);
    // Added last, so it lies in front of the other three and would win each hit inside the bounds
    // under the plain UIKit rule.
    auto cover = UIView::viewWithFrame(back->bounds());  // a full-size drawing view in front
    back->addSubview(button);
    back->addSubview(strip);
    back->addSubview(label);
    back->addSubview(cover);
    show(back);

    EXPECT_EQ(back->hitTest(CGPointMake(240, 170), nullptr), button);
    EXPECT_EQ(back->hitTest(CGPointMake(50, 170), nullptr), strip);
    EXPECT_EQ(back->hitTest(CGPointMake(130, 20), nullptr), cover) << "other views: as UIKit would";
    EXPECT_EQ(back->hitTest(CGPointMake(150, 100), nullptr), cover);
    // With the cover out of play, a point over no other subview falls to the back view itself, and
    // the label becomes reachable.
    cover->setUserInteractionEnabled(false);
    EXPECT_EQ(back->hitTest(CGPointMake(150, 100), nullptr), back);
    EXPECT_EQ(back->hitTest(CGPointMake(130, 20), nullptr), label);
    EXPECT_FALSE(back->hitTest(CGPointMake(400, 20), nullptr)) << "outside";
    button->setHidden(true);
    EXPECT_EQ(back->hitTest(CGPointMake(240, 170), nullptr), back) << "a hidden button takes nothing";
    button->setHidden(false);

    // Each case carries its own undo, so the next one starts from a visible, opaque, interactive
    // view and tests a single condition.
    struct Off {
        const char* what;
        std::function<void()> apply, undo;
    };
    const Off offs[] = {
        {"hidden", [&] { back->setHidden(true); }, [&] { back->setHidden(false); }},
        {"alpha 0.01", [&] { back->setAlpha(0.01); }, [&] { back->setAlpha(1); }},
        {"no interaction", [&] { back->setUserInteractionEnabled(false); },
         [&] { back->setUserInteractionEnabled(true); }},
    };
    for (const auto& off : offs) {
        off.apply();
        // The point over the favoured button is tried as well: the back view's own state is
        // decided before its search for buttons, so a switched-off view yields nothing from inside
        // it.
        EXPECT_FALSE(back->hitTest(CGPointMake(240, 170), nullptr)) << off.what;
        EXPECT_FALSE(back->hitTest(CGPointMake(150, 100), nullptr)) << off.what;
        off.undo();
    }
    // Together with the 0.01 case this fixes the limit: 0.01 itself is already refused, while 0.02
    // still takes touches.
    back->setAlpha(0.02);
    EXPECT_EQ(back->hitTest(CGPointMake(240, 170), nullptr), button) << "just above the cut-off";
}

}  // namespace DrawAreaCellsTests
