#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewFinder.h"
#include "support/TestSupport.h"

namespace {

using ControlTest::imageOfColor;
using NimbravaTest::Pixel;

class UIButtonTest : public ControlTest::Fixture {};

struct Frames {
    CGRect image, title;
};

// A 200 x 60 button with a 20 x 20 image and a short title, laid out.
UIButton::Ptr layoutButton() {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 200, 60));
    button->setImage(imageOfColor(UIColor::redColor(), {20, 20}), UIControlStateNormal);
    button->setTitle("Play", UIControlStateNormal);
    return button;
}

Frames framesOf(const UIButton::Ptr& button) {
    button->layoutIfNeeded();
    return {button->imageView()->frame(), button->titleLabel()->frame()};
}

void expectRect(CGRect actual, CGRect expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

TEST_F(UIButtonTest, ImageAndTitleAreLaidOutByTheInsets) {
    auto probe = layoutButton();
    const CGSize t = probe->titleLabel()->sizeThatFits(CGSizeZero);
    const CGFloat tw = t.width, th = t.height;
    ASSERT_GT(tw, 20);
    ASSERT_LT(tw, 100);

    // Worked by hand for a 200 x 60 button, a 20 x 20 image and a title of tw x th. Centred, the pair
    // (20 + tw) stands in the middle, the image on the left.
    {
        SCOPED_TRACE("centred");
        auto f = framesOf(layoutButton());
        expectRect(f.image, CGRectMake((200 - 20 - tw) / 2, 20, 20, 20));
        expectRect(f.title, CGRectMake((200 - 20 - tw) / 2 + 20, (60 - th) / 2, tw, th));
    }
    {
        // Content insets shrink the rectangle both are centred in: (20, 10) to (200, 60).
        SCOPED_TRACE("content insets");
        auto b = layoutButton();
        b->setContentEdgeInsets(UIEdgeInsetsMake(10, 20, 0, 0));
        auto f = framesOf(b);
        expectRect(f.image, CGRectMake(20 + (180 - 20 - tw) / 2, 10 + 15, 20, 20));
        expectRect(f.title, CGRectMake(20 + (180 - 20 - tw) / 2 + 20, 10 + (50 - th) / 2, tw, th));
    }
    {
        // The idiom for a 6-point gap: each moves by (left - right) / 2 = 3 points apart.
        SCOPED_TRACE("spacing");
        auto b = layoutButton();
        b->setImageEdgeInsets(UIEdgeInsetsMake(0, -3, 0, 3));
        b->setTitleEdgeInsets(UIEdgeInsetsMake(0, 3, 0, -3));
        auto f = framesOf(b);
        expectRect(f.image, CGRectMake((200 - 20 - tw) / 2 - 3, 20, 20, 20));
        expectRect(f.title, CGRectMake((200 - 20 - tw) / 2 + 20 + 3, (60 - th) / 2, tw, th));
    }
    {
        // The application's "image above title" (spacing s = 6): imageX = (iw + tw) / 2 - iw / 2,
        // imageY = s / 2 + ih / 2, titleX = (iw + tw / 2) - (iw + tw) / 2, titleY = s / 2 + th / 2.
        SCOPED_TRACE("image above title");
        const CGFloat s = 6, iw = 20, ih = 20;
        const CGFloat imageX = (iw + tw) / 2 - iw / 2, imageY = s / 2 + ih / 2;
        const CGFloat titleX = (iw + tw / 2) - (iw + tw) / 2, titleY = s / 2 + th / 2;
        auto b = layoutButton();
        b->setImageEdgeInsets(UIEdgeInsetsMake(-imageY, imageX, imageY, -imageX));
        b->setTitleEdgeInsets(UIEdgeInsetsMake(titleY, -titleX, -titleY, titleX));
        auto f = framesOf(b);
        // The image moves right by imageX and up by imageY: centred on x = 100, its top 20 - 13.
        expectRect(f.image, CGRectMake(90, 7, 20, 20));
        // The title moves left by titleX and down by titleY: centred on x = 100, 6 points below the image.
        expectRect(f.title, CGRectMake(100 - tw / 2, 33, tw, th));
    }
    {
        // The other helper's style 0 (space s = 6, lw x lh the label's intrinsic size): title insets
        // (0, -iw, -ih - s/2, 0), image insets (-lh - s/2, 0, 0, -lw).
        SCOPED_TRACE("image above title, second helper");
        auto b = layoutButton();
        CGSize l = b->titleLabel()->intrinsicContentSize();
        b->setTitleEdgeInsets(UIEdgeInsetsMake(0, -20, -20 - 3, 0));
        b->setImageEdgeInsets(UIEdgeInsetsMake(-l.height - 3, 0, 0, -l.width));
        auto f = framesOf(b);
        // Image rectangle (0, -(lh + 3), 200 + lw, 63 + lh); the pair 20 + lw centred in it.
        expectRect(f.image, CGRectMake(90, -(l.height + 3) + (63 + l.height - 20) / 2, 20, 20));
        // Title rectangle (-20, 0, 220, 83): room for the title beside the image, centred.
        expectRect(f.title, CGRectMake((200 - l.width) / 2, (83 - l.height) / 2, l.width, l.height));
    }
    {
        SCOPED_TRACE("left and right alignment");
        auto b = layoutButton();
        b->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
        b->setContentEdgeInsets(UIEdgeInsetsMake(0, 8, 0, 0));
        auto f = framesOf(b);
        expectRect(f.image, CGRectMake(8, 20, 20, 20));
        expectRect(f.title, CGRectMake(28, (60 - th) / 2, tw, th));
        b->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
        b->setContentEdgeInsets(UIEdgeInsetsZero);
        b->setContentVerticalAlignment(UIControlContentVerticalAlignmentTop);
        f = framesOf(b);
        expectRect(f.image, CGRectMake(200 - tw - 20, 0, 20, 20));
        expectRect(f.title, CGRectMake(200 - tw, 0, tw, th));
    }
    {
        // A title longer than the room beside the image is cut to it.
        SCOPED_TRACE("long title");
        auto b = layoutButton();
        b->setTitle("A title far too long to fit into the two hundred points", UIControlStateNormal);
        auto f = framesOf(b);
        expectRect(f.image, CGRectMake(0, 20, 20, 20));
        EXPECT_DOUBLE_EQ(f.title.origin.x, 20);
        EXPECT_DOUBLE_EQ(f.title.size.width, 180);
    }
}

TEST_F(UIButtonTest, SizesComeFromImageTitleAndContentInsets) {
    auto b = layoutButton();
    CGSize t = b->titleLabel()->sizeThatFits(CGSizeZero);
    b->setContentEdgeInsets(UIEdgeInsetsMake(4, 8, 4, 8));
    b->setTitleEdgeInsets(UIEdgeInsetsMake(0, 10, 0, -10));  // does not count
    EXPECT_EQ(b->intrinsicContentSize(), CGSizeMake(20 + t.width + 16, std::max(20.0, t.height + 12) + 8));
    b->sizeToFit();
    EXPECT_EQ(b->frame().size, b->intrinsicContentSize());

    auto imageOnly = UIButton::buttonWithType(UIButtonTypeCustom);
    imageOnly->setImage(imageOfColor(UIColor::blueColor(), {24, 24}), UIControlStateNormal);
    EXPECT_EQ(imageOnly->sizeThatFits(CGSizeZero), CGSizeMake(24, 24));
    auto background = UIButton::buttonWithType(UIButtonTypeCustom);
    background->setBackgroundImage(imageOfColor(UIColor::blueColor(), {80, 40}), UIControlStateNormal);
    EXPECT_EQ(background->sizeThatFits(CGSizeZero), CGSizeMake(80, 40));
    EXPECT_EQ(UIButton::buttonWithType(UIButtonTypeCustom)->sizeThatFits(CGSizeZero), CGSizeMake(30, 34));
    EXPECT_EQ(UIButton::buttonWithType(UIButtonTypeContactAdd)->sizeThatFits(CGSizeZero), CGSizeMake(22, 22));
}

TEST_F(UIButtonTest, StatesFallBackToTheNormalState) {
    auto b = UIButton::buttonWithType(UIButtonTypeCustom);
    auto normalImage = imageOfColor(UIColor::redColor(), {10, 10});
    auto selectedImage = imageOfColor(UIColor::greenColor(), {10, 10});
    b->setTitle("Play", UIControlStateNormal);
    b->setTitle("Pause", UIControlStateSelected);
    b->setTitle("", UIControlStateDisabled);  // an empty title is a title
    b->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    b->setTitleColor(UIColor::redColor(), UIControlStateHighlighted);
    b->setImage(normalImage, UIControlStateNormal);
    b->setImage(selectedImage, UIControlStateSelected);

    struct Case {
        UIControlState state;
        std::string title;
        UIColor::Ptr color;
        UIImage::Ptr image;
    } cases[] = {
        {UIControlStateNormal, "Play", UIColor::blackColor(), normalImage},
        {UIControlStateHighlighted, "Play", UIColor::redColor(), normalImage},
        {UIControlStateSelected, "Pause", UIColor::blackColor(), selectedImage},
        // A combined state falls back to normal, not to selected.
        {UIControlStateSelected | UIControlStateHighlighted, "Play", UIColor::blackColor(), normalImage},
        {UIControlStateDisabled, "", UIColor::blackColor(), normalImage},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(b->titleForState(c.state), c.title);
        EXPECT_TRUE(b->titleColorForState(c.state)->isEqual(c.color));
        EXPECT_EQ(b->imageForState(c.state), c.image);
    }

    // The current values follow the control's state, and so do the subviews.
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "Pause");
    EXPECT_EQ(b->titleLabel()->text(), "Pause");
    EXPECT_EQ(b->currentImage(), selectedImage);
    EXPECT_EQ(b->imageView()->image(), selectedImage);
    b->setSelected(false);
    b->setHighlighted(true);
    EXPECT_TRUE(b->titleLabel()->textColor()->isEqual(UIColor::redColor()));
    b->setHighlighted(false);

    // Attributed titles win over plain ones.
    b->setAttributedTitle(NSAttributedString("Styled", {{NSForegroundColorAttributeName, UIColor::blueColor()}}),
                          UIControlStateNormal);
    EXPECT_EQ(b->titleLabel()->text(), "Styled");
    EXPECT_EQ(b->textForFinding(), "Styled");
    b->setAttributedTitle(std::nullopt, UIControlStateNormal);
    EXPECT_EQ(b->titleLabel()->text(), "Play");

    // Defaults: custom titles are white; system titles take the tint, grey while disabled.
    auto custom = UIButton::buttonWithType(UIButtonTypeCustom);
    EXPECT_TRUE(custom->currentTitleColor()->isEqual(UIColor::whiteColor()));
    auto system = UIButton::buttonWithType(UIButtonTypeSystem);
    system->setTintColor(UIColor::orangeColor());
    EXPECT_TRUE(system->currentTitleColor()->isEqual(UIColor::orangeColor()));
    system->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    system->setEnabled(false);
    EXPECT_FALSE(system->currentTitleColor()->isEqual(UIColor::blackColor()));
}

