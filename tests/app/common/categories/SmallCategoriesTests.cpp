/*
 * Checks small helpers for colours, compression, dictionary reads and stored pictures. Colours are
 * compared through their components, since theme colours change with the interface style.
 * Compression is checked by going there and back, and pictures by saving a drawn image under a
 * temporary home and measuring the file. Interface style and system version are process-wide
 * settings, so the colour test puts them back as it goes.
 */
#include <gtest/gtest.h>

#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITraitCollection.h"
#include "common/categories/NSData+Compression.h"
#include "common/categories/NSDictionary+GetValue.h"
#include "common/tools/QZCImageHelper.h"
#include "common/categories/UIColor+HBCategory.h"
#include "common/categories/UIImage+ImageSize.h"
#include "support/TestSupport.h"

namespace {

struct ColorComponents {
    CGFloat r, g, b, a;
};

ColorComponents components(const std::shared_ptr<UIColor>& color) {
    // Zeroed first, so the components are defined even if getRed writes nothing.
    ColorComponents c{};
    color->getRed(&c.r, &c.g, &c.b, &c.a);
    return c;
}

std::shared_ptr<UIImage> redImage(CGSize size) {
    // Scale 1 makes a point equal a pixel, so the picture has exactly the requested size. The
    // image must be taken before the context is ended.
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST(HBCategory, HexColoursAndThemeColoursByInterfaceStyle) {
    // The bytes are red, green and blue from the top: 0x46 is 70, 0xB2 is 178 and 0xFF is 255.
    // Without a second argument the alpha is 1.
    ColorComponents brand = components(HBCategory::colorWithHex(0x46B2FF));
    EXPECT_DOUBLE_EQ(brand.r * 255, 70);
    EXPECT_DOUBLE_EQ(brand.g * 255, 178);
    EXPECT_DOUBLE_EQ(brand.b * 255, 255);
    EXPECT_DOUBLE_EQ(brand.a, 1);
    EXPECT_DOUBLE_EQ(components(HBCategory::colorWithHex(0x000000, 0.25)).a, 0.25);

    auto title = HBCategory::themeTitleColor();
    EXPECT_NEAR(components(title).r, 0.2, 1e-9);
    // The title colour is not fetched again: the same object must give other components once the
    // current style is dark.
    UITraitCollection::setCurrentTraitCollection(UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyleDark));
    EXPECT_TRUE(HBCategory::isStyleDark());
    EXPECT_NEAR(components(title).r, 0xF2 / 255.0, 1e-9);
    UITraitCollection::setCurrentTraitCollection(nullptr);

    // Dark style came with iOS 13, so under 12.4 the style is never dark and the card colour is
    // fixed white, whose components add up to 3.
    NSProcessInfo::processInfo()->setSystemVersion("12.4");
    EXPECT_FALSE(HBCategory::isStyleDark());
    ColorComponents card = components(HBCategory::tab_cardDynamicBackgroundColor());
    EXPECT_EQ(card.r + card.g + card.b, 3);  // plain white
    NSProcessInfo::processInfo()->setSystemVersion("16.0");
    EXPECT_TRUE(HBCategory::gradientFromColor(UIColor::whiteColor(), UIColor::blackColor(), 44));
    EXPECT_FALSE(HBCategory::gradientFromColor(UIColor::whiteColor(), UIColor::blackColor(), 0));
}

TEST(Compression, RoundTripsAndRefusesWhatIsNotCompressed) {
    // The long run compresses well, and the different ending would show up a result that was cut
    // short.
    NSData text = NSData::dataWithString(std::string(5000, 'a') + "tail");
    auto gzip = Compression::hb_gzipDeflate(text);
    ASSERT_TRUE(gzip);
    EXPECT_TRUE(gzip->isGzippedData());
    EXPECT_EQ(Compression::hb_gzipInflate(*gzip)->string(), text.string());
    auto zlib = Compression::hb_zlibDeflate(text);
    EXPECT_EQ(Compression::hb_zlibInflate(*zlib)->string(), text.string());
    EXPECT_EQ(Compression::hb_gzipInflate(*zlib)->string(), text.string());  // the header is detected
    // Data without a compression header gives no result, which differs from the empty input below:
    // that inflates to empty data.
    EXPECT_FALSE(Compression::hb_gzipInflate(text));
    // The tolerance runs one way: hb_gzipInflate accepts zlib data, but hb_zlibInflate refuses
    // gzip.
    EXPECT_FALSE(Compression::hb_zlibInflate(*gzip));
    EXPECT_TRUE(Compression::hb_gzipInflate(NSData())->isEmpty());
}

TEST(GetValue, LenientReads) {
    NSDictionary dictionary{{"n", PlistValue(5)}, {"t", PlistValue("7x")}, {"list", PlistValue(NSArray{PlistValue(1)})}};
    EXPECT_EQ(GetValue::getStringForKey(dictionary, "n"), "5");
    EXPECT_EQ(GetValue::getStringForKey(dictionary, "missing"), "");
    // Reading an integer from text takes the leading digits, so "7x" gives 7; a list has no number
    // and gives 0.
    EXPECT_EQ(GetValue::getIntegerForKey(dictionary, "t"), 7);
    EXPECT_EQ(GetValue::getIntegerForKey(dictionary, "list"), 0);
    EXPECT_EQ(GetValue::getCurrencyForKey(dictionary, "list").intValue(), 0);
    EXPECT_EQ(GetValue::getCurrencyForKey(dictionary, "t").stringValue(), "7x");
}

TEST(QZCImageHelper, PicturesStayInsideTheirFolder) {
    NimbravaTest::ScopedTemporaryHome home;
    auto helper = QZCImageHelper::shareQzcImageHelper();
    NSData png = *UIImagePNGRepresentation(redImage(CGSizeMake(40, 20)));
    // The 40 by 20 picture is saved as 10 by 5, and the size read back from the file below proves
    // the scaling.
    ASSERT_TRUE(helper->saveImageDate(png, "scene1.png", 10, 5));
    auto path = helper->getImagePahtFromFold("scene1.png");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, home.path() + "/Documents/imageFold/scene1.png");
    CGSize size = ImageSize::getImageSizeWithURL(*path);
    EXPECT_EQ(size.width, 10);
    EXPECT_EQ(size.height, 5);
    EXPECT_TRUE(helper->getSaveDefaultImage("scene1.png"));
    // A name must be a plain file name: a parent step, a subfolder, ".." alone and an empty name
    // are refused for writing and for lookup alike.
    for (const char* bad : {"../escape.png", "a/b.png", "..", ""}) {
        EXPECT_FALSE(helper->writeImageToLocal(png, bad)) << bad;
        EXPECT_FALSE(helper->getImagePahtFromFold(bad)) << bad;
    }
    EXPECT_TRUE(helper->deleteLocalImageFromFold("scene1.png"));
    EXPECT_FALSE(helper->getImagePahtFromFold("scene1.png"));
    // scene1.png is already gone, so another file is needed for deleteAllScenePicture to remove.
    helper->writeImageToLocal(png, "x.png");
    helper->deleteAllScenePicture();
    EXPECT_FALSE(helper->getImagePahtFromFold("x.png"));
    // A file that does not exist measures zero instead of failing.
    EXPECT_EQ(ImageSize::getImageSizeWithURL(home.path() + "/nothing.png").width, 0);
}

}  // namespace
