/*
 * Builds and lays out a table row: a content view that holds the lazily made labels and image,
 * with backgrounds, accessory, editing control and hairline separators around it as direct
 * subviews of the cell. Most setters only store state, add or remove views and ask for layout;
 * layoutSubviews then turns that state into frames, placing the accessory first because the
 * content view gets the width left over. The selected background is the exception, as
 * updateBackgrounds swaps it in and out at once. An initializer has to run before the other
 * methods, since they use the content view and separator it creates. The two drawn views at the
 * top paint with Cairo and keep no state beyond the accessory type.
 */
#include "UIKit/UITableViewCell.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "CoreGraphics/CGContext.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {

// The standard accessories, drawn: a grey chevron, a checkmark and the circled "i" in the tint colour.
class StandardAccessoryView : public UIView {
public:
    UITableViewCellAccessoryType type = UITableViewCellAccessoryNone;

    // Single source of the drawn accessories' sizes: layoutSubviews reserves room from it and
    // drawRect draws to the resulting bounds, so a changed shape needs both edited. The combined
    // button is 22 for the circle, 15 between and 8 for the chevron, 45 in all.
    static CGSize sizeFor(UITableViewCellAccessoryType type) {
        switch (type) {
        case UITableViewCellAccessoryDisclosureIndicator: return {8, 13};
        case UITableViewCellAccessoryCheckmark: return {14, 11};
        case UITableViewCellAccessoryDetailButton: return {22, 22};
        case UITableViewCellAccessoryDetailDisclosureButton: return {22 + 15 + 8, 22};
        default: return {0, 0};
        }
    }

    void drawRect(CGRect) override {
        cairo_t* cr = UIGraphicsGetCurrentContext()->cairo();
        CGSize s = bounds().size;
        CGColor tint = tintColor()->CGColor();
        // The stroke is 2 wide with round caps, so points from 1.5 to 11.5 paint from 0.5 to 12.5
        // and stay inside the 8 by 13 box.
        auto chevron = [&](CGFloat x, CGFloat y) {
            cairo_set_source_rgba(cr, 0.78, 0.78, 0.8, 1);
            cairo_set_line_width(cr, 2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_move_to(cr, x + 1.5, y + 1.5);
            cairo_line_to(cr, x + 6.5, y + 6.5);
            cairo_line_to(cr, x + 1.5, y + 11.5);
            cairo_stroke(cr);
        };
        // Radius 10.5 plus half of the 1-point line reaches 11, which just fills the 22-point box
        // without being cut at its edge.
        auto info = [&](CGFloat x, CGFloat y) {
            cairo_set_source_rgba(cr, tint.red, tint.green, tint.blue, tint.alpha);
            cairo_set_line_width(cr, 1);
            cairo_arc(cr, x + 11, y + 11, 10.5, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_rectangle(cr, x + 10, y + 9, 2, 8);
            cairo_fill(cr);
            cairo_arc(cr, x + 11, y + 6.5, 1.2, 0, 2 * M_PI);
            cairo_fill(cr);
        };
        switch (type) {
        case UITableViewCellAccessoryDisclosureIndicator: chevron(0, 0); break;
        // Drawn relative to the bounds: at 14 by 11 the stroke runs from (1, 6.05) down to (5, 10)
        // and up to (13, 1).
        case UITableViewCellAccessoryCheckmark:
            cairo_set_source_rgba(cr, tint.red, tint.green, tint.blue, tint.alpha);
            cairo_set_line_width(cr, 2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, 1, s.height * 0.55);
            cairo_line_to(cr, 5, s.height - 1);
            cairo_line_to(cr, s.width - 1, 1);
            cairo_stroke(cr);
            break;
        case UITableViewCellAccessoryDetailButton: info(0, 0); break;
        case UITableViewCellAccessoryDetailDisclosureButton:
            info(0, 0);
            // The chevron sits against the right edge, at x 37 of 45, and 4.5 down centres its 13
            // points in the 22-point height.
            chevron(s.width - 8, 4.5);
            break;
        default: break;
        }
    }
};

// The red circle with a bar that shows on the left while editing.
class DeleteControlView : public UIView {
public:
    void drawRect(CGRect) override {
        cairo_t* cr = UIGraphicsGetCurrentContext()->cairo();
        cairo_set_source_rgb(cr, 1, 0.23, 0.19);
        cairo_arc(cr, 11, 11, 11, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 5, 10, 12, 2);
        cairo_fill(cr);
    }
};

// Width the content and separator give up on the left while editing; the 22-point control placed
// at x 8 ends at 30, leaving 8 points before the content.
constexpr CGFloat kEditingIndent = 38;

}  // namespace

void UITableViewCell::initWithFrame(CGRect frame) {
    // A frame without height loses its width too: 200 by 0 becomes 320 by defaultHeight, while the
    // origin is kept.
    if (frame.size.height <= 0) frame.size = {320, defaultHeight};
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    _contentView = UIView::viewWithFrame(bounds());
    addSubview(_contentView);
    _separator = UIView::viewWithFrame(CGRectZero);
    _separator->setBackgroundColor(UIColor::colorWithRed(0.78, 0.78, 0.8, 1));
    // The hairline lies in front of the content, so it must not take touches meant for the row.
    _separator->setUserInteractionEnabled(false);
    addSubview(_separator);
}

// Style and identifier are stored before initWithFrame so that anything run from there already
// sees them. The style also has to be known before the first label is asked for, because labels
// take their fonts and colours from it once, when made.
void UITableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    _style = style;
    _reuseIdentifier = reuseIdentifier;
    initWithFrame(CGRectMake(0, 0, 320, defaultHeight));
}

