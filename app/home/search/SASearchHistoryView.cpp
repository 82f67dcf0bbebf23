/*
 * Draws the search history as a heading, a delete button and rows of tappable text chips, and
 * passes taps to the delegate. Setting the sources rebuilds all chips, and each carries its place
 * in the list as a tag offset, by which it is later found and ordered. A tap changes nothing here:
 * the delegate gets flag 1 with the chip's text, or flag 0 with an empty text for the delete
 * button. The frame initializer has to run before the sources are set, since the rows start below
 * the heading it creates.
 */
#include "home/search/SASearchHistoryView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "home/scene/SASceneReply.h"

namespace {

UIColor::Ptr searchHistoryHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }
CGFloat searchHistoryScreenWidth() { return UIScreen::mainScreen()->bounds().size.width; }
// A design length on the 375-point canvas.
CGFloat searchHistoryScaled(CGFloat value) { return value * searchHistoryScreenWidth() / 375; }
// Used both to measure a text and to draw it; with two different fonts the chip widths would no
// longer fit their titles.
UIFont::Ptr chipFont() { return UIFont::systemFontOfSize(14 * SASceneReply::fontScale()); }

}  // namespace

void SASearchHistoryView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    _tipsLab = NSNew<UILabel>();
    _tipsLab->setText(NSLocalizedString("device_history", ""));
    _tipsLab->setTextColor(searchHistoryHexColor("#333333"));
    _tipsLab->setFont(UIFont::systemFontOfSize(14 * SASceneReply::fontScale()));
    _tipsLab->setFrame(CGRectMake(searchHistoryScaled(15), 0, searchHistoryScaled(100), searchHistoryScaled(22)));
    addSubview(_tipsLab);
    _deleteBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _deleteBtn->setImage(UIImage::imageNamed("search_delete"), UIControlStateNormal);
    // Placed from the screen width, not the view's frame: at 375 points it spans x 342 to 360.
    _deleteBtn->setFrame(CGRectMake(searchHistoryScreenWidth() - (searchHistoryScaled(18) + 15), searchHistoryScaled(2),
                                    searchHistoryScaled(18), searchHistoryScaled(18)));
    // The view owns the button, so a strong capture in its action would keep both alive forever.
    auto weak = NSWeak<SASearchHistoryView>(this);
    _deleteBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto view = weak.lock()) view->deleteClick();
    }, UIControlEventTouchUpInside, "deleteClick");
    addSubview(_deleteBtn);
}

CGFloat SASearchHistoryView::calculateWidth(const std::string& title) {
    CGSize size = NSStringDrawing::sizeWithAttributes(title, {{NSFontAttributeName, chipFont()}});
    const CGFloat width = std::ceil(size.width);
    const CGFloat widest = searchHistoryScreenWidth() - 30;
    // The 34 is the chip's two side insets of 17. At 375 points the cap is 345: a text 50.2 wide
    // gives 51 + 34 = 85, one 320 wide is cut to 345 and its title truncated.
    return width + 34 > widest ? widest : width + 34;
}

std::vector<UIButton::Ptr> SASearchHistoryView::chips() const {
    std::vector<UIButton::Ptr> out;
    for (const auto& view : subviews())
        if (view->tag() >= kChipTag)
            if (auto chip = std::dynamic_pointer_cast<UIButton>(view)) out.push_back(chip);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->tag() < b->tag(); });
    return out;
}

void SASearchHistoryView::setSources(const std::vector<std::string>& sources) {
    _sources = sources;
    // Walks a copy, because removing a view changes the list of subviews.
    for (const auto& view : std::vector<UIView::Ptr>(subviews()))
        if (view->tag() >= kChipTag) view->removeFromSuperview();
    const CGFloat height = searchHistoryScaled(40), gap = searchHistoryScaled(8),
                  limit = searchHistoryScreenWidth() - 15;
    CGFloat x = searchHistoryScaled(15);
    CGFloat y = CGRectGetMaxY(_tipsLab->frame()) + 10;
    auto weak = NSWeak<SASearchHistoryView>(this);
    for (size_t i = 0; i < _sources.size(); ++i) {
        const CGFloat width = calculateWidth(_sources[i]);
        // At 375 points the limit is 360: after a chip 200 wide x is 223, so one of 150 would end
        // at 373 and wraps. The second test keeps an overlong chip at a row's start from leaving
        // an empty row above it.
        if (x + width > limit && x > searchHistoryScaled(15)) {
            y += height + 10;
            x = searchHistoryScaled(15);
        }
        auto chip = UIButton::buttonWithType(UIButtonTypeCustom);
        chip->setFrame(CGRectMake(x, y, width, height));
        chip->setBackgroundColor(searchHistoryHexColor("#F1F2F5"));
        chip->layer()->setCornerRadius(searchHistoryScaled(20));
        chip->setClipsToBounds(true);
        chip->setTitle(_sources[i], UIControlStateNormal);
        chip->setTitleColor(searchHistoryHexColor("#4A4B5B"), UIControlStateNormal);
        chip->titleLabel()->setFont(chipFont());
        chip->titleLabel()->setLineBreakMode(NSLineBreakByTruncatingTail);
        chip->setContentEdgeInsets(UIEdgeInsetsMake(0, 17, 0, 17));
        chip->setTag(kChipTag + NSInteger(i));
        chip->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto view = weak.lock()) view->searchClick(std::static_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "searchClick:");
        addSubview(chip);
        x += width + gap;
    }
}

void SASearchHistoryView::searchClick(const UIButton::Ptr& chip) {
    if (!chip) return;
    // The title holds the full text even where the label shows it truncated.
    if (auto target = delegate()) target->searchHistoryViewClick(1, chip->titleForState(UIControlStateNormal));
}

void SASearchHistoryView::deleteClick() {
    if (auto target = delegate()) target->searchHistoryViewClick(0, "");
}