TEST_F(UIButtonTest, FinderFindsButtonsByTitle) {
    auto b = UIButton::buttonWithType(UIButtonTypeSystem);
    b->setTitle("Save", UIControlStateNormal);
    b->setFrame(CGRectMake(20, 100, 100, 44));
    window->addSubview(b);
    EXPECT_EQ(UIViewFinder::viewWithText(window, "Save"), b);
    int taps = 0;
    b->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
    input->tap(UIViewFinder::viewWithText(window, "Save"));
    EXPECT_EQ(taps, 1);
}

TEST_F(UIButtonTest, StatesDrawTheirLooks) {
    // Row 1: custom buttons over a red background image (green when selected); row 2: system buttons.
    const UIControlState states[] = {UIControlStateNormal, UIControlStateHighlighted, UIControlStateSelected,
                                     UIControlStateDisabled};
    const char* names[] = {"Normal", "Highlighted", "Selected", "Disabled"};
    std::vector<UIButton::Ptr> custom, system;
    for (int i = 0; i < 4; ++i) {
        auto c = UIButton::buttonWithType(UIButtonTypeCustom);
        c->setFrame(CGRectMake(10 + i * 90, 40, 80, 44));
        c->setBackgroundImage(imageOfColor(UIColor::redColor(), {8, 8}), UIControlStateNormal);
        c->setBackgroundImage(imageOfColor(UIColor::colorWithRed(0, 0.6, 0, 1), {8, 8}), UIControlStateSelected);
        c->setTitle(names[i], UIControlStateNormal);
        c->titleLabel()->setFont(UIFont::systemFontOfSize(13));
        window->addSubview(c);
        custom.push_back(c);
        auto s = UIButton::buttonWithType(UIButtonTypeSystem);
        s->setFrame(CGRectMake(10 + i * 90, 100, 80, 44));
        s->setTitle(names[i], UIControlStateNormal);
        s->setImage(imageOfColor(UIColor::blackColor(), {12, 12}), UIControlStateNormal);
        window->addSubview(s);
        system.push_back(s);
    }
    auto apply = [](const UIButton::Ptr& b, UIControlState state) {
        b->setHighlighted(state & UIControlStateHighlighted);
        b->setSelected(state & UIControlStateSelected);
        b->setEnabled(!(state & UIControlStateDisabled));
    };
    for (int i = 0; i < 4; ++i) {
        apply(custom[size_t(i)], states[i]);
        apply(system[size_t(i)], states[i]);
    }
    auto glyph = UIButton::buttonWithType(UIButtonTypeContactAdd);
    glyph->setFrame(CGRectMake(10, 160, 22, 22));
    window->addSubview(glyph);
    auto info = UIButton::buttonWithType(UIButtonTypeInfoDark);
    info->setFrame(CGRectMake(40, 160, 22, 22));
    window->addSubview(info);
    auto close = UIButton::buttonWithType(UIButtonTypeClose);
    close->setFrame(CGRectMake(70, 156, 30, 30));
    window->addSubview(close);

    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("controls-buttons-states.png")));
    auto bitmap = window->snapshotBitmap();
    // Corners of the custom buttons (clear of the titles): red, darkened red, green, paler red.
    EXPECT_TRUE(pixel(bitmap, 12, 42).near({255, 255, 0, 0}));
    Pixel darkened = pixel(bitmap, 102, 42);
    EXPECT_NEAR(darkened.r, 178, 4);
    EXPECT_EQ(darkened.g, 0);
    EXPECT_TRUE(pixel(bitmap, 192, 42).near({255, 0, 153, 0}));
    Pixel paler = pixel(bitmap, 282, 42);
    EXPECT_EQ(paler.r, 255);
    EXPECT_NEAR(paler.g, 102, 4);
    // System buttons' images are tinted: blue normally, faded blue while highlighted, grey disabled.
    auto imageCentre = [&](const UIButton::Ptr& b) {
        CGRect f = b->imageView()->frame();
        CGRect bf = b->frame();
        return pixel(bitmap, bf.origin.x + CGRectGetMidX(f), bf.origin.y + CGRectGetMidY(f));
    };
    EXPECT_TRUE(imageCentre(system[0]).near({255, 0, 122, 255}));
    Pixel faded = imageCentre(system[1]);
    EXPECT_GT(faded.r, 180);  // 20 % blue over white
    EXPECT_LT(faded.r, 230);
    Pixel grey = imageCentre(system[3]);
    EXPECT_NEAR(grey.r, grey.b, 12);
    EXPECT_LT(grey.r, 200);
}

TEST_F(UIButtonTest, ShowsTouchWhileHighlighted) {
    auto b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setFrame(CGRectMake(100, 100, 60, 60));
    b->setShowsTouchWhenHighlighted(true);
    window->addSubview(b);
    size_t before = b->subviews().size();
    input->touchDown({130, 130});
    EXPECT_EQ(b->subviews().size(), before + 1);
    input->touchUp();
    EXPECT_EQ(b->subviews().size(), before);
}

}  // namespace
