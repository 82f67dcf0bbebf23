/*
 * Checks that colours report the right components, follow light and dark traits, and tile as image
 * patterns. Most tests build a colour, then read it back through the component getters or
 * CGColor(), where a dynamic colour is first resolved for a trait collection. That collection is
 * passed explicitly or taken from the thread, so a test that sets the thread's collection has to
 * clear it again before the next one runs. The pattern test draws in image contexts instead, and
 * each context it begins must be ended.
 */
#include <gtest/gtest.h>

#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITraitCollection.h"
#include "support/Pixels.h"

using namespace NimbravaTest;

namespace {

TEST(UIColor, NamedColoursAndComponents) {
    CGFloat r, g, b, a, w;
    // The getters return false when a colour can't be expressed in the form asked for, so the
    // result is asserted before the outputs are read.
    ASSERT_TRUE(UIColor::orangeColor()->getRed(&r, &g, &b, &a));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0.5);
    EXPECT_TRUE(UIColor::darkGrayColor()->getWhite(&w, &a));
    // 1/3 has no exact binary form, so this allows a few units of rounding, while 1 and 0.5 above
    // are compared exactly.
    EXPECT_DOUBLE_EQ(w, 1.0 / 3);
    // White needs equal red, green and blue; red is (1, 0, 0), so no single grey value describes
    // it.
    EXPECT_FALSE(UIColor::redColor()->getWhite(&w, &a));
    EXPECT_TRUE(UIColor::blackColor()->isEqual(UIColor::colorWithWhite(0, 1)));
    EXPECT_EQ(UIColor::redColor()->colorWithAlphaComponent(0.25)->CGColor().alpha, 0.25);
}

TEST(UIColor, HueSaturationBrightnessBothWays) {
    struct Case { CGFloat h, s, v; CGFloat r, g, b; };
    // Each row is hue, saturation, brightness, then the expected red, green, blue. For {0.5, 0.5,
    // 0.8} the largest component is 0.8 and the smallest 0.8 * (1 - 0.5) = 0.4; hue 0.5 is cyan,
    // so red takes the smallest: (0.4, 0.8, 0.8).
    Case cases[] = {
        {0, 1, 1, 1, 0, 0}, {1.0 / 3, 1, 1, 0, 1, 0}, {2.0 / 3, 1, 0.5, 0, 0, 0.5}, {1, 1, 1, 1, 0, 0},
        {0.5, 0.5, 0.8, 0.4, 0.8, 0.8}, {0.25, 0, 0.3, 0.3, 0.3, 0.3},
    };
    for (const auto& k : cases) {
        auto color = UIColor::colorWithHue(k.h, k.s, k.v, 0.7);
        CGFloat r, g, b, a;
        ASSERT_TRUE(color->getRed(&r, &g, &b, &a));
        EXPECT_NEAR(r, k.r, 1e-9) << k.h;
        EXPECT_NEAR(g, k.g, 1e-9) << k.h;
        EXPECT_NEAR(b, k.b, 1e-9) << k.h;
        EXPECT_EQ(a, 0.7);
        CGFloat h, s, v;
        ASSERT_TRUE(color->getHue(&h, &s, &v, &a));
        // With saturation 0 the colour is grey and its hue is lost in RGB, so the 0.25 of the last
        // row can't be expected back.
        if (k.s > 0) {
            // Hue is a circle: 1 and 0 are the same red, and the way back gives 0.
            EXPECT_NEAR(h, k.h >= 1 ? 0 : k.h, 1e-9);
        }
        EXPECT_NEAR(s, k.s, 1e-9);
        EXPECT_NEAR(v, k.v, 1e-9);
    }
    // Display P3 greys are the same grey; a P3 red beyond sRGB comes back clamped.
    CGFloat r, g, b, a;
    UIColor::colorWithDisplayP3Red(0.5, 0.5, 0.5, 1)->getRed(&r, &g, &b, &a);
    // Display P3 shares its white point and transfer curve with sRGB, so greys keep their value;
    // the tolerance covers rounding in the matrix conversion.
    EXPECT_NEAR(r, 0.5, 0.002);
    EXPECT_NEAR(b, 0.5, 0.002);
    UIColor::colorWithDisplayP3Red(1, 0, 0, 1)->getRed(&r, &g, &b, &a);
    // Exact comparison works because of the clamp: unclamped, this red would be a little above 1
    // and its green below 0.
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0);
}

