/*
 * Checks how hex text is parsed into a colour and how a dark and a normal colour are joined into
 * one that follows the appearance. The parsing cases go through a table, and a helper reads the
 * components back so that a nil colour and a parsed one can be compared in the same loop. The
 * appearance test also changes the process-wide system version for a moment and puts it back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Foundation/NSProcessInfo.h"
#include "UIKit/UITraitCollection.h"
#include "common/categories/UIColor+Extension.h"

namespace {

// Used on two scales: 0 to 255 in the table of cases, 0 to 1 when read back from a colour.
struct RGBAComponents {
    float r, g, b, a;
};

std::optional<RGBAComponents> componentsOf(const UIColor::Ptr& color) {
    if (!color) return std::nullopt;
    CGFloat r = 0, g = 0, b = 0, a = 0;
    if (!color->getRed(&r, &g, &b, &a)) return std::nullopt;
    return RGBAComponents{float(r), float(g), float(b), float(a)};
}

TEST(UIColorExtension, HexTexts) {
    struct Case {
        std::string text;
        std::optional<RGBAComponents> expected;  // components out of 255; nullopt: nil
    } cases[] = {
        {"#46B2FF", RGBAComponents{70, 178, 255, 255}},
        {"46B2FF", RGBAComponents{70, 178, 255, 255}},
        {" #46b2ff\n", RGBAComponents{70, 178, 255, 255}},
        {"0X46B2FF", RGBAComponents{70, 178, 255, 255}},
        {"#46B2FF80", RGBAComponents{70, 178, 255, 128}},
        {"#333333", RGBAComponents{51, 51, 51, 255}},
        {"#FFF", RGBAComponents{15, 15, 15, 255}},   // a single digit is not doubled
        {"#FFF8", RGBAComponents{15, 15, 15, 8}},
        {"#GG0000", RGBAComponents{0, 0, 0, 255}},   // a part without a hex digit reads 0
        {"#4G0000", RGBAComponents{4, 0, 0, 255}},   // reading stops at the first other character
        {"0x46B2FF", std::nullopt},        // lower-case x is not a prefix
        {"#46B2F", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"##46B2FF", std::nullopt},
        {"#46B2FF00FF", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = componentsOf(UIColorExtension::colorWithHexString(c.text));
        // Asserts, so a mismatch ends the test before either optional is read while empty.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (!got) continue;
        // The table's byte is divided by 255 here: the F of "#FFF" is expected as 15 / 255, about
        // 0.059, not as full intensity.
        EXPECT_FLOAT_EQ(got->r, c.expected->r / 255.0f) << c.text;
        EXPECT_FLOAT_EQ(got->g, c.expected->g / 255.0f) << c.text;
        EXPECT_FLOAT_EQ(got->b, c.expected->b / 255.0f) << c.text;
        EXPECT_FLOAT_EQ(got->a, c.expected->a / 255.0f) << c.text;
    }
}

TEST(UIColorExtension, DarkModeColourFollowsTheAppearance) {
    auto dark = UIColor::blackColor(), normal = UIColor::whiteColor();
    auto color = UIColorExtension::colorWithDarkModeColor(dark, normal);
    ASSERT_TRUE(color);
    EXPECT_TRUE(color->isDynamic());
    auto resolve = [&](UIUserInterfaceStyle style) {
        return color->resolvedColorWithTraitCollection(UITraitCollection::traitCollectionWithUserInterfaceStyle(style));
    };
    EXPECT_EQ(resolve(UIUserInterfaceStyleDark)->CGColor(), dark->CGColor());
    EXPECT_EQ(resolve(UIUserInterfaceStyleLight)->CGColor(), normal->CGColor());

    auto info = NSProcessInfo::processInfo();
    // The process info is shared by the whole process, so the real version is kept and restored
    // below; otherwise later tests would run as 12.4.
    std::string version = info->systemVersion();
    info->setSystemVersionForTesting("12.4");
    // On 12.4 no dynamic colour is made: the normal colour itself comes back.
    EXPECT_EQ(UIColorExtension::colorWithDarkModeColor(dark, normal), normal);
    info->setSystemVersionForTesting(version);
}

}  // namespace
