/*
 * Checks the hairlines that can be added along the four edges of a view. Each line is a subview
 * half a point thick, placed by constraints, so its frame means something only after a layout
 * pass. The tests look at it in three ways: the frames that layout produces, the colours and
 * constraints themselves, and the pixels of a window drawn at scale 2, before and after the view
 * is resized.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "PLXUIKit/UIView+LVLine.h"
#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

namespace {

// Alpha, red, green, blue from the top byte down. The grey is 0xed, 0xed, 0xee, that is 237, 237,
// 238, the default line colour compared in the first test.
constexpr uint32_t kLineWhite = 0xffffffff, kLineGrey = 0xffededee, kLineBlue = 0xff0000ff;

// Makes a visible key window with a black background, which tells pixels outside a cell from its
// white and from the line colours.
UIWindow::Ptr blackWindowOfSize(CGSize size) {
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, size.width, size.height));
    window->setBackgroundColor(UIColor::blackColor());
    window->makeKeyAndVisible();
    return window;
}

// The device pixel (column, row) of the window's picture at scale 2.
uint32_t devicePixel(CGContext& bitmap, size_t px, size_t py) {
    // Takes pixels, not points: the point (50, 43.5) is pixel (100, 87).
    return NimbravaTest::pixelAt(bitmap.surface(), px, py).word();
}

}  // namespace

TEST(UIViewLVLine, EverySideAfterALayoutPass) {
    // Starts listening before the first layout, so a constraint conflict in any of the cases is
    // caught by the check at the end.
    NimbravaTest::ScopedLogCapture log;
    using Add = std::function<UIView::Ptr(const UIView::Ptr&)>;
    struct Case {
        const char* name;
        Add add;
        // Spaces shorten the line and shift its start: 15 and 10 on a top line leave 320 - 15 - 10
        // = 295 from x 15. Bottom and right lines start half a point before the edge, at 43.5 and
        // 319.5.
        CGRect expected;  // in a 320 x 44 view
    } cases[] = {
        {"top", [](auto& v) { return LVLine::addTopLine(v); }, CGRectMake(0, 0, 320, 0.5)},
        {"top spaces", [](auto& v) { return LVLine::addTopLine(v, 15, 10); }, CGRectMake(15, 0, 295, 0.5)},
        {"left", [](auto& v) { return LVLine::addLeftLine(v); }, CGRectMake(0, 0, 0.5, 44)},
        {"left spaces", [](auto& v) { return LVLine::addLeftLine(v, 10, 5); }, CGRectMake(0, 10, 0.5, 29)},
        {"bottom", [](auto& v) { return LVLine::addBottomLine(v); }, CGRectMake(0, 43.5, 320, 0.5)},
        {"bottom spaces", [](auto& v) { return LVLine::addBottomLine(v, 15, 0); }, CGRectMake(15, 43.5, 305, 0.5)},
        {"right", [](auto& v) { return LVLine::addRightLine(v); }, CGRectMake(319.5, 0, 0.5, 44)},
        {"right spaces", [](auto& v) { return LVLine::addRightLine(v, 4, 6); }, CGRectMake(319.5, 4, 0.5, 34)},
    };
    for (const auto& c : cases) {
        auto cell = UIView::viewWithFrame(CGRectMake(0, 0, 320, 44));
        // An earlier subview, so that being last in the list shows the line was put on top.
        auto other = UIView::viewWithFrame(CGRectZero);
        cell->addSubview(other);
        auto line = c.add(cell);
        ASSERT_TRUE(line) << c.name;
        EXPECT_EQ(line->superview(), cell) << c.name;
        EXPECT_EQ(cell->subviews().back(), line) << c.name;
        // If this were on, constraints made from the line's initial frame would compete with those
        // that place it.
        EXPECT_FALSE(line->translatesAutoresizingMaskIntoConstraints()) << c.name;
        EXPECT_TRUE(line->backgroundColor()->isEqual(UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1)))
            << c.name;
        cell->layoutIfNeeded();
        // Exact comparison works because halves are represented exactly in binary.
        EXPECT_EQ(line->frame(), c.expected) << c.name;
    }
    // The bottom and right lines keep to their edge without a conflict to break.
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

// Every form that takes a colour uses it. The second part pins down the order in which a top
// line's constraints are added.
TEST(UIViewLVLine, ColourFormsAndVerticalSetFirst) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 100, 40));
    auto blue = UIColor::blueColor();
    for (auto line : {LVLine::addTopLineWithcolor(view, blue), LVLine::addLeftLineWithcolor(view, blue),
                      LVLine::addBottomLineWithcolor(view, blue), LVLine::addRightLineWithcolor(view, blue),
                      LVLine::addTopLine(view, 1, 2, blue), LVLine::addBottomLine(view, 1, 2, blue),
                      LVLine::addLeftLine(view, 1, 2, blue), LVLine::addRightLine(view, 1, 2, blue)})
        EXPECT_TRUE(line->backgroundColor()->isEqual(blue));

    // A fresh view, so that index 0 is the first constraint of this one line.
    auto plain = UIView::viewWithFrame(CGRectMake(0, 0, 100, 40));
    LVLine::addTopLine(plain);
    // "V:|-0-[_topLine(kLineDefault)]" then "H:|-leftSpace-[_topLine]-rightSpace-|".
    ASSERT_EQ(plain->constraints().size(), 4u);
    EXPECT_EQ(plain->constraints()[0]->firstAttribute(), NSLayoutAttributeTop);
    EXPECT_EQ(plain->constraints()[1]->firstAttribute(), NSLayoutAttributeHeight);
    EXPECT_EQ(plain->constraints()[1]->constant(), 0.5);
    EXPECT_EQ(plain->constraints()[2]->firstAttribute(), NSLayoutAttributeLeading);
}

// The cell of 120 by 44 points covers 240 by 88 pixels, so its last row is 87 and its last column
// 239. The probes check each line and the pixel next to it.
TEST(UIViewLVLine, HairlinesAreOnePixelAndFollowTheViewsSize) {
    auto window = blackWindowOfSize(CGSizeMake(160, 60));
    auto cell = UIView::viewWithFrame(CGRectMake(0, 0, 120, 44));
    cell->setBackgroundColor(UIColor::whiteColor());
    window->addSubview(cell);
    LVLine::addBottomLine(cell);
    LVLine::addRightLineWithcolor(cell, UIColor::blueColor());
    // Runs from point 20 to point 100, hence pixels 40 to 199; 39 and 200 must stay white.
    LVLine::addTopLine(cell, 20, 20);

    struct Probe {
        size_t px, py;
        uint32_t expected;
    };
    // Saves the picture for a person to look at, then compares single pixels of a snapshot. A
    // failed save ends only this helper, not the test.
    auto check = [&](const char* picture, std::initializer_list<Probe> probes) {
        ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(picture)));
        auto bitmap = window->snapshotBitmap();
        for (const auto& p : probes)
            EXPECT_EQ(devicePixel(*bitmap, p.px, p.py), p.expected) << picture << " " << p.px << ", " << p.py;
    };
    check("lines-cell.png", {
                                {100, 87, kLineGrey}, {100, 86, kLineWhite},  // the bottom line: one pixel row
                                {239, 40, kLineBlue}, {238, 40, kLineWhite},  // the right line: one pixel column
                                {40, 0, kLineGrey},   {40, 1, kLineWhite},    // the top line, 20 points in
                                {39, 0, kLineWhite},  {200, 0, kLineWhite},   // from each side
                                {100, 88, 0xff000000},                        // the window below the cell
                            });

    // A taller, wider cell takes its lines along in the next layout pass.
    cell->setFrame(CGRectMake(0, 0, 160, 60));
    // The new frame alone does not move the lines; their constraints are solved again here.
    window->layoutIfNeeded();
    // At 160 by 60 points the last row is 119 and the last column 319, and the top line ends at
    // pixel 279. The old places, row 87 and column 239, must be white again.
    check("lines-cell-resized.png", {
                                        {300, 119, kLineGrey}, {300, 118, kLineWhite}, {100, 87, kLineWhite},
                                        {319, 100, kLineBlue}, {318, 100, kLineWhite}, {239, 40, kLineWhite},
                                        {279, 0, kLineGrey},   {280, 0, kLineWhite},
                                    });
}
