#pragma once
// Texts a person cannot read whole on the window's visible views: a label (a button's title included) or a text
// field not being edited whose text is cut ("…", clipped or left over lines, after any shrinking it allows), a label
// that leaves the screen or a clipping superview, two texts run together (touching or overlapping), and a picture
// drawn over a text. Texts under a view that hides them (a dialog's dimming) and outside clipping ancestors are
// not shown, so not checked.
// Reached as "support/TextFit.h"; for tests linking UIKit.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuartzCore/CALayer.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIViewFinder.h"
#include "UIKit/UIWindow.h"

namespace NimbravaTest {

struct TextFault {
    std::string text;
    std::string fault;
    CGRect frame;  // the text's rectangle in the window
};

// The narrow, the common and the wide phone, for tests over widths; named by their widths.
inline auto phoneSizes() { return testing::Values(CGSizeMake(320, 568), CGSizeMake(375, 667), CGSizeMake(414, 896)); }
inline std::string phoneSizeName(const testing::TestParamInfo<CGSize>& info) { return std::to_string(int(info.param.width)); }

inline std::string describe(const std::vector<TextFault>& faults) {
    std::string out;
    for (const auto& f : faults) {
        char where[96];
        std::snprintf(where, sizeof where, " at (%.1f, %.1f, %.1f x %.1f)", f.frame.origin.x, f.frame.origin.y,
                      f.frame.size.width, f.frame.size.height);
        out += "  \"" + f.text + "\": " + f.fault + where + "\n";
    }
    return out;
}

namespace textfit {

// Where the label draws its text: the used size, aligned and centred vertically as drawTextInRect does.
inline CGRect drawnTextRect(const UILabel& label) {
    CGRect bounds = label.bounds();
    CGSize used = label.layoutForRect(bounds).usedSize();
    CGFloat x = 0;
    if (label.textAlignment() == NSTextAlignmentCenter) x = (bounds.size.width - used.width) / 2;
    else if (label.textAlignment() == NSTextAlignmentRight) x = bounds.size.width - used.width;
    return CGRectMake(bounds.origin.x + x, bounds.origin.y + (bounds.size.height - used.height) / 2, used.width,
                      used.height);
}

inline bool insideScrollingContent(const UIView& view) {
    for (auto up = view.superview(); up; up = up->superview())
        if (dynamic_cast<UIScrollView*>(up.get())) return true;
    return false;
}

// The part of the view's rectangle that its clipping ancestors and the window let show, in window points.
inline CGRect shownPart(const UIView::Ptr& view, CGRect rect, const UIWindow::Ptr& window) {
    CGRect shown = view->convertRectToView(rect, window);
    for (auto up = view->superview(); up && !CGRectIsNull(shown); up = up->superview())
        if (up->clipsToBounds() || up == window)
            shown = CGRectIntersection(shown, up->convertRectToView(up->bounds(), window));
    return shown;
}

// The window's subview the view lies in: texts of different layers (a page, a dialog over it) never meet.
inline UIView* layerOf(const UIView::Ptr& view, const UIWindow::Ptr& window) {
    UIView* layer = view.get();
    for (auto up = view->superview(); up && up != window; up = up->superview()) layer = up.get();
    return layer;
}

inline bool isAncestor(const UIView::Ptr& maybe, const UIView::Ptr& view) {
    for (auto up = view->superview(); up; up = up->superview())
        if (up == maybe) return true;
    return false;
}

}  // namespace textfit

inline std::vector<TextFault> textFaults(const UIWindow::Ptr& window) {
    using namespace textfit;
    window->layoutIfNeeded();
    constexpr CGFloat slack = 0.5;
    const CGRect screen = window->bounds();
    std::vector<TextFault> faults;
    struct Shown {
        std::shared_ptr<UILabel> label;
        CGRect text;
        size_t order;
    };
    std::vector<Shown> texts;
    std::vector<std::pair<UIView::Ptr, size_t>> pictures;
    const auto all = UIViewFinder::views(window, true, [](const UIView&) { return true; });
    // Views that hide what lies under them (a dialog's dimming, a page over a page).
    std::vector<std::pair<UIView::Ptr, size_t>> covers;
    for (size_t i = 0; i < all.size(); ++i) {
        CGFloat r, g, b, alpha = 0;
        if (auto colour = all[i]->backgroundColor(); colour && colour->getRed(&r, &g, &b, &alpha) && alpha >= 0.3)
            covers.emplace_back(all[i], i + 1);
    }
    const auto covered = [&](const UIView::Ptr& view, size_t at, CGRect rect) {
        for (const auto& [cover, drawn] : covers)
            if (drawn > at && !isAncestor(cover, view) && UIViewFinder::isVisible(cover) &&
                CGRectContainsRect(cover->convertRectToView(cover->bounds(), window), rect))
                return true;
        return false;
    };
    size_t order = 0;
    for (const auto& view : all) {
        ++order;
        if (!UIViewFinder::isVisible(view)) continue;
        if (auto picture = std::dynamic_pointer_cast<UIImageView>(view); picture && picture->image()) {
            pictures.emplace_back(view, order);
            continue;
        }
        if (auto field = std::dynamic_pointer_cast<UITextField>(view);
            field && !field->text().empty() && !field->isEditing() && !field->isSecureTextEntry()) {
            // A field shows one line from its start; shrinking goes down to its minimum font size.
            const auto font = field->font() ? field->font() : UIFont::systemFontOfSize(17);
            const CGFloat natural = NSStringDrawing::sizeWithAttributes(field->text(), {{NSFontAttributeName, font}}).width;
            const CGFloat size = font->pointSize();
            const CGFloat scale = field->adjustsFontSizeToFitWidth() && field->minimumFontSize() > 0
                                      ? std::min<CGFloat>(1, field->minimumFontSize() / size)
                                      : 1;
            const CGRect room = field->textRectForBounds(field->bounds());
            if (natural * scale > room.size.width + slack && !covered(field, order, field->convertRectToView(room, window)))
                faults.push_back({field->text(), "cut", field->convertRectToView(room, window)});
            continue;
        }
        auto label = std::dynamic_pointer_cast<UILabel>(view);
        if (!label || label->text().empty()) continue;
        const CGRect shown = shownPart(label, drawnTextRect(*label), window);
        if (CGRectIsNull(shown) || shown.size.width < 1 || shown.size.height < 1) continue;
        const CGRect text = label->convertRectToView(drawnTextRect(*label), window);
        if (covered(label, order, text)) continue;
        const CGRect frame = label->convertRectToView(label->bounds(), window);
        auto add = [&](const std::string& fault) { faults.push_back({label->text(), fault, text}); };
        if (label->layoutForRect(label->bounds()).isTruncated()) add("cut");
        if (!insideScrollingContent(*label) && !CGRectContainsRect(CGRectInset(screen, -slack, -slack), frame))
            add("leaves the screen");
        if (auto up = label->superview(); up && (up->clipsToBounds() || up->layer()->mask()) &&
                                          !CGRectContainsRect(CGRectInset(up->bounds(), -slack, -slack), label->frame()))
            add("leaves its clipping superview");
        texts.push_back({label, text, order});
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const CGRect a = texts[i].text, b = texts[j].text;
            const CGFloat overlapY = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b)) - std::max(a.origin.y, b.origin.y);
            if (overlapY < std::min(a.size.height, b.size.height) / 2) continue;
            const CGFloat gap = std::max(a.origin.x, b.origin.x) - std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
            if (gap < 2 && layerOf(texts[i].label, window) == layerOf(texts[j].label, window)) faults.push_back({texts[i].label->text() + "\" + \"" + texts[j].label->text(), "run together",
                                           CGRectUnion(a, b)});
        }
    for (const auto& shown : texts)
        for (const auto& [picture, drawn] : pictures) {
            if (drawn < shown.order || isAncestor(picture, shown.label) ||
                layerOf(picture, window) != layerOf(shown.label, window))
                continue;
            // A button's own background and image sit under its title.
            if (auto control = picture->superview(); control && dynamic_cast<UIButton*>(control.get()) &&
                                                     isAncestor(control, shown.label))
                continue;
            const CGRect over = CGRectIntersection(shownPart(picture, picture->bounds(), window), shown.text);
            if (!CGRectIsNull(over) && over.size.width > 2 && over.size.height > 2)
                faults.push_back({shown.label->text(), "under a picture in " + (picture->superview() ? picture->superview()->description() : ""), shown.text});
        }
    return faults;
}

