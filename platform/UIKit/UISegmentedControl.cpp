/*
 * Lays out, draws and tracks touches on a row of segments held in one vector, with the selection
 * and the pressed segment kept as plain indexes into it. Drawing and hit testing both take their
 * rectangles from rectForSegmentAtIndex, which adds up segmentWidths afresh on each call, so no
 * cached layout can go stale. Inserting and removing must keep _selected on the same segment, and
 * edits to titles, images and widths also invalidate the intrinsic size. During a touch, begin and
 * continue move _highlightedSegment, and end turns the segment under the finger into the selection
 * and reports it.
 */
#include "UIKit/UISegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITouch.h"

namespace {
constexpr CGFloat kPadding = 12;  // content to segment edge, in the natural size
// Radius of the track. The pieces inside it use kCorner - kSelectionInset, 8 - 2 = 6, so their
// corners run parallel to the track's.
constexpr CGFloat kCorner = 8;
constexpr CGFloat kSelectionInset = 2;

// Translucent, so filling a pressed segment with it over the track darkens that part without a
// second colour.
UIColor::Ptr trackColor() {
    static const auto color = UIColor::colorWithRed(0.463, 0.463, 0.502, 0.12);
    return color;
}
}  // namespace

void UISegmentedControl::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(frame);
    setOpaque(false);
    // Segment widths depend on the bounds, so a resize has to draw again rather than stretch the
    // old picture.
    setContentMode(UIViewContentModeRedraw);
}

void UISegmentedControl::initWithItems(const std::vector<Item>& items) {
    initWithFrame(CGRectZero);
    for (auto& item : items) {
        Segment segment;
        if (auto* title = std::get_if<std::string>(&item)) segment.title = *title;
        else segment.image = std::get<UIImage::Ptr>(item);
        _segments.push_back(std::move(segment));
    }
    // Measured only once all segments are in; an empty list gives 0 by 32.
    CGSize size = sizeThatFits(CGSizeZero);
    setBounds(CGRectMake(0, 0, size.width, size.height));
    // With the centre at half the size, the frame's origin lands at zero.
    setCenter({size.width / 2, size.height / 2});
}

UISegmentedControl::Ptr UISegmentedControl::segmentedControlWithItems(const std::vector<Item>& items) {
    auto control = NSAlloc<UISegmentedControl>();
    control->initWithItems(items);
    return control;
}

UISegmentedControl::~UISegmentedControl() = default;

// Segments.

