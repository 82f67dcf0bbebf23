/*
 * Resolves fonts by name, weight and size and checks which face name, family, weight and metrics
 * come out. A table of factory calls runs through one loop, which compares metrics with those of
 * an installed face taken at the same size, so the table holds face names and no metric numbers.
 * The other tests look at the installed families, the geometry of the metrics, the sharing of
 * equal fonts, the fallback size and the family listing. The fonts come from the static factories
 * of UIFont, and no test depends on state left by another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "UIKit/UIFont.h"

namespace {

// One row of the table. The font is made through a function, so that it is created inside the
// loop, under the trace that names the row. A null fontName marks a row that must give no font;
// the loop then moves on without reading the fields after it.
struct Resolution {
    const char* what;
    std::function<UIFont::Ptr()> make;
    const char* fontName;    // nullptr: no font
    const char* familyName;
    const char* metricsOf;   // the installed face whose metrics the font has
    UIFontWeight weight;
};

}  // namespace

TEST(UIFont, NamesResolveByTheTable) {
    // A font keeps the name and weight asked for even where another face supplies its metrics.
    // System weights from medium up measure as NotoSans-Bold and lighter ones as NotoSans-Regular,
    // while the PingFang SC weights share a single face. A family name picks one face of that
    // family: "PingFang SC" gives PingFangSC-Regular. Matching is exact, so a different case, an
    // empty name or the bare stem "PingFangSC" gives null.
    const Resolution cases[] = {
        {"system", [] { return UIFont::systemFontOfSize(17); }, ".SFUI-Regular", ".AppleSystemUIFont", "NotoSans-Regular", 0},
        {"bold system", [] { return UIFont::boldSystemFontOfSize(17); }, ".SFUI-Bold", ".AppleSystemUIFont", "NotoSans-Bold", UIFontWeightBold},
        {"italic system", [] { return UIFont::italicSystemFontOfSize(17); }, ".SFUI-RegularItalic", ".AppleSystemUIFont", "NotoSans-Italic", 0},
        {"medium system", [] { return UIFont::systemFontOfSize(17, UIFontWeightMedium); }, ".SFUI-Medium", ".AppleSystemUIFont", "NotoSans-Bold", UIFontWeightMedium},
        {"semibold system", [] { return UIFont::systemFontOfSize(17, UIFontWeightSemibold); }, ".SFUI-Semibold", ".AppleSystemUIFont", "NotoSans-Bold", UIFontWeightSemibold},
        {"light system", [] { return UIFont::systemFontOfSize(17, UIFontWeightLight); }, ".SFUI-Light", ".AppleSystemUIFont", "NotoSans-Regular", UIFontWeightLight},
        {"ultralight system", [] { return UIFont::systemFontOfSize(17, UIFontWeightUltraLight); }, ".SFUI-Ultralight", ".AppleSystemUIFont", "NotoSans-Regular", UIFontWeightUltraLight},
        {"black system", [] { return UIFont::systemFontOfSize(17, UIFontWeightBlack); }, ".SFUI-Black", ".AppleSystemUIFont", "NotoSans-Bold", UIFontWeightBlack},
        {"between weights", [] { return UIFont::systemFontOfSize(17, 0.1); }, ".SFUI-Regular", ".AppleSystemUIFont", "NotoSans-Regular", 0.1},
        {"monospaced digits", [] { return UIFont::monospacedDigitSystemFontOfSize(17, UIFontWeightMedium); }, ".SFUI-Medium", ".AppleSystemUIFont", "NotoSans-Bold", UIFontWeightMedium},
        {"system font by name", [] { return UIFont::fontWithName(".SFUI-Semibold", 17); }, ".SFUI-Semibold", ".AppleSystemUIFont", "NotoSans-Bold", UIFontWeightSemibold},
        {"PingFangSC-Regular", [] { return UIFont::fontWithName("PingFangSC-Regular", 17); }, "PingFangSC-Regular", "PingFang SC", "WenQuanYiMicroHei", 0},
        {"PingFangSC-Medium", [] { return UIFont::fontWithName("PingFangSC-Medium", 17); }, "PingFangSC-Medium", "PingFang SC", "WenQuanYiMicroHei", UIFontWeightMedium},
        {"PingFangSC-Semibold", [] { return UIFont::fontWithName("PingFangSC-Semibold", 17); }, "PingFangSC-Semibold", "PingFang SC", "WenQuanYiMicroHei", UIFontWeightSemibold},
        {"PingFangSC-Light", [] { return UIFont::fontWithName("PingFangSC-Light", 17); }, "PingFangSC-Light", "PingFang SC", "WenQuanYiMicroHei", UIFontWeightLight},
        {"PingFangSC-Thin", [] { return UIFont::fontWithName("PingFangSC-Thin", 17); }, "PingFangSC-Thin", "PingFang SC", "WenQuanYiMicroHei", UIFontWeightThin},
        {"PingFangSC-Ultralight", [] { return UIFont::fontWithName("PingFangSC-Ultralight", 17); }, "PingFangSC-Ultralight", "PingFang SC", "WenQuanYiMicroHei", UIFontWeightUltraLight},
        {"family PingFang SC", [] { return UIFont::fontWithName("PingFang SC", 17); }, "PingFangSC-Regular", "PingFang SC", "WenQuanYiMicroHei", 0},
        {"family Heiti SC", [] { return UIFont::fontWithName("Heiti SC", 17); }, "STHeitiSC-Light", "Heiti SC", "WenQuanYiMicroHei", 0},
        {"Helvetica-Bold", [] { return UIFont::fontWithName("Helvetica-Bold", 17); }, "Helvetica-Bold", "Helvetica", "NotoSans-Bold", UIFontWeightBold},
        {"Helvetica", [] { return UIFont::fontWithName("Helvetica", 17); }, "Helvetica", "Helvetica", "NotoSans-Regular", 0},
        {"HelveticaNeue-Medium", [] { return UIFont::fontWithName("HelveticaNeue-Medium", 17); }, "HelveticaNeue-Medium", "Helvetica Neue", "NotoSans-Bold", UIFontWeightMedium},
        {"Arial", [] { return UIFont::fontWithName("Arial", 17); }, "ArialMT", "Arial", "NotoSans-Regular", 0},
        {"installed Noto Sans", [] { return UIFont::fontWithName("Noto Sans", 17); }, "NotoSans-Regular", "Noto Sans", "NotoSans-Regular", 0},
        {"PingFangSC (no such face)", [] { return UIFont::fontWithName("PingFangSC", 17); }, nullptr, nullptr, nullptr, 0},
        {"DIN Alternate", [] { return UIFont::fontWithName("DIN Alternate", 17); }, nullptr, nullptr, nullptr, 0},
        {"wrong case", [] { return UIFont::fontWithName("pingfangsc-regular", 17); }, nullptr, nullptr, nullptr, 0},
        {"empty name", [] { return UIFont::fontWithName("", 17); }, nullptr, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        // Adds the row's label to failure messages, since the expectations below are the same for
        // each row.
        SCOPED_TRACE(c.what);
        auto font = c.make();
        if (!c.fontName) {
            EXPECT_EQ(font, nullptr);
            continue;
        }
        // Ends the whole test when the font is null, because the lines below dereference it; rows
        // after it are then not checked.
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->fontName(), c.fontName);
        EXPECT_EQ(font->familyName(), c.familyName);
        // The weight is the one requested, not that of the nearest named face: 0.1 stays 0.1
        // although the font is called .SFUI-Regular.
        EXPECT_DOUBLE_EQ(font->weight(), c.weight);
        EXPECT_EQ(font->pointSize(), 17);
        // The reference face goes through the same lookup, so metricsOf must be a name that
        // fontWithName can resolve. Both fonts have size 17, which lets the metrics be compared
        // without scaling.
        auto installed = UIFont::fontWithName(c.metricsOf, 17);
        EXPECT_DOUBLE_EQ(font->ascender(), installed->ascender());
        EXPECT_DOUBLE_EQ(font->descender(), installed->descender());
    }
}

TEST(UIFont, EngineSeesExactlyTheFixedFamilies) {
    // Other installed fonts (DejaVu ...) and the desktop's settings never reach the engine.
    std::vector<std::string> expected{"Noto Color Emoji", "Noto Sans", "WenQuanYi Micro Hei", "WenQuanYi Micro Hei Mono"};
    // Comparing whole vectors fixes the order as well as the content: an extra, missing or
    // repeated family fails the test, and so does an unsorted list.
    EXPECT_EQ(UIFont::installedFamilyNames(), expected);
}

// Checks bounds that should hold for Latin, Chinese and emoji faces alike, then the exact
// proportions of the system font.
TEST(UIFont, MetricsAreSaneAndScaleWithSize) {
    for (auto font : {UIFont::systemFontOfSize(17), UIFont::boldSystemFontOfSize(13),
                      UIFont::fontWithName("PingFangSC-Regular", 14), UIFont::fontWithName("Heiti SC", 20),
                      UIFont::fontWithName("NotoColorEmoji", 16)}) {
        SCOPED_TRACE(font->description());
        EXPECT_GT(font->ascender(), 0);
        EXPECT_LT(font->descender(), 0);
        EXPECT_GE(font->leading(), 0);
        // The descender is negative, so subtracting it adds the part below the baseline. For the
        // system font at 17 points this is about 18.173 + 4.981 + 0 = 23.154, which lies between
        // 17 and 34 as the next two lines ask.
        EXPECT_DOUBLE_EQ(font->lineHeight(), font->ascender() - font->descender() + font->leading());
        EXPECT_GT(font->lineHeight(), font->pointSize());
        EXPECT_LT(font->lineHeight(), 2 * font->pointSize());
        // Metrics must grow in proportion to the size, with the face unchanged. The tolerance of
        // 1e-3 leaves room for rounding in the font engine.
        auto twice = font->fontWithSize(font->pointSize() * 2);
        EXPECT_EQ(twice->fontName(), font->fontName());
        EXPECT_NEAR(twice->ascender(), 2 * font->ascender(), 1e-3);
        EXPECT_NEAR(twice->lineHeight(), 2 * font->lineHeight(), 1e-3);
    }
    auto system = UIFont::systemFontOfSize(17);
    EXPECT_GT(system->capHeight(), system->xHeight());
    EXPECT_GT(system->xHeight(), 0);
    EXPECT_LT(system->capHeight(), system->ascender());
    // Noto Sans: ascender 1.069 em, descender 0.293 em, no line gap.
    EXPECT_NEAR(system->ascender(), 17 * 1.069, 0.01);
    EXPECT_NEAR(system->descender(), -17 * 0.293, 0.01);
}

// Comparing the pointers asks for one shared object per font and size, which is stricter than
// isEqual.
TEST(UIFont, SharedPerNameAndSizeAndDefaultSize) {
    EXPECT_EQ(UIFont::systemFontOfSize(15), UIFont::systemFontOfSize(15));
    EXPECT_NE(UIFont::systemFontOfSize(15), UIFont::systemFontOfSize(16));
    EXPECT_TRUE(UIFont::systemFontOfSize(15)->isEqual(UIFont::fontWithName(".SFUI-Regular", 15)));
    // Name, size and weight are the same here; the monospaced digits alone make the fonts unequal.
    EXPECT_FALSE(UIFont::systemFontOfSize(15)->isEqual(UIFont::monospacedDigitSystemFontOfSize(15, 0)));
    // Resizing must carry the digit setting over, or digits would stop lining up once a font is
    // scaled.
    EXPECT_TRUE(UIFont::monospacedDigitSystemFontOfSize(15, 0)->fontWithSize(20)->usesMonospacedDigits());
    // Zero, negative and NaN sizes all fall back to 12 points. NaN needs its own case because each
    // ordered comparison with it is false, so a check such as size <= 0 would let it through.
    EXPECT_EQ(UIFont::systemFontOfSize(0)->pointSize(), 12);
    EXPECT_EQ(UIFont::systemFontOfSize(-3)->pointSize(), 12);
    EXPECT_EQ(UIFont::fontWithName("Helvetica", std::nan(""))->pointSize(), 12);
}

TEST(UIFont, FamiliesAndTheirNames) {
    auto families = UIFont::familyNames();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    for (const char* family : {"PingFang SC", "Heiti SC", "Helvetica", "Noto Sans"})
        EXPECT_NE(std::find(families.begin(), families.end(), family), families.end()) << family;
    // The system family stays out of the listing, although system fonts report it as their
    // familyName.
    EXPECT_EQ(std::find(families.begin(), families.end(), ".AppleSystemUIFont"), families.end());
    auto names = UIFont::fontNamesForFamilyName("PingFang SC");
    // The six faces are the ones the table resolves by name: Regular, Medium, Semibold, Light,
    // Thin and Ultralight.
    EXPECT_EQ(names.size(), 6u);
    EXPECT_NE(std::find(names.begin(), names.end(), "PingFangSC-Semibold"), names.end());
    // An unknown family gives an empty list, so callers can loop over the result without a check.
    EXPECT_TRUE(UIFont::fontNamesForFamilyName("Comic Sans").empty());
}