// Placeholders of the visible empty fields that their room cuts (a field draws its placeholder on one line).
inline std::vector<TextFault> placeholderFaults(const UIWindow::Ptr& window) {
    window->layoutIfNeeded();
    std::vector<TextFault> faults;
    for (const auto& view : UIViewFinder::views(window, true, [](const UIView&) { return true; })) {
        auto field = std::dynamic_pointer_cast<UITextField>(view);
        if (!field || !UIViewFinder::isVisible(view) || !field->text().empty() || field->placeholder().empty()) continue;
        const CGFloat natural = NSStringDrawing::size(field->attributedPlaceholder()).width;
        const CGRect room = field->placeholderRectForBounds(field->bounds());
        if (natural > room.size.width + 0.5)
            faults.push_back({field->placeholder(), "placeholder cut", field->convertRectToView(room, window)});
    }
    return faults;
}

// Fails the test with each text of the window a person cannot read whole (and each cut placeholder if asked),
// naming what is shown and the screen's width.
inline void expectTextsWhole(const UIWindow::Ptr& window, const std::string& what, bool placeholders = false) {
    auto faults = textFaults(window);
    if (placeholders)
        for (auto& fault : placeholderFaults(window)) faults.push_back(fault);
    EXPECT_TRUE(faults.empty()) << what << " at " << window->bounds().size.width << " points:\n" << describe(faults);
}

}  // namespace NimbravaTest
