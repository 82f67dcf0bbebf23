#pragma once
// A row of segments, each a title or an image, one of them selected (or none:
// UISegmentedControlNoSegment). Drawn as the platform's current look: a light grey rounded track, the
// selected segment a raised rounded piece in selectedSegmentTintColor (white by default), hairline
// separators between unselected segments, titles in the title text attributes of their state (system
// 13 points, the label colour; the selected segment's semibold). tintColor plays no part in this look,
// as on the platform since it took it.
//
// Widths: segments given a width (setWidth) keep it; the others share what is left of the bounds
// equally (by their content with apportionsSegmentWidthsByContent). The natural size is every segment
// at the widest content plus 12 points a side, 32 points high.
//
// Touches: lifting a finger on an enabled segment selects it and sends ValueChanged when the selection
// changed; a momentary control sends it on every tap and never shows a selection. Setting the
// selection from code sends nothing. Main thread only.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "UIKit/NSAttributedString.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"

inline constexpr NSInteger UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
public:
    using Ptr = std::shared_ptr<UISegmentedControl>;
    using Item = std::variant<std::string, UIImage::Ptr>;
    static constexpr CGFloat height = 32;

    void initWithFrame(CGRect frame) override;
    // Sized to fit its items.
    void initWithItems(const std::vector<Item>& items);
    static Ptr segmentedControlWithItems(const std::vector<Item>& items);
    ~UISegmentedControl() override;

    NSUInteger numberOfSegments() const { return _segments.size(); }
    // Indexes past the end append.
    void insertSegmentWithTitle(const std::string& title, NSUInteger index, bool animated = false);
    void insertSegmentWithImage(UIImage::Ptr image, NSUInteger index, bool animated = false);
    void removeSegmentAtIndex(NSUInteger index, bool animated = false);
    void removeAllSegments();

    void setTitle(const std::string& title, NSUInteger segment);
    std::string titleForSegmentAtIndex(NSUInteger segment) const;
    void setImage(UIImage::Ptr image, NSUInteger segment);
    UIImage::Ptr imageForSegmentAtIndex(NSUInteger segment) const;
    // 0: shared automatically.
    void setWidth(CGFloat width, NSUInteger segment);
    CGFloat widthForSegmentAtIndex(NSUInteger segment) const;
    using UIControl::setEnabled;
    void setEnabled(bool enabled, NSUInteger segment);
    bool isEnabledForSegmentAtIndex(NSUInteger segment) const;

    NSInteger selectedSegmentIndex() const { return _selected; }
    void setSelectedSegmentIndex(NSInteger index);
    bool isMomentary() const { return _momentary; }
    void setMomentary(bool momentary);
    bool apportionsSegmentWidthsByContent() const { return _apportions; }
    void setApportionsSegmentWidthsByContent(bool apportions);

    // nil: white.
    UIColor::Ptr selectedSegmentTintColor() const { return _selectedSegmentTintColor; }
    void setSelectedSegmentTintColor(UIColor::Ptr color);
    // Per control state (normal, selected, highlighted, disabled); a state without its own attributes
    // takes the normal state's, over the defaults.
    void setTitleTextAttributes(const NSAttributes& attributes, UIControlState state);
    NSAttributes titleTextAttributesForState(UIControlState state) const;

    // The frame of a segment in the bounds.
    CGRect rectForSegmentAtIndex(NSUInteger segment) const;
    // The segment under a point of the bounds; UISegmentedControlNoSegment outside.
    NSInteger segmentIndexAtPoint(CGPoint point) const;

    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override { return sizeThatFits(CGSizeZero); }
    std::string textForFinding() const override;

    bool beginTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    bool continueTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

protected:
    bool claimsSingleTaps() const override { return true; }
    void stateDidChange() override { setNeedsDisplay(); }

private:
    struct Segment {
        std::string title;
        UIImage::Ptr image;
        CGFloat width = 0;
        bool enabled = true;
    };
    void insert(Segment segment, NSUInteger index);
    CGSize contentSize(NSUInteger segment) const;
    std::vector<CGFloat> segmentWidths(CGFloat total) const;
    NSAttributes attributesFor(NSUInteger segment) const;

    std::vector<Segment> _segments;
    NSInteger _selected = UISegmentedControlNoSegment;
    NSInteger _highlightedSegment = UISegmentedControlNoSegment;
    bool _momentary = false;
    bool _apportions = false;
    UIColor::Ptr _selectedSegmentTintColor;
    std::map<UIControlState, NSAttributes> _titleAttributes;
};