UITableViewCell::Ptr UITableViewCell::cellWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    auto cell = NSAlloc<UITableViewCell>();
    cell->initWithStyle(style, reuseIdentifier);
    return cell;
}

// Creates the label on first use, so merely reading it changes the cell: layoutStandardViews
// starts placing it and sizeThatFits stops measuring custom content. Callers that only want to
// look should keep this in mind.
std::shared_ptr<UILabel> UITableViewCell::textLabel() {
    if (!_textLabel) {
        _textLabel = UILabel::labelWithFrame(CGRectZero);
        if (_style == UITableViewCellStyleValue2) {
            _textLabel->setFont(UIFont::boldSystemFontOfSize(12));
            _textLabel->setTextColor(tintColor());
            _textLabel->setTextAlignment(NSTextAlignmentRight);
        }
        _textLabel->setBackgroundColor(nullptr);
        _contentView->addSubview(_textLabel);
        setNeedsLayout();
    }
    return _textLabel;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
    // The default style has no second label, so callers must be ready for null here.
    if (_style == UITableViewCellStyleDefault) return nullptr;
    if (!_detailTextLabel) {
        _detailTextLabel = UILabel::labelWithFrame(CGRectZero);
        _detailTextLabel->setBackgroundColor(nullptr);
        switch (_style) {
        case UITableViewCellStyleValue1:
            _detailTextLabel->setTextColor(UIColor::colorWithRed(0.56, 0.56, 0.58, 1));
            _detailTextLabel->setTextAlignment(NSTextAlignmentRight);
            break;
        case UITableViewCellStyleValue2: _detailTextLabel->setFont(UIFont::systemFontOfSize(15)); break;
        case UITableViewCellStyleSubtitle: _detailTextLabel->setFont(UIFont::systemFontOfSize(12)); break;
        default: break;
        }
        _contentView->addSubview(_detailTextLabel);
        setNeedsLayout();
    }
    return _detailTextLabel;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
    if (!_imageView) {
        _imageView = NSAlloc<UIImageView>();
        _imageView->initWithFrame(CGRectZero);
        _contentView->addSubview(_imageView);
        setNeedsLayout();
    }
    return _imageView;
}

