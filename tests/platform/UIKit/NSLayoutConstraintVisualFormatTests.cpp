/*
 * Checks the visual format parser from three sides: the frames that its constraints lead to after
 * a layout pass, the items, attributes and constants of the constraints themselves, and the
 * refusal of bad strings. The layout test is table-driven, each row giving formats, options and
 * the expected frames of two views. A refused format shows as an empty result plus one logged
 * line, so the layout test also demands a silent log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/UIView.h"
#include "support/GeometryPrinters.h"
#include "support/LogCapture.h"

namespace {

using C = NSLayoutConstraint;

struct FormatCase {
    const char* name;
    std::vector<std::string> formats;  // over the views a and b in a 300 × 200 root
    // Passed with every format of the case, horizontal and vertical alike.
    NSLayoutFormatOptions options;
    CGRect a, b;
};

TEST(NSLayoutConstraintVisualFormat, LaysOutTheFormats) {
    // Metric names can stand for sizes, spacings or priorities: high is used only after an @, as
    // 750.
    const std::map<std::string, double> metrics{{"kLineDefault", 0.5}, {"leftSpace", 15}, {"rightSpace", 25},
                                                {"topSpace", 30}, {"bottomSpace", 40}, {"high", 750}};
    const FormatCase cases[] = {
        {"a top line spanning less the spaces",
         {"V:|-0-[a(kLineDefault)]", "H:|-leftSpace-[a]-rightSpace-|", "H:[b(==1)]|", "V:[b(==1)]|"},
         0,
         CGRectMake(15, 0, 260, 0.5),
         CGRectMake(299, 199, 1, 1)},
        {"standard spacing: 20 to the edge, 8 between views",
         {"H:|-[a(==50)]-[b(==a)]", "V:|-[a]-|", "V:|[b(==a)]"},
         0,
         CGRectMake(20, 20, 50, 160),
         CGRectMake(78, 0, 50, 160)},
        {"two views sharing the width equally, aligned by the option",
         {"H:|[a][b(==a)]|", "V:|-topSpace-[a]-bottomSpace-|"},
         NSLayoutFormatAlignAllTop | NSLayoutFormatAlignAllBottom,
         CGRectMake(0, 30, 150, 130),
         CGRectMake(150, 30, 150, 130)},
        {"relations and priorities in predicates",
         // b's width (250) gives way to the spacing (750).
         {"H:|-(>=10,==0@500)-[a(<=100,>=40)]-(10@high)-[b(80@250)]-(==5)-|", "V:|[a(20)][b(30)]"},
         0,
         CGRectMake(10, 0, 100, 20),
         CGRectMake(120, 20, 175, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
        auto a = UIView::viewWithFrame(CGRectZero), b = UIView::viewWithFrame(CGRectZero);
        for (auto& v : {a, b}) {
            // With translation left on, the zero frames would become constraints of their own and
            // compete with those from the formats.
            v->setTranslatesAutoresizingMaskIntoConstraints(false);
            // Must come before parsing, since | stands for the superview of the views in the
            // format.
            root->addSubview(v);
        }
        NimbravaTest::ScopedLogCapture log;
        for (auto& format : c.formats) {
            auto made = C::constraintsWithVisualFormat(format, c.options, metrics, {{"a", a}, {"b", b}});
            EXPECT_FALSE(made.empty()) << format;
            C::activateConstraints(made);
        }
        // Frames change only in the layout pass. In the last case b ends at 300 - 5 = 295, and its
        // weak wish for a width of 80 pushes a to its limit of 100, so b starts at 10 + 100 + 10 =
        // 120 and is 175 wide.
        root->layoutIfNeeded();
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(a->frame(), c.a);
        EXPECT_EQ(b->frame(), c.b);
    }
}

TEST(NSLayoutConstraintVisualFormat, MakesTheConstraintsItSays) {
    auto suc = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    // No | appears here, so suc needs no superview.
    auto made = C::constraintsWithVisualFormat("H:[suc(==40)]", 0, {}, {{"suc", suc}});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->firstItem(), suc);
    EXPECT_EQ(made[0]->firstAttribute(), NSLayoutAttributeWidth);
    EXPECT_EQ(made[0]->secondAttribute(), NSLayoutAttributeNotAnAttribute);
    EXPECT_EQ(made[0]->constant(), 40);

    auto root = UIView::viewWithFrame(CGRectZero);
    auto line = UIView::viewWithFrame(CGRectZero);
    root->addSubview(line);
    // The result follows the string from left to right: top spacing, height, bottom spacing. The
    // bare - gives the standard 20.
    made = C::constraintsWithVisualFormat("V:|-[line(kLineDefault)]-0-|", 0, {{"kLineDefault", 0.5}}, {{"line", line}});
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->firstAttribute(), NSLayoutAttributeTop);
    EXPECT_EQ(made[0]->constant(), 20);
    EXPECT_EQ(made[1]->firstAttribute(), NSLayoutAttributeHeight);
    // For the trailing edge the superview comes first, root's bottom measured against line's.
    EXPECT_EQ(made[2]->firstItem(), root);
    EXPECT_EQ(made[2]->firstAttribute(), NSLayoutAttributeBottom);
    EXPECT_EQ(made[2]->constant(), 0);
}

TEST(NSLayoutConstraintVisualFormat, RejectsMalformedFormats) {
    auto root = UIView::viewWithFrame(CGRectZero);
    auto a = UIView::viewWithFrame(CGRectZero), lone = UIView::viewWithFrame(CGRectZero);
    root->addSubview(a);
    // Among these are a priority above 1000, a spacing without its second dash, an infinite size,
    // and a | for lone, which has no superview.
    const char* formats[] = {"",          "H:|-[a",        "H:[missing]",  "H:|-unknownMetric-[a]", "H:[a(>=)]",
                             "H:[a]]",    "H:[a(==10@2000)]", "H:|-(10-[a]", "X:[a]",               "H:[a]-10|",
                             "H:|-[lone]", "H:[a(==inf)]"};
    for (const char* format : formats) {
        NimbravaTest::ScopedLogCapture log;
        EXPECT_TRUE(C::constraintsWithVisualFormat(format, 0, {{"m", 1}}, {{"a", a}, {"lone", lone}}).empty())
            << format;
        // Stops the test on a mismatch, because the next check indexes the first line.
        ASSERT_EQ(log.lines().size(), 1u) << format;
        EXPECT_NE(log.lines()[0].find("Unable to parse constraint format"), std::string::npos);
    }
}

}  // namespace