TEST(UIColor, DynamicColoursResolveForTheTraits) {
    auto light = UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleLight);
    auto dark = UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleDark);
    // The provider tests only for dark, so every other style, unspecified included, takes the 0.2
    // branch.
    auto title = UIColor::colorWithDynamicProvider([](UITraitCollection& traits) {
        return traits.userInterfaceStyle() == UIUserInterfaceStyleDark ? UIColor::colorWithWhite(242 / 255.0, 1)
                                                                       : UIColor::colorWithWhite(0.2, 1);
    });
    EXPECT_TRUE(title->isDynamic());
    EXPECT_DOUBLE_EQ(title->resolvedColorWithTraitCollection(dark)->CGColor().red, 242 / 255.0);
    EXPECT_DOUBLE_EQ(title->resolvedColorWithTraitCollection(light)->CGColor().red, 0.2);
    // CGColor() follows the thread's current collection; unspecified resolves as light.
    EXPECT_DOUBLE_EQ(title->CGColor().red, 0.2);
    // The dark collection is current only while the block runs; the next line checks that the
    // earlier one is back.
    dark->performAsCurrentTraitCollection([&] { EXPECT_DOUBLE_EQ(title->CGColor().red, 242 / 255.0); });
    EXPECT_DOUBLE_EQ(title->CGColor().red, 0.2);
    // Unlike the block form, this stays in force on the thread until it is replaced, so the
    // getters below see dark.
    UITraitCollection::setCurrentTraitCollection(dark);
    CGFloat w, a;
    EXPECT_TRUE(title->getWhite(&w, &a));
    EXPECT_DOUBLE_EQ(w, 242 / 255.0);
    // The new alpha doesn't freeze the colour. It is applied to whatever the provider answers:
    // 242/255 at 0.5 under dark, then 0.2 at 0.5 once the current collection is cleared.
    auto faded = title->colorWithAlphaComponent(0.5);
    EXPECT_TRUE(faded->isDynamic());
    EXPECT_EQ(faded->CGColor(), CGColor::white(242 / 255.0, 0.5));
    UITraitCollection::setCurrentTraitCollection(nullptr);
    EXPECT_EQ(faded->CGColor(), CGColor::white(0.2, 0.5));
    // A provider answering nil gives clear.
    auto none = UIColor::colorWithDynamicProvider([](UITraitCollection&) { return UIColor::Ptr(); });
    EXPECT_TRUE(none->CGColor().isClear());
}

TEST(UIColor, SystemColoursHaveLightAndDarkValues) {
    auto light = UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleLight);
    auto dark = UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleDark);
    struct Case { UIColor::Ptr color; CGColor light, dark; };
    Case cases[] = {
        {UIColor::systemBackgroundColor(), CGColor::rgb(1, 1, 1), CGColor::rgb(0, 0, 0)},
        {UIColor::labelColor(), CGColor::rgb(0, 0, 0), CGColor::rgb(1, 1, 1)},
        {UIColor::groupTableViewBackgroundColor(), CGColor::rgb(242 / 255.0, 242 / 255.0, 247 / 255.0), CGColor::rgb(0, 0, 0)},
        {UIColor::systemGrayColor(), CGColor::rgb(142 / 255.0, 142 / 255.0, 147 / 255.0), CGColor::rgb(142 / 255.0, 142 / 255.0, 147 / 255.0)},
        {UIColor::secondarySystemBackgroundColor(), CGColor::rgb(242 / 255.0, 242 / 255.0, 247 / 255.0), CGColor::rgb(28 / 255.0, 28 / 255.0, 30 / 255.0)},
        {UIColor::separatorColor(), CGColor::rgb(60 / 255.0, 60 / 255.0, 67 / 255.0, 0.29), CGColor::rgb(84 / 255.0, 84 / 255.0, 88 / 255.0, 0.6)},
    };
    for (const auto& k : cases) {
        // Passing the collection explicitly keeps the result independent of the thread's current
        // one.
        EXPECT_EQ(k.color->resolvedColorWithTraitCollection(light)->CGColor(), k.light) << k.color->description();
        EXPECT_EQ(k.color->resolvedColorWithTraitCollection(dark)->CGColor(), k.dark) << k.color->description();
    }
    EXPECT_EQ(UIColor::labelColor(), UIColor::labelColor());  // made once
}