// The platform's standard layout (iOS 10-12 metrics): 15-point margins, the image on the left and
// the texts after it.
void UITableViewCell::layoutStandardViews() {
    if (!_textLabel && !_detailTextLabel && !_imageView) return;
    CGSize c = _contentView->bounds().size;
    CGFloat x = 15;
    // With an accessory, layoutSubviews has already cut the content view short by the margin and
    // gap, so no further right margin is taken; without one the texts stop 15 points before the
    // edge.
    CGFloat right = c.width - (_accessoryType != UITableViewCellAccessoryNone || _accessoryView ? 0 : 15);
    if (_imageView && _imageView->image()) {
        CGSize image = _imageView->intrinsicContentSize();
        // Shrinks a tall image to the row height in proportion and never enlarges it. A 60 by 88
        // image in a 44-point row becomes 30 by 44, and the text then starts at 15 + 30 + 15 = 60.
        // The test on the height avoids dividing by zero.
        CGFloat h = std::min(image.height, c.height), w = image.height > 0 ? image.width * h / image.height : 0;
        _imageView->setFrame(CGRectMake(15, std::round((c.height - h) / 2), w, h));
        x = 15 + w + 15;
    } else if (_imageView) {
        _imageView->setFrame(CGRectZero);
    }
    // Measures with a very large limit, so the result is the label's natural size, not one fitted
    // to the row; a missing label counts as zero.
    auto fit = [](const std::shared_ptr<UILabel>& label) {
        return label ? label->sizeThatFits({1e4, 1e4}) : CGSizeZero;
    };
    CGSize text = fit(_textLabel), detail = fit(_detailTextLabel);
    auto middle = [&](CGFloat h) { return std::round((c.height - h) / 2); };
    switch (_style) {
    case UITableViewCellStyleDefault:
        if (_textLabel) _textLabel->setFrame(CGRectMake(x, 0, std::max<CGFloat>(0, right - x), c.height));
        break;
    case UITableViewCellStyleValue1: {
        // The detail text gets its width first and the main text takes what remains. In a
        // 320-point content view without image or accessory, right is 305; a detail 100 wide
        // starts at 205, and the main text may run from 15 to 195, keeping 10 points between them.
        CGFloat dw = std::min(detail.width, std::max<CGFloat>(0, right - x));
        if (_detailTextLabel) _detailTextLabel->setFrame(CGRectMake(right - dw, middle(detail.height), dw, detail.height));
        CGFloat limit = right - (dw > 0 ? dw + 10 : 0);
        if (_textLabel)
            _textLabel->setFrame(CGRectMake(x, middle(text.height), std::max<CGFloat>(0, std::min(text.width, limit - x)), text.height));
        break;
    }
    case UITableViewCellStyleValue2: {
        constexpr CGFloat column = 67, gap = 6;
        if (_textLabel) _textLabel->setFrame(CGRectMake(15, middle(text.height), column, text.height));
        // The detail column starts at 15 + 67 + 6 = 88 whatever the main text's width, so the
        // columns line up from row to row. This style does not shift its texts for an image.
        CGFloat dx = 15 + column + gap;
        if (_detailTextLabel)
            _detailTextLabel->setFrame(CGRectMake(dx, middle(detail.height), std::max<CGFloat>(0, right - dx), detail.height));
        break;
    }
    case UITableViewCellStyleSubtitle: {
        // An empty detail label takes no height, which leaves the main text centred alone. With
        // heights 20 and 14 in a 44-point row the block is 34, so the texts start at 5 and 25.
        bool hasDetail = _detailTextLabel && !_detailTextLabel->text().empty();
        CGFloat block = text.height + (hasDetail ? detail.height : 0);
        CGFloat y = middle(block);
        if (_textLabel) _textLabel->setFrame(CGRectMake(x, y, std::max<CGFloat>(0, right - x), text.height));
        if (_detailTextLabel)
            _detailTextLabel->setFrame(CGRectMake(x, y + text.height, std::max<CGFloat>(0, right - x), hasDetail ? detail.height : 0));
        break;
    }
    }
}

void UITableViewCell::setBackgroundView(UIView::Ptr view) {
    if (_backgroundView) _backgroundView->removeFromSuperview();
    _backgroundView = std::move(view);
    // Index 0 keeps it behind everything else, including a selected background already showing;
    // updateBackgrounds relies on this when it inserts at index 1.
    if (_backgroundView) insertSubview(_backgroundView, 0);
    setNeedsLayout();
}

void UITableViewCell::setSelectedBackgroundView(UIView::Ptr view) {
    // The old view has to be removed here, because updateBackgrounds only knows the new one.
    if (_selectedBackgroundView) _selectedBackgroundView->removeFromSuperview();
    _selectedBackgroundView = std::move(view);
    updateBackgrounds();
}

// Brings the selected background in line with the selection, highlight and style flags. It can be
// called repeatedly: a view already in place is only resized, which is why layoutSubviews calls it
// to follow the bounds.
void UITableViewCell::updateBackgrounds() {
    bool show = (_selected || _highlighted) && _selectionStyle != UITableViewCellSelectionStyleNone;
    UIView::Ptr selected = _selectedBackgroundView;
    if (!selected && show) {
        if (!_defaultSelectedBackground) {
            _defaultSelectedBackground = UIView::viewWithFrame(bounds());
            _defaultSelectedBackground->setBackgroundColor(UIColor::colorWithRed(0.85, 0.85, 0.85, 1));
        }
        selected = _defaultSelectedBackground;
    }
    // Covers both ways the grey default goes out of use: a custom view has replaced it, or the row
    // is no longer selected or highlighted and selected is null.
    if (_defaultSelectedBackground && selected != _defaultSelectedBackground)
        _defaultSelectedBackground->removeFromSuperview();
    if (!selected) return;
    if (show) {
        if (selected->superview().get() != this) {
            // Just above the background view when there is one, and otherwise at the very back, so
            // the content stays in front.
            NSInteger index = _backgroundView ? 1 : 0;
            insertSubview(selected, index);
        }
        selected->setFrame(bounds());
    } else {
        selected->removeFromSuperview();
    }
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    _accessoryType = type;
    updateAccessory();
}