void UISegmentedControl::insert(Segment segment, NSUInteger index) {
    // The clamp is what makes an index past the end append.
    index = std::min<NSUInteger>(index, _segments.size());
    _segments.insert(_segments.begin() + long(index), std::move(segment));
    // A selection at or after the insertion point moves along with its segment: with 1 selected,
    // inserting at 1 makes it 2. No selection is -1, below every index, and so stays as it is.
    if (_selected >= NSInteger(index)) ++_selected;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void UISegmentedControl::insertSegmentWithTitle(const std::string& title, NSUInteger index, bool) {
    Segment segment;
    segment.title = title;
    insert(std::move(segment), index);
}

void UISegmentedControl::insertSegmentWithImage(UIImage::Ptr image, NSUInteger index, bool) {
    Segment segment;
    segment.image = std::move(image);
    insert(std::move(segment), index);
}

void UISegmentedControl::removeSegmentAtIndex(NSUInteger index, bool) {
    if (index >= _segments.size()) return;
    _segments.erase(_segments.begin() + long(index));
    // Removing the selected segment leaves none selected rather than passing the selection to a
    // neighbour; a later selection shifts down to stay on its segment. No ValueChanged is sent.
    if (_selected == NSInteger(index)) _selected = UISegmentedControlNoSegment;
    else if (_selected > NSInteger(index)) --_selected;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void UISegmentedControl::removeAllSegments() {
    _segments.clear();
    _selected = UISegmentedControlNoSegment;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void UISegmentedControl::setTitle(const std::string& title, NSUInteger segment) {
    if (segment >= _segments.size()) return;
    _segments[segment].title = title;
    // A segment holds a title or an image, not both. Measuring and drawing look at the image
    // first, so one left here would hide the new title.
    _segments[segment].image = nullptr;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

std::string UISegmentedControl::titleForSegmentAtIndex(NSUInteger segment) const {
    return segment < _segments.size() ? _segments[segment].title : std::string();
}

void UISegmentedControl::setImage(UIImage::Ptr image, NSUInteger segment) {
    if (segment >= _segments.size()) return;
    _segments[segment].image = std::move(image);
    _segments[segment].title.clear();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

UIImage::Ptr UISegmentedControl::imageForSegmentAtIndex(NSUInteger segment) const {
    return segment < _segments.size() ? _segments[segment].image : nullptr;
}

void UISegmentedControl::setWidth(CGFloat width, NSUInteger segment) {
    if (segment >= _segments.size()) return;
    // A negative width becomes 0, which means an automatic share.
    _segments[segment].width = std::max<CGFloat>(0, width);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

CGFloat UISegmentedControl::widthForSegmentAtIndex(NSUInteger segment) const {
    return segment < _segments.size() ? _segments[segment].width : 0;
}

void UISegmentedControl::setEnabled(bool enabled, NSUInteger segment) {
    if (segment >= _segments.size()) return;
    _segments[segment].enabled = enabled;
    setNeedsDisplay();
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(NSUInteger segment) const {
    return segment < _segments.size() && _segments[segment].enabled;
}

void UISegmentedControl::setSelectedSegmentIndex(NSInteger index) {
    // Any index outside the row, not just -1, clears the selection.
    if (index < 0 || index >= NSInteger(_segments.size())) index = UISegmentedControlNoSegment;
    _selected = index;
    setNeedsDisplay();
}

void UISegmentedControl::setMomentary(bool momentary) {
    _momentary = momentary;
    setNeedsDisplay();
}

void UISegmentedControl::setApportionsSegmentWidthsByContent(bool apportions) {
    _apportions = apportions;
    setNeedsDisplay();
}

void UISegmentedControl::setSelectedSegmentTintColor(UIColor::Ptr color) {
    _selectedSegmentTintColor = std::move(color);
    setNeedsDisplay();
}

void UISegmentedControl::setTitleTextAttributes(const NSAttributes& attributes, UIControlState state) {
    // Replaces the whole set stored for this exact state. Even an empty set counts as the state's
    // own, which for the disabled state turns off the dimming in attributesFor.
    _titleAttributes[state] = attributes;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

// Builds the attributes in layers, later ones winning key by key: defaults, then the normal
// state's set, then the state's own. A font set for normal therefore also replaces the semibold
// default of the selected state, unless the selected state sets its own.
NSAttributes UISegmentedControl::titleTextAttributesForState(UIControlState state) const {
    NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(13, state & UIControlStateSelected
                                                                                    ? UIFontWeightSemibold
                                                                                    : UIFontWeightRegular)},
                            {NSForegroundColorAttributeName, UIColor::labelColor()}};
    if (auto normal = _titleAttributes.find(UIControlStateNormal); normal != _titleAttributes.end())
        for (auto& [key, value] : normal->second) attributes[key] = value;
    if (state != UIControlStateNormal)
        if (auto own = _titleAttributes.find(state); own != _titleAttributes.end())
            for (auto& [key, value] : own->second) attributes[key] = value;
    return attributes;
}

// Disabled wins over selected, and selected over highlighted. The index is not checked here;
// callers pass one below the segment count.
NSAttributes UISegmentedControl::attributesFor(NSUInteger segment) const {
    UIControlState s = UIControlStateNormal;
    if (!isEnabled() || !_segments[segment].enabled) s = UIControlStateDisabled;
    else if (!_momentary && NSInteger(segment) == _selected) s = UIControlStateSelected;
    else if (NSInteger(segment) == _highlightedSegment) s = UIControlStateHighlighted;
    NSAttributes attributes = titleTextAttributesForState(s);
    // Without attributes set for the disabled state, the text colour is dimmed to 0.3 alpha,
    // whether it came from the defaults or from the normal state's set.
    if (s == UIControlStateDisabled && !_titleAttributes.count(UIControlStateDisabled)) {
        auto it = attributes.find(NSForegroundColorAttributeName);
        auto color = it != attributes.end() ? it->second.objectAs<UIColor>() : nullptr;
        if (color) attributes[NSForegroundColorAttributeName] = color->colorWithAlphaComponent(0.3);
    }
    return attributes;
}

// Geometry.

CGSize UISegmentedControl::contentSize(NSUInteger segment) const {
    const Segment& s = _segments[segment];
    if (s.image) return s.image->size();
    // Measured in the selected state's attributes, semibold by default, whatever the current
    // state, so the natural size does not change as the selection moves.
    return NSStringDrawing::sizeWithAttributes(s.title, titleTextAttributesForState(UIControlStateSelected));
}

// Splits total among the segments. With total 300 and one width fixed at 100, two automatic
// segments share 200: 100 each, or by content, if theirs measure 36 and 76 wide, padded to 60 and
// 100, 200 * 60 / 160 = 75 and 125.
std::vector<CGFloat> UISegmentedControl::segmentWidths(CGFloat total) const {
    std::vector<CGFloat> widths(_segments.size(), 0);
    CGFloat fixed = 0;
    size_t automatic = 0;
    CGFloat contentTotal = 0;
    for (size_t i = 0; i < _segments.size(); ++i) {
        if (_segments[i].width > 0) {
            widths[i] = _segments[i].width;
            fixed += widths[i];
        } else {
            ++automatic;
            contentTotal += contentSize(i).width + 2 * kPadding;
        }
    }
    // Fixed widths are not shrunk to fit. When they exceed total, the automatic segments get 0 and
    // the row runs past the bounds.
    CGFloat left = std::max<CGFloat>(0, total - fixed);
    for (size_t i = 0; i < _segments.size(); ++i) {
        if (_segments[i].width > 0) continue;
        if (_apportions && contentTotal > 0)
            widths[i] = left * (contentSize(i).width + 2 * kPadding) / contentTotal;
        else
            widths[i] = left / CGFloat(automatic);
    }
    return widths;
}

CGRect UISegmentedControl::rectForSegmentAtIndex(NSUInteger segment) const {
    if (segment >= _segments.size()) return CGRectZero;
    CGRect b = bounds();
    auto widths = segmentWidths(b.size.width);
    CGFloat x = b.origin.x;
    for (NSUInteger i = 0; i < segment; ++i) x += widths[i];
    return CGRectMake(x, b.origin.y, widths[segment], b.size.height);
}

NSInteger UISegmentedControl::segmentIndexAtPoint(CGPoint point) const {
    // Needed because fixed widths can carry segments beyond the bounds. If they fall short
    // instead, the uncovered strip at the right belongs to no segment.
    if (!CGRectContainsPoint(bounds(), point)) return UISegmentedControlNoSegment;
    for (NSUInteger i = 0; i < _segments.size(); ++i)
        if (CGRectContainsPoint(rectForSegmentAtIndex(i), point)) return NSInteger(i);
    return UISegmentedControlNoSegment;
}

// The proposed size is ignored. Contents 40.2 and 20 wide pad to 65 and 44: equal sharing gives 2
// * 65 = 130, by content 109. The height stays 32 until the tallest content exceeds 24 points.
CGSize UISegmentedControl::sizeThatFits(CGSize) const {
    CGFloat widest = 0, width = 0, tallest = 0;
    for (NSUInteger i = 0; i < _segments.size(); ++i) {
        CGSize c = contentSize(i);
        tallest = std::max(tallest, c.height);
        if (_segments[i].width > 0) width += _segments[i].width;
        else if (_apportions) width += std::ceil(c.width) + 2 * kPadding;
        else widest = std::max(widest, std::ceil(c.width) + 2 * kPadding);
    }
    if (!_apportions)
        for (auto& s : _segments)
            if (s.width <= 0) width += widest;
    return {width, std::max(height, std::ceil(tallest) + 8)};
}

std::string UISegmentedControl::textForFinding() const {
    std::string text;
    for (auto& s : _segments) {
        if (s.title.empty()) continue;
        if (!text.empty()) text += " ";
        text += s.title;
    }
    return text;
}

// Drawing.

void UISegmentedControl::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGRect b = bounds();
    trackColor()->setFill();
    UIBezierPath::bezierPathWithRoundedRect(b, kCorner)->fill();
    NSInteger shown = _momentary ? UISegmentedControlNoSegment : _selected;
    // The raised piece of the selection.
    if (shown >= 0 && NSUInteger(shown) < _segments.size()) {
        CGRect piece = CGRectInset(rectForSegmentAtIndex(NSUInteger(shown)), kSelectionInset, kSelectionInset);
        // The saved state confines the shadow to this piece; without the restore, everything drawn
        // afterwards would cast it too.
        CGContextSaveGState(context);
        CGContextSetShadowWithColor(context, {0, 1.5}, 4, CGColor::rgb(0, 0, 0, 0.12));
        (_selectedSegmentTintColor ? _selectedSegmentTintColor : UIColor::whiteColor())->setFill();
        UIBezierPath::bezierPathWithRoundedRect(piece, kCorner - kSelectionInset)->fill();
        CGContextRestoreGState(context);
    }
    if (_highlightedSegment >= 0 && _highlightedSegment != shown && NSUInteger(_highlightedSegment) < _segments.size()) {
        CGRect piece = CGRectInset(rectForSegmentAtIndex(NSUInteger(_highlightedSegment)), kSelectionInset, kSelectionInset);
        trackColor()->setFill();
        UIBezierPath::bezierPathWithRoundedRect(piece, kCorner - kSelectionInset)->fill();
    }
    // Hairlines between two unselected segments.
    CGContextSetFillColorWithColor(context, CGColor::rgb(0.24, 0.24, 0.26, 0.18));
    for (NSUInteger i = 1; i < _segments.size(); ++i) {
        // Line i stands at the left edge of segment i, so both edges of the selected piece are
        // skipped: with four segments and 1 selected, only the line before segment 3 is drawn.
        if (NSInteger(i) == shown || NSInteger(i) - 1 == shown) continue;
        CGRect r = rectForSegmentAtIndex(i);
        CGContextFillRect(context, CGRectMake(r.origin.x - 0.5, r.origin.y + 8, 1, std::max<CGFloat>(0, r.size.height - 16)));
    }
    for (NSUInteger i = 0; i < _segments.size(); ++i) {
        CGRect r = rectForSegmentAtIndex(i);
        const Segment& s = _segments[i];
        NSAttributes attributes = attributesFor(i);
        if (s.image) {
            CGSize size = s.image->size();
            CGRect at = CGRectMake(CGRectGetMidX(r) - size.width / 2, CGRectGetMidY(r) - size.height / 2, size.width, size.height);
            auto it = attributes.find(NSForegroundColorAttributeName);
            // Null when the attributes hold no UIColor under the foreground key.
            auto color = it != attributes.end() ? it->second.objectAs<UIColor>() : nullptr;
            s.image->drawInRect(at, color);
            continue;
        }
        CGSize size = NSStringDrawing::sizeWithAttributes(s.title, attributes);
        // Keeps 4 points free on each side; a longer title is cut to that width by the truncating
        // option below.
        CGFloat width = std::min(size.width, r.size.width - 2 * 4);
        CGRect at = CGRectMake(CGRectGetMidX(r) - width / 2, CGRectGetMidY(r) - size.height / 2, width, size.height);
        NSStringDrawing::drawWithRect(s.title, at, NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingTruncatesLastVisibleLine,
                                      attributes);
    }
}

// Touches.

bool UISegmentedControl::beginTrackingWithTouch(UITouch& touch, UIEvent*) {
    _highlightedSegment = segmentIndexAtPoint(touch.locationInView(self<UIView>()));
    if (_highlightedSegment >= 0 && !_segments[NSUInteger(_highlightedSegment)].enabled)
        _highlightedSegment = UISegmentedControlNoSegment;
    setNeedsDisplay();
    // Tracking goes on even from a disabled segment, so the finger can still slide onto an enabled
    // one.
    return true;
}

bool UISegmentedControl::continueTrackingWithTouch(UITouch& touch, UIEvent*) {
    NSInteger under = segmentIndexAtPoint(touch.locationInView(self<UIView>()));
    if (under >= 0 && !_segments[NSUInteger(under)].enabled) under = UISegmentedControlNoSegment;
    // Redraws only when the finger crosses into another segment, not on every move.
    if (under != _highlightedSegment) {
        _highlightedSegment = under;
        setNeedsDisplay();
    }
    return true;
}

void UISegmentedControl::endTrackingWithTouch(UITouch* touch, UIEvent*) {
    // Holds the control until this method returns, since an action may drop the last other
    // reference to it.
    auto keep = self<UISegmentedControl>();
    _highlightedSegment = UISegmentedControlNoSegment;
    setNeedsDisplay();
    if (!touch) return;
    // Looked up again from the touch, as the highlight has just been cleared; lifting outside the
    // bounds selects nothing.
    NSInteger under = segmentIndexAtPoint(touch->locationInView(keep));
    if (under < 0 || !_segments[NSUInteger(under)].enabled) return;
    if (!_momentary && under == _selected) return;
    // Set before the actions go out, so they read the new index. A momentary control stores it
    // too, though drawRect never shows it.
    _selected = under;
    sendActionsForControlEvents(UIControlEventValueChanged);
}

// Drops only the highlight; the selection stays and no event is sent.
void UISegmentedControl::cancelTrackingWithEvent(UIEvent*) {
    _highlightedSegment = UISegmentedControlNoSegment;
    setNeedsDisplay();
}