TEST(UIColor, PatternColoursTileTheImage) {
    // A 2 x 2 point checker at scale 2 (4 x 4 pixels).
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(2, 2), false, 2);
    UIColor::whiteColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 2, 2));
    UIColor::blackColor()->setFill();
    // Black goes over the white fill at the top right and bottom left, so equal squares meet only
    // at corners.
    UIRectFill(CGRectMake(1, 0, 1, 1));
    UIRectFill(CGRectMake(0, 1, 1, 1));
    auto checker = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto pattern = UIColor::colorWithPatternImage(checker);
    ASSERT_TRUE(pattern);
    CGFloat r;
    // A pattern has no red, green or blue to give, so the getter reports failure.
    EXPECT_FALSE(pattern->getRed(&r, nullptr, nullptr, nullptr));
    EXPECT_EQ(pattern->CGColor().model, CGColorSpaceModelPattern);
    EXPECT_FALSE(UIColor::colorWithPatternImage(nullptr));

    UIGraphicsBeginImageContextWithOptions(CGSizeMake(6, 4), false, 2);
    // Without interpolation the tile edges stay hard; blended edge pixels could fail the per-pixel
    // comparison below.
    CGContextSetInterpolationQuality(UIGraphicsGetCurrentContext(), kCGInterpolationNone);
    pattern->setFill();
    UIRectFill(CGRectMake(0, 0, 6, 4));
    auto tiled = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // 6 x 4 points at scale 2 are 12 x 8 pixels, and a square is 2 pixels wide. Pixel (3, 0) gives
    // 1 + 0, odd, so black; (2, 2) gives 1 + 1, even, so white.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_TRUE(pixelAt(tiled, x, y).near(((x / 2) + (y / 2)) % 2 ? kBlack : kWhite)) << x << "," << y;
}

TEST(UITraitCollection, CombinesComparesAndIsPerThread) {
    // Dark comes first and light last for the same trait: the later collection wins, while traits
    // set once are merged in.
    auto both = UITraitCollection::traitCollectionWithTraitsFromCollections(
        {UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleDark),
         UITraitCollection::traitCollectionWithDisplayScale(3),
         UITraitCollection::traitCollectionWithHorizontalSizeClass(UIUserInterfaceSizeClassCompact),
         UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleLight)});
    EXPECT_EQ(both->userInterfaceStyle(), UIUserInterfaceStyleLight);
    EXPECT_EQ(both->displayScale(), 3);
    EXPECT_EQ(both->horizontalSizeClass(), UIUserInterfaceSizeClassCompact);
    EXPECT_EQ(both->verticalSizeClass(), UIUserInterfaceSizeClassUnspecified);
    // Only the traits that the argument specifies are compared, so a scale of 3 is contained even
    // though this collection holds more.
    EXPECT_TRUE(both->containsTraitsInCollection(UITraitCollection::traitCollectionWithDisplayScale(3)));
    EXPECT_FALSE(both->containsTraitsInCollection(UITraitCollection::traitCollectionWithDisplayScale(2)));
    auto dark = UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleDark);
    EXPECT_TRUE(both->hasDifferentColorAppearanceComparedToTraitCollection(dark));
    // The two still differ in scale and size class, but those don't count as colour appearance.
    EXPECT_FALSE(both->hasDifferentColorAppearanceComparedToTraitCollection(
        UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleLight)));
    EXPECT_TRUE(dark->isEqual(UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleDark)));
    // True only while nothing has left a collection set on this thread; the reset to nullptr in
    // the dynamic colour test keeps it so.
    EXPECT_EQ(UITraitCollection::currentTraitCollection()->userInterfaceStyle(), UIUserInterfaceStyleUnspecified);
}

}  // namespace