void UITableViewCell::setAccessoryView(UIView::Ptr view) {
    if (_accessoryView) _accessoryView->removeFromSuperview();
    _accessoryView = std::move(view);
    updateAccessory();
}

// A custom accessory view wins over the type. The drawn one is then hidden, not discarded, so
// clearing the custom view brings it back with the current type.
void UITableViewCell::updateAccessory() {
    if (_accessoryView) {
        if (_standardAccessory) _standardAccessory->setHidden(true);
        if (_accessoryView->superview().get() != this) addSubview(_accessoryView);
    } else if (_accessoryType != UITableViewCellAccessoryNone) {
        if (!_standardAccessory) {
            auto view = NSAlloc<StandardAccessoryView>();
            view->initWithFrame(CGRectZero);
            view->setOpaque(false);
            _standardAccessory = view;
            addSubview(view);
        }
        // The cast holds because the block above fills _standardAccessory with a
        // StandardAccessoryView.
        auto view = std::static_pointer_cast<StandardAccessoryView>(_standardAccessory);
        view->type = _accessoryType;
        view->setHidden(false);
        // The type is a plain field that triggers nothing when assigned, so the redraw has to be
        // asked for.
        view->setNeedsDisplay();
    } else if (_standardAccessory) {
        _standardAccessory->setHidden(true);
    }
    setNeedsLayout();
}

void UITableViewCell::setSelected(bool selected, bool) {
    _selected = selected;
    updateBackgrounds();
    // Selection and highlight share one look, so the labels stay highlighted until both are off.
    // With the None selection style the flag is still stored but nothing shows.
    bool on = (_selected || _highlighted) && _selectionStyle != UITableViewCellSelectionStyleNone;
    if (_textLabel) _textLabel->setHighlighted(on);
    if (_detailTextLabel) _detailTextLabel->setHighlighted(on);
}

void UITableViewCell::setHighlighted(bool highlighted, bool) {
    _highlighted = highlighted;
    updateBackgrounds();
    bool on = (_selected || _highlighted) && _selectionStyle != UITableViewCellSelectionStyleNone;
    if (_textLabel) _textLabel->setHighlighted(on);
    if (_detailTextLabel) _detailTextLabel->setHighlighted(on);
}

void UITableViewCell::setEditing(bool editing, bool) {
    // Returning early on no change avoids adding the control again and asking for needless layout.
    if (_editing == editing) return;
    _editing = editing;
    if (editing && !_editingControl) {
        auto control = NSAlloc<DeleteControlView>();
        control->initWithFrame(CGRectMake(0, 0, 22, 22));
        control->setOpaque(false);
        _editingControl = control;
    }
    if (editing) addSubview(_editingControl);
    else if (_editingControl) _editingControl->removeFromSuperview();
    setNeedsLayout();
}

void UITableViewCell::setSeparatorInset(UIEdgeInsets inset) {
    _separatorInset = inset;
    setNeedsLayout();
}

void UITableViewCell::setSeparatorHidden(bool hidden) {
    _separatorHidden = hidden;
    _separator->setHidden(hidden);
}

void UITableViewCell::setTopSeparator(bool shown, const UIColor::Ptr& color) {
    // Hiding a line that was never made needs no view, so rows that never show one do not pay for
    // it.
    if (!shown && !_topSeparator) return;
    if (!_topSeparator) {
        _topSeparator = UIView::viewWithFrame(CGRectZero);
        _topSeparator->setUserInteractionEnabled(false);
        addSubview(_topSeparator);
        setNeedsLayout();
    }
    _topSeparator->setHidden(!shown);
    _topSeparator->setBackgroundColor(color);
}

// Lays out at once so the row keeps up with the finger. The offset moves the content, accessory
// and editing control, negative to the left; the backgrounds and separators stay put.
void UITableViewCell::setSwipeOffset(CGFloat offset) {
    _swipeOffset = offset;
    setNeedsLayout();
    layoutIfNeeded();
}

