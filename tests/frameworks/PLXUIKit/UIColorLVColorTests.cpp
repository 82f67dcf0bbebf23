/*
 * Exercises LVColor's helpers on UIColor and the LV_ converter functions, from hex text and packed
 * integers to blends, gradients and colour-space round trips. Texts and integers become colours,
 * whose components are read back through getRed or getHue, or through LVColor's own queries, and
 * compared with hand-computed numbers. expectColor and piece serve the paths that divide a byte by
 * 255 in single precision; other tests compare doubles directly or within a tolerance. Refused
 * input shows up as a null colour, and pattern colours, which carry no components, are the
 * recurring special case. The gradient test pushes an image context and has to read its pixels
 * before popping it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "CoreGraphics/CGBitmapContext.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

namespace {

// A hex piece as the parser turns it into a component: byte / 255 in single precision.
double piece(unsigned byte) { return double(float(byte) / 255.0f); }

// Components are whole bytes from 0 to 255. Write out the alpha in an expected value, since an
// omitted last member would be zero, meaning transparent.
struct RGBA {
    unsigned r, g, b, a;
};

// A failed ASSERT leaves this helper alone, not the test that called it. The null check comes
// first so that a refused colour is reported instead of dereferenced.
void expectColor(const UIColor::Ptr& color, RGBA want, const std::string& what) {
    ASSERT_TRUE(color) << what;
    CGFloat r, g, b, a;
    ASSERT_TRUE(color->getRed(&r, &g, &b, &a)) << what;
    // The comparison allows a few units in the last place of a double, far less than the rounding
    // error of a float. The expected value therefore has to go through piece(): 70 / 255.0 would
    // not match.
    EXPECT_DOUBLE_EQ(r, piece(want.r)) << what;
    EXPECT_DOUBLE_EQ(g, piece(want.g)) << what;
    EXPECT_DOUBLE_EQ(b, piece(want.b)) << what;
    EXPECT_DOUBLE_EQ(a, piece(want.a)) << what;
}

TEST(UIColorLVColor, HexTexts) {
    // 0x46 is 4 * 16 + 6 = 70, 0xB2 is 11 * 16 + 2 = 178, and 0xFF is 255.
    const RGBA primary{70, 178, 255, 255};
    // White space and one prefix go first, then the number of UTF-16 units left decides: 3, 4, 6
    // or 8 are accepted. In the short forms a digit stands for a doubled pair, so F80 reads FF,
    // 88, 00, or 255, 136, 0. A fourth piece is the alpha, which is 255 without one. "0x0x123"
    // loses one prefix and keeps five units, so it is refused.
    struct Case {
        std::string text;
        std::optional<RGBA> color;  // nullopt: not accepted
    } cases[] = {
        {"#46B2FF", primary},
        {"46b2ff", primary},
        {"0x46B2FF", primary},
        {"0X46b2fF", primary},
        {"  #46B2FF \n", primary},
        {"\t46B2FF\r\n", primary},
        {"\u00A0#46B2FF\u2028", primary},  // the platform's white space beyond ASCII
        {"#46B2FF80", RGBA{70, 178, 255, 128}},
        {"#F80", RGBA{255, 136, 0, 255}},
        {"#f808", RGBA{255, 136, 0, 136}},
        {"#FFF", RGBA{255, 255, 255, 255}},
        {"#000000", RGBA{0, 0, 0, 255}},
        {"#0X9ABCDE", RGBA{0, 0x9A, 0xBC, 0xDE}},  // only the "#" goes; "0X" is a piece
        {"#GG0000", RGBA{0, 0, 0, 255}},           // a piece without hex digits reads 0
        {"#6G0000", RGBA{6, 0, 0, 255}},           // reading stops at the first other character
        {"# 12345", RGBA{0, 0x23, 0x45, 255}},
        {"#\u00FF12", RGBA{0, 0x11, 0x22, 255}},  // three UTF-16 units; the first is no digit
        {"#66666", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"0x", std::nullopt},
        {"   ", std::nullopt},
        {"#12", std::nullopt},
        {"#1234567", std::nullopt},
        {"#123456789", std::nullopt},
        {"##123456", std::nullopt},  // one prefix only
        {"0x0x123", std::nullopt},
        {"#12 456", RGBA{0x12, 0, 0x56, 255}},
        {"#\u00E9\u00E9\u00E9\u00E9\u00E9", std::nullopt},  // five units, ten bytes
        {"not a colour", std::nullopt},
    };
    for (const auto& c : cases) {
        auto color = LVColor::lv_colorWithHexString(c.text);
        if (!c.color) {
            EXPECT_FALSE(color) << "\"" << c.text << "\"";
            // A refused text has no components to read, so the round ends before the colour is
            // used.
            continue;
        }
        expectColor(color, *c.color, "\"" + c.text + "\"");
        EXPECT_EQ(LVColor::lv_colorSpaceModel(color), CGColorSpaceModelRGB);
    }
}

TEST(UIColorLVColor, PackedIntegersAndTheirPrecision) {
    CGFloat r, g, b, a;
    // lv_colorWithHex divides in double precision, while lv_colorWithRGB below matches piece(),
    // the single-precision quotient. The two results for 70 differ by less than 2e-8, yet enough
    // to fail these comparisons if the paths were merged.
    LVColor::lv_colorWithHex(0x46B2FF, 0.5)->getRed(&r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(r, 70 / 255.0);  // double precision
    EXPECT_DOUBLE_EQ(a, 0.5);
    LVColor::lv_colorWithHex(0x46B2FF)->getRed(nullptr, nullptr, nullptr, &a);
    EXPECT_EQ(a, 1);
    expectColor(LVColor::lv_colorWithRGB(0x46B2FF), {70, 178, 255, 255}, "rgb");
    // The alpha sits in the lowest byte here: 0x80 is 128. The three-byte form above has no room
    // for one and yields 255.
    expectColor(LVColor::lv_colorWithRGBA(0x46B2FF80), {70, 178, 255, 128}, "rgba");
    LVColor::lv_colorWithRGB(0x46B2FF, 0.25)->getRed(&r, nullptr, nullptr, &a);
    EXPECT_DOUBLE_EQ(r, piece(70));
    EXPECT_DOUBLE_EQ(a, 0.25);
    // Whole components run from 0 to 255, so 51 becomes 51 / 255 = 0.2.
    LVColor::lv_colorWithWholeRed(255, 51, 0)->getRed(&r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(g, 0.2);
    EXPECT_EQ(a, 1);

    auto hex = LVColor::lv_colorWithHexString("#46B2FF80");
    EXPECT_EQ(LVColor::lv_rgbValue(hex), 0x46B2FFu);
    EXPECT_EQ(LVColor::lv_rgbaValue(hex), 0x46B2FF80u);
    // Every byte comes back from its component, although components are times 255 truncated.
    for (unsigned byte = 0; byte < 256; ++byte) {
        // Red and blue count up while green counts down, so a swap of green with a neighbour would
        // show as well. For byte 1 the packed value is 0x01FE01.
        auto color = LVColor::lv_colorWithRGB(byte << 16 | (255 - byte) << 8 | byte);
        ASSERT_EQ(LVColor::lv_rgbValue(color), byte << 16 | (255 - byte) << 8 | byte) << byte;
    }
}

TEST(UIColorLVColor, HexTextsOfColours) {
    EXPECT_EQ(LVColor::lv_hexString(UIColor::redColor()), "ff0000");
    // Alpha and colour components round differently. An alpha of 0.5 is 127.5 and becomes 80
    // (128), whereas a component of 0.5 is cut to 7f (127), as the grey below shows.
    EXPECT_EQ(LVColor::lv_hexStringWithAlpha(UIColor::colorWithRed(1, 0, 0, 0.5)), "ff000080");
    EXPECT_EQ(LVColor::lv_hexStringWithAlpha(UIColor::redColor(), false), "ff0000");
    EXPECT_EQ(LVColor::lv_hexString(LVColor::lv_colorWithHexString("#46B2FF")), "46b2ff");
    EXPECT_EQ(LVColor::lv_hexStringWithAlpha(UIColor::colorWithWhite(0.5, 1)), "7f7f7fff");  // grey: one component
    // Components are clamped before they are written: 1.5 gives ff and -0.2 gives 00, so the text
    // keeps two digits for each.
    EXPECT_EQ(LVColor::lv_hexString(UIColor::colorWithRed(1.5, -0.2, 0.5, 1)), "ff007f");       // extended range
    // A pattern has no components to write, so its text is empty, the same answer as for a null
    // colour.
    EXPECT_EQ(LVColor::lv_hexString(LVColor::lv_gradientFromColor(UIColor::redColor(), UIColor::blueColor(), 4)), "");
    EXPECT_EQ(LVColor::lv_hexString(nullptr), "");
}

TEST(UIColorLVColor, ComponentsAndQueries) {
    auto grey = UIColor::colorWithWhite(0.25, 0.5);
    // A grey is widened to red, green, blue and alpha, so callers can index four entries whatever
    // the colour model.
    EXPECT_EQ(LVColor::lv_componentArray(grey), (std::vector<CGFloat>{0.25, 0.25, 0.25, 0.5}));
    // Inversion takes 1 - c for red, green and blue and leaves the alpha at 0.3.
    auto inverted = LVColor::lv_invertedColor(UIColor::colorWithRed(0.2, 0.4, 1, 0.3));
    EXPECT_EQ(LVColor::lv_componentArray(inverted), (std::vector<CGFloat>{0.8, 0.6, 0, 0.3}));
    EXPECT_DOUBLE_EQ(LVColor::lv_red(inverted), 0.8);
    EXPECT_DOUBLE_EQ(LVColor::lv_alpha(inverted), 0.3);
    EXPECT_DOUBLE_EQ(LVColor::lv_hue(UIColor::blueColor()), 2.0 / 3);
    // This is the HSB saturation, (max - min) / max = 0.5. The HSL formula would give 1 for the
    // same colour.
    EXPECT_DOUBLE_EQ(LVColor::lv_saturation(UIColor::colorWithRed(1, 0.5, 0.5, 1)), 0.5);
    // Brightness is the largest component, 0.5; HSL lightness would be (0.5 + 0.2) / 2 = 0.35.
    EXPECT_DOUBLE_EQ(LVColor::lv_brightness(UIColor::colorWithRed(0.2, 0.5, 0.4, 1)), 0.5);

    // The pattern shows what happens without components: single queries give 0, the array is
    // empty, inversion gives null, and the adjusting helpers hand back the same colour. The
    // getters return false and leave their outputs alone, which the impossible hue of -1 makes
    // visible.
    auto pattern = LVColor::lv_gradientFromColor(UIColor::redColor(), UIColor::blueColor(), 4);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(LVColor::lv_red(pattern), 0);
    EXPECT_EQ(LVColor::lv_hue(pattern), 0);
    EXPECT_TRUE(LVColor::lv_componentArray(pattern).empty());
    EXPECT_FALSE(LVColor::lv_invertedColor(pattern));
    EXPECT_EQ(LVColor::lv_colorByChangeHue(pattern, 0.1, 0, 0, 0), pattern);
    EXPECT_EQ(LVColor::lv_darkenColor(pattern, 0.1), pattern);
    CGFloat h = -1;
    EXPECT_FALSE(LVColor::lv_getHue(pattern, &h, nullptr, nullptr, nullptr));
    EXPECT_FALSE(LVColor::lv_getCyan(pattern, &h, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(h, -1);  // nothing written

    EXPECT_EQ(LVColor::lv_colorSpaceString(UIColor::redColor()), "kCGColorSpaceModelRGB");
    EXPECT_EQ(LVColor::lv_colorSpaceString(grey), "kCGColorSpaceModelMonochrome");
    EXPECT_EQ(LVColor::lv_colorSpaceString(pattern), "kCGColorSpaceModelPattern");
    EXPECT_EQ(LVColor::lv_colorSpaceString(nullptr), "kCGColorSpaceModelUnknown");
}

TEST(UIColorLVColor, HSLAndCMYKOfColours) {
    CGFloat h, s, l, a;
    // lv_getHue reports HSL, unlike UIColor's getHue. With max 0.8 and min 0.2 the lightness is
    // 0.5 and the saturation 0.6 / (0.8 + 0.2) = 0.6; HSB would give 0.75.
    ASSERT_TRUE(LVColor::lv_getHue(UIColor::colorWithRed(0.8, 0.2, 0.2, 0.7), &h, &s, &l, &a));
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_DOUBLE_EQ(s, 0.6);
    EXPECT_DOUBLE_EQ(l, 0.5);
    EXPECT_DOUBLE_EQ(a, 0.7);
    CGFloat c, m, y, k;
    // For black, 1 - k is zero, so the usual division for cyan, magenta and yellow has no value.
    // The three are defined as 0 instead.
    ASSERT_TRUE(LVColor::lv_getCyan(UIColor::blackColor(), &c, &m, &y, &k, &a));
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(k, 1);

    CGFloat r, g, b;
    LVColor::lv_colorWithHue(0, 0.6, 0.5, 1)->getRed(&r, &g, &b, &a);
    EXPECT_NEAR(r, 0.8, 1e-12);
    EXPECT_NEAR(g, 0.2, 1e-12);
    EXPECT_NEAR(b, 0.2, 1e-12);
    // The last argument is alpha. Red is (1 - 0) * (1 - 0.5) = 0.5, and full magenta takes green
    // to 0.
    LVColor::lv_colorWithCyan(0, 1, 1, 0.5, 0.4)->getRed(&r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(r, 0.5);
    EXPECT_DOUBLE_EQ(g, 0);
    EXPECT_DOUBLE_EQ(a, 0.4);
}

TEST(UIColorLVColor, DerivedColours) {
    auto base = UIColor::colorWithHue(0.5, 0.5, 0.5, 0.8);
    CGFloat h, s, b, a;
    // The amount is a proportion, not a difference. Darkening by 0.2 takes saturation to 0.5 * 1.2
    // = 0.6 and brightness to 0.5 * 0.8 = 0.4; lightening swaps the two factors.
    LVColor::lv_darkenColor(base, 0.2)->getHue(&h, &s, &b, &a);
    EXPECT_NEAR(h, 0.5, 1e-12);
    EXPECT_NEAR(s, 0.6, 1e-12);
    EXPECT_NEAR(b, 0.4, 1e-12);
    EXPECT_NEAR(a, 0.8, 1e-12);
    LVColor::lv_lightenColor(base, 0.2)->getHue(&h, &s, &b, nullptr);
    EXPECT_NEAR(s, 0.4, 1e-12);
    EXPECT_NEAR(b, 0.6, 1e-12);
    LVColor::lv_colorForTranslucency(base)->getHue(nullptr, &s, &b, nullptr);
    EXPECT_NEAR(s, 0.579, 1e-12);
    EXPECT_NEAR(b, 0.475, 1e-12);

    // The first four numbers are added to the base's 0.5, 0.5, 0.5 and 0.8, and the last four are
    // the result. Hue is a circle: 0.5 - 0.75 = -0.25 lands on 0.75, and so does 0.5 + 1.25 =
    // 1.75. Alpha 0.8 + 0.5 stops at 1.
    struct Case {
        CGFloat dh, ds, db, da;
        CGFloat h, s, b, a;
    } changes[] = {
        {-0.75, 0, 0, 0, 0.75, 0.5, 0.5, 0.8},   // wraps below 0
        {1.25, 0, 0, 0, 0.75, 0.5, 0.5, 0.8},    // and past 1
        {0, 0.7, 0.9, 0.5, 0.5, 1, 1, 1},        // the others are clamped
    };
    for (const auto& c : changes) {
        LVColor::lv_colorByChangeHue(base, c.dh, c.ds, c.db, c.da)->getHue(&h, &s, &b, &a);
        EXPECT_NEAR(h, c.h, 1e-12);
        EXPECT_NEAR(s, c.s, 1e-12);
        EXPECT_NEAR(b, c.b, 1e-12);
        EXPECT_NEAR(a, c.a, 1e-12);
    }
}

TEST(UIColorLVColor, BlendingReadsOnePixelBack) {
    CGFloat r, g, b, a;
    // The second colour is painted over the first, so half-transparent blue over opaque red leaves
    // about half of both and stays opaque. The tolerance is one step of an 8-bit channel, because
    // the result comes from a pixel.
    LVColor::lv_colorByAddColor(UIColor::redColor(), UIColor::colorWithRed(0, 0, 1, 0.5), kCGBlendModeNormal)
        ->getRed(&r, &g, &b, &a);
    EXPECT_NEAR(r, 0.5, 1.0 / 255);
    EXPECT_EQ(g, 0);
    EXPECT_NEAR(b, 0.5, 1.0 / 255);
    EXPECT_EQ(a, 1);
    // Multiply takes the product per component, with the grey counting as 0.5 in each: 0.4 * 0.5 =
    // 0.2, 0.8 * 0.5 = 0.4, 1 * 0.5 = 0.5.
    LVColor::lv_colorByAddColor(UIColor::colorWithRed(0.4, 0.8, 1, 1), UIColor::colorWithWhite(0.5, 1),
                                kCGBlendModeMultiply)
        ->getRed(&r, &g, &b, &a);
    EXPECT_NEAR(r, 0.2, 1.0 / 255);
    EXPECT_NEAR(g, 0.4, 1.0 / 255);
    EXPECT_NEAR(b, 0.5, 1.0 / 255);
    EXPECT_FALSE(LVColor::lv_colorByAddColor(UIColor::redColor(), nullptr, kCGBlendModeNormal));
}

TEST(UIColorLVColor, GradientPatternRunsFromTopToBottom) {
    auto pattern = LVColor::lv_gradientFromColor(UIColor::redColor(), UIColor::blueColor(), 10);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(LVColor::lv_colorSpaceModel(pattern), CGColorSpaceModelPattern);
    // Scale 1 makes one point one pixel, so the ten-point gradient covers exactly ten rows.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 10), false, 1);
    pattern->setFill();
    UIRectFill(CGRectMake(0, 0, 1, 10));
    auto* pixels = static_cast<const uint32_t*>(CGBitmapContextGetData(UIGraphicsGetCurrentContext()));
    ASSERT_TRUE(pixels);
    // Rows can be padded, so the step between them comes from the context and not from the width.
    // Dividing by 4 turns bytes into 32-bit words.
    const size_t row = CGBitmapContextGetBytesPerRow(UIGraphicsGetCurrentContext()) / 4;
    // The pixels belong to the context, so both words are copied before it ends.
    const uint32_t top = pixels[0], bottom = pixels[9 * row];  // Cairo's ARGB words
    UIGraphicsEndImageContext();
    // Red is in bits 16 to 23 and blue in bits 0 to 7. The end rows need not be pure: sampled at
    // its centre, the first of ten rows is 95% red, about 242, with blue near 13. The limits 224
    // and 32 leave room for that.
    EXPECT_GT((top >> 16) & 0xFF, 0xE0u);
    EXPECT_LT(top & 0xFF, 0x20u);
    EXPECT_LT((bottom >> 16) & 0xFF, 0x20u);
    EXPECT_GT(bottom & 0xFF, 0xE0u);

    EXPECT_FALSE(LVColor::lv_gradientFromColor(UIColor::redColor(), UIColor::blueColor(), 0));
    EXPECT_FALSE(LVColor::lv_gradientFromColor(nullptr, UIColor::blueColor(), 10));
    EXPECT_FALSE(LVColor::lv_gradientFromColor(UIColor::redColor(), UIColor::blueColor(), 1000000));  // no such image
}

TEST(UIColorLVColor, RandomColoursStayBelowOne) {
    for (int i = 0; i < 500; ++i) {
        for (CGFloat c : LVColor::lv_componentArray(LVColor::lv_randomColor())) {
            ASSERT_LE(c, 1);
        }
        // A second colour is drawn here, separate from the one checked above. Its components must
        // be whole bytes of at most 254. Were 255 possible in an even draw, 1500 samples would hit
        // it with a chance of over 99%.
        auto parts = LVColor::lv_componentArray(LVColor::lv_randomColor());
        for (int j = 0; j < 3; ++j) {
            ASSERT_LE(parts[j], 254.0 / 255);
            ASSERT_DOUBLE_EQ(parts[j] * 255, std::round(parts[j] * 255));
        }
        ASSERT_EQ(parts[3], 1);
    }
}

TEST(UIColorLVColor, OneComponentFromAText) {
    // The start index counts from the beginning of the text as given, including the "#", so 1 and
    // 2 pick out "46".
    EXPECT_DOUBLE_EQ(lv_ColorComponentFrom("#46B2FF", 1, 2), 0x46 / 255.0);
    EXPECT_DOUBLE_EQ(lv_ColorComponentFrom("F80", 0, 1), 1.0);  // written twice: FF
    EXPECT_DOUBLE_EQ(lv_ColorComponentFrom("F80", 1, 1), 0x88 / 255.0);
    EXPECT_DOUBLE_EQ(lv_ColorComponentFrom("ZZ", 0, 2), 0);
    EXPECT_DOUBLE_EQ(lv_ColorComponentFrom("AB", 10, 2), 0);  // past the end
}

// ---- Colour-space converters ----

TEST(UIColorLVColorConverters, EdgeCases) {
    CGFloat h, s, l;
    LV_RGB2HSL(&h, &s, &l, 0.8, 0.2, 0.2);
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_DOUBLE_EQ(s, 0.6);
    EXPECT_DOUBLE_EQ(l, 0.5);
    LV_RGB2HSL(&h, &s, &l, 0.2, 0.2, 0.2);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_DOUBLE_EQ(l, 0.2);
    // With two components tied for the maximum, the hue is (g - b) / delta / 6 = 1/6. The green
    // formula gives the same value, (2 - 1) / 6, apart from rounding.
    LV_RGB2HSL(&h, &s, &l, 0.8, 0.8, 0.2);  // red ties green: the red formula
    EXPECT_DOUBLE_EQ(h, 0.6 / 0.6 / 6);

    CGFloat r0, g0, b0, r1, g1, b1;
    // Hue 0 and hue 1 are the same red on the circle. The results are compared exactly, so the
    // upper end must not fall into a sector of its own.
    LV_HSB2RGB(&r0, &g0, &b0, 0, 0.7, 0.9);
    LV_HSB2RGB(&r1, &g1, &b1, 1, 0.7, 0.9);
    EXPECT_EQ(r0, r1);
    EXPECT_EQ(g0, g1);
    EXPECT_EQ(b0, b1);
    LV_HSB2RGB(&r1, &g1, &b1, -3, 1.7, 0.9);  // outside: the nearest bound
    LV_HSB2RGB(&r0, &g0, &b0, 0, 1, 0.9);
    EXPECT_EQ(r0, r1);
    EXPECT_EQ(g0, g1);
    LV_HSL2RGB(&r0, &g0, &b0, 1, 1, 0.5);
    EXPECT_DOUBLE_EQ(r0, 1);
    EXPECT_DOUBLE_EQ(g0, 0);
    LV_HSL2RGB(&r0, &g0, &b0, 0.3, 0, 0.4);  // no saturation: grey
    EXPECT_EQ(r0, 0.4);
    EXPECT_EQ(b0, 0.4);

    CGFloat c, m, y, k;
    LV_RGB2CMYK(&c, &m, &y, &k, 0, 0, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(k, 1);
    // Here k is 1 - 1 = 0, so magenta is simply 1 - 0.5.
    LV_RGB2CMYK(nullptr, &m, nullptr, nullptr, 1, 0.5, 0);  // only the outputs given are written
    EXPECT_DOUBLE_EQ(m, 0.5);
}

TEST(UIColorLVColorConverters, WhiteHasNoSaturationInHSL) {
    CGFloat h, s, l;
    // White has lightness 1, where the HSL saturation formula divides by zero. The hue means
    // nothing for white but is still passed through unchanged.
    LV_HSB2HSL(&h, &s, &l, 0.3, 0, 1);
    EXPECT_EQ(h, 0.3);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(s, 0);  // not 0 / 0
}

TEST(UIColorLVColorConverters, RoundTrips) {
    // The steps include both ends and repeat across the channels, so the 512 combinations cover
    // black, white, greys and ties for the largest component.
    const CGFloat steps[] = {0, 0.1, 0.25, 0.5, 0.6, 0.75, 0.9, 1};
    for (CGFloat r : steps)
        for (CGFloat g : steps)
            for (CGFloat b : steps) {
                SCOPED_TRACE(testing::Message() << r << ", " << g << ", " << b);
                // x, y and z are reused for HSL, then HSB, then CMYK. The HSB block below still
                // needs them, so the CMYK conversion has to stay last.
                CGFloat x, y, z, k, r2, g2, b2;
                LV_RGB2HSL(&x, &y, &z, r, g, b);
                LV_HSL2RGB(&r2, &g2, &b2, x, y, z);
                ASSERT_NEAR(r2, r, 1e-9);
                ASSERT_NEAR(g2, g, 1e-9);
                ASSERT_NEAR(b2, b, 1e-9);

                LV_RGB2HSB(&x, &y, &z, r, g, b);
                CGFloat ph, ps, pb;  // the platform's own conversion agrees
                UIColor::colorWithRed(r, g, b, 1)->getHue(&ph, &ps, &pb, nullptr);
                ASSERT_NEAR(x, ph, 1e-9);
                ASSERT_NEAR(y, ps, 1e-9);
                ASSERT_NEAR(z, pb, 1e-9);
                LV_HSB2RGB(&r2, &g2, &b2, x, y, z);
                ASSERT_NEAR(r2, r, 1e-9);
                ASSERT_NEAR(g2, g, 1e-9);
                ASSERT_NEAR(b2, b, 1e-9);

                // HSB -> HSL -> HSB, and HSB -> HSL matching RGB -> HSL where the hue is defined.
                CGFloat hl, sl, ll, hb, sb, bb;
                LV_HSB2HSL(&hl, &sl, &ll, x, y, z);
                CGFloat rh, rs, rl;
                LV_RGB2HSL(&rh, &rs, &rl, r, g, b);
                ASSERT_NEAR(ll, rl, 1e-9);
                // At lightness 0 or 1 the colour is black or white whatever the saturation, so the
                // two routes are compared strictly in between.
                if (ll > 0 && ll < 1) {
                    ASSERT_NEAR(sl, rs, 1e-9);
                }
                LV_HSL2HSB(&hb, &sb, &bb, hl, sl, ll);
                ASSERT_NEAR(bb, z, 1e-9);
                // Black loses its HSB saturation on the way through HSL, so the comparison needs
                // some brightness.
                if (z > 0) {
                    ASSERT_NEAR(sb, y, 1e-9);
                }

                LV_RGB2CMYK(&x, &y, &z, &k, r, g, b);
                LV_CMYK2RGB(&r2, &g2, &b2, x, y, z, k);
                ASSERT_NEAR(r2, r, 1e-9);
                ASSERT_NEAR(g2, g, 1e-9);
                ASSERT_NEAR(b2, b, 1e-9);
            }
}

}  // namespace