// Clears selection, highlight and swipe state only. Texts, images and accessories stay from the
// previous row, so whoever reuses the cell must set each of them again.
void UITableViewCell::prepareForReuse() {
    _selected = _highlighted = false;
    _swipeOffset = 0;
    updateBackgrounds();
}

void UITableViewCell::layoutSubviews() {
    CGSize s = bounds().size;
    CGFloat left = _editing ? kEditingIndent : 0;
    CGFloat right = s.width;
    UIView::Ptr accessory = _accessoryView ? _accessoryView
                                           : (_standardAccessory && !_standardAccessory->isHidden() ? _standardAccessory
                                                                                                    : nullptr);
    if (accessory && !_editing) {
        CGSize a = _accessoryView ? _accessoryView->frame().size : StandardAccessoryView::sizeFor(_accessoryType);
        constexpr CGFloat margin = 15, gap = 8;
        accessory->setFrame(CGRectMake(s.width - margin - a.width + _swipeOffset, std::round((s.height - a.height) / 2),
                                       a.width, a.height));
        accessory->setHidden(false);
        // For a 320-point cell with a chevron, the accessory sits at 320 - 15 - 8 = 297 and the
        // content ends 8 points before it, at 289.
        right = s.width - margin - a.width - gap;
    } else if (accessory) {
        accessory->setHidden(true);
    }
    if (_editingControl && _editing) _editingControl->setFrame(CGRectMake(8 + _swipeOffset, std::round((s.height - 22) / 2), 22, 22));
    // While editing without a swipe, a 320-point cell gives the content x 38 and width 282. The
    // width is clamped so that a very narrow cell cannot produce a negative one.
    _contentView->setFrame(CGRectMake(left + _swipeOffset, 0, std::max<CGFloat>(0, right - left), s.height));
    if (_backgroundView) _backgroundView->setFrame(bounds());
    updateBackgrounds();
    CGFloat hair = 0.5;
    // The inset counts from the shifted content edge: with a left inset of 15 the line starts at
    // 15, or at 53 while editing, and still ends at the right inset.
    _separator->setFrame(CGRectMake(_separatorInset.left + left, s.height - hair,
                                    std::max<CGFloat>(0, s.width - _separatorInset.left - left - _separatorInset.right), hair));
    // Reordering asks for layout again: only when something came in front of the separators.
    const auto& subs = subviews();
    const size_t n = subs.size();
    // Expects the bottom separator second to last and the top one last, which is the order the two
    // bringSubviewToFront calls below leave. Changing that order would make this test fail on
    // every pass and layout would keep being requested.
    const bool inFront = _topSeparator ? n >= 2 && subs[n - 2] == _separator && subs[n - 1] == _topSeparator
                                       : n >= 1 && subs[n - 1] == _separator;
    if (!inFront) bringSubviewToFront(_separator);
    if (_topSeparator) {
        _topSeparator->setFrame(CGRectMake(0, 0, s.width, hair));
        if (!inFront) bringSubviewToFront(_topSeparator);
    }
    // Has to come last, as it reads the content view's new bounds.
    layoutStandardViews();
}

// Gives the height for automatic row sizing and returns the width unchanged, never going below
// defaultHeight. Subtitle cells add 22 points around their two lines, so 20.3 + 14.4 gives 56.7,
// rounded up to 57; other cells with a standard label keep the default height.
CGSize UITableViewCell::sizeThatFits(CGSize size) const {
    if (_style == UITableViewCellStyleSubtitle && _textLabel) {
        CGFloat block = _textLabel->sizeThatFits({1e4, 1e4}).height +
                        (_detailTextLabel ? _detailTextLabel->sizeThatFits({1e4, 1e4}).height : 0);
        return {size.width, std::max(defaultHeight, std::ceil(block + 22))};
    }
    if (_textLabel || _detailTextLabel) return {size.width, defaultHeight};
    CGFloat height = 0;
    // Custom content is measured by its lowest edge: each visible subview's current top plus the
    // height it wants at the full given width. The tops come from the present frames, so these
    // must be set before measuring.
    for (auto& v : _contentView->subviews()) {
        if (v->isHidden()) continue;
        CGSize fit = v->sizeThatFits({size.width, 0});
        height = std::max(height, v->frame().origin.y + fit.height);
    }
    // The extra half point is the separator's thickness: content ending at 59.2 gives 60.5, which
    // keeps the hairline below it.
    return {size.width, std::max(defaultHeight, std::ceil(height) + 0.5)};
}
