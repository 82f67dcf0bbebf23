#pragma once
// A row of a table. Its content goes in contentView (inset for the accessory and, while editing, for
// the editing control); backgroundView and selectedBackgroundView sit behind it, the latter shown
// while the cell is selected or highlighted (a light grey one is made when the selection style asks
// for it and none is set). The separator is a hairline at the bottom, from separatorInset's left to
// the width less its right; the table hides it on a section's last row in grouped style.
//
// The standard styles lay out imageView, textLabel and detailTextLabel as the platform (made on first
// use): default (image, text), value1 (text left, detail right in grey), value2 (blue detail-width
// text right-aligned in a column of 91 points, detail after it), subtitle (text above a smaller detail).
// Main thread only.

#include <memory>
#include <string>

#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

enum UITableViewCellStyle : NSInteger {
    UITableViewCellStyleDefault,
    UITableViewCellStyleValue1,
    UITableViewCellStyleValue2,
    UITableViewCellStyleSubtitle,
};

enum UITableViewCellAccessoryType : NSInteger {
    UITableViewCellAccessoryNone,
    UITableViewCellAccessoryDisclosureIndicator,
    UITableViewCellAccessoryDetailDisclosureButton,
    UITableViewCellAccessoryCheckmark,
    UITableViewCellAccessoryDetailButton,
};

enum UITableViewCellSelectionStyle : NSInteger {
    UITableViewCellSelectionStyleNone,
    UITableViewCellSelectionStyleBlue,
    UITableViewCellSelectionStyleGray,
    UITableViewCellSelectionStyleDefault,
};

enum UITableViewCellEditingStyle : NSInteger {
    UITableViewCellEditingStyleNone,
    UITableViewCellEditingStyleDelete,
    UITableViewCellEditingStyleInsert,
};

class UITableViewCell : public UIView {
public:
    using Ptr = std::shared_ptr<UITableViewCell>;
    static constexpr CGFloat defaultHeight = 44;

    void initWithFrame(CGRect frame) override;
    virtual void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier);
    static Ptr cellWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier);

    UITableViewCellStyle style() const { return _style; }
    const std::string& reuseIdentifier() const { return _reuseIdentifier; }
    const UIView::Ptr& contentView() const { return _contentView; }
    // Made on first use, in the content view. detailTextLabel is nil in the default style.
    std::shared_ptr<UILabel> textLabel();
    std::shared_ptr<UILabel> detailTextLabel();
    std::shared_ptr<UIImageView> imageView();

    UIView::Ptr backgroundView() const { return _backgroundView; }
    void setBackgroundView(UIView::Ptr view);
    UIView::Ptr selectedBackgroundView() const { return _selectedBackgroundView; }
    void setSelectedBackgroundView(UIView::Ptr view);

    UITableViewCellAccessoryType accessoryType() const { return _accessoryType; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // Replaces the standard accessory when set.
    UIView::Ptr accessoryView() const { return _accessoryView; }
    void setAccessoryView(UIView::Ptr view);
    UITableViewCellSelectionStyle selectionStyle() const { return _selectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { _selectionStyle = style; }

    bool isSelected() const { return _selected; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isEditing() const { return _editing; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);

    // Left 15 by default (the platform's iOS 10-12 cells); the right part is usually 0.
    UIEdgeInsets separatorInset() const { return _separatorInset; }
    void setSeparatorInset(UIEdgeInsets inset);
    const UIView::Ptr& separatorView() const { return _separator; }

    // Called by the table before the cell is handed out again; the base clears the selection marks.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    // The height the content asks for: the platform's standard heights, or the content view's subviews'
    // sizes for custom cells. Automatic row heights ask this (a stand-in for constraint-based fitting).
    CGSize sizeThatFits(CGSize size) const override;

private:
    friend class UITableView;
    void updateBackgrounds();
    void updateAccessory();
    void setSeparatorHidden(bool hidden);
    // The full-width line above a grouped section's first row.
    void setTopSeparator(bool shown, const UIColor::Ptr& color);
    // The horizontal offset of the cell's content while its swipe actions show (negative: to the left).
    void setSwipeOffset(CGFloat offset);

    UITableViewCellStyle _style = UITableViewCellStyleDefault;
    std::string _reuseIdentifier;
    UIView::Ptr _contentView;
    UIView::Ptr _backgroundView, _selectedBackgroundView, _defaultSelectedBackground;
    UIView::Ptr _accessoryView, _standardAccessory;
    UIView::Ptr _separator, _topSeparator;
    UIView::Ptr _editingControl;
    std::shared_ptr<UILabel> _textLabel, _detailTextLabel;
    std::shared_ptr<UIImageView> _imageView;
    void layoutStandardViews();
    UITableViewCellAccessoryType _accessoryType = UITableViewCellAccessoryNone;
    UITableViewCellSelectionStyle _selectionStyle = UITableViewCellSelectionStyleDefault;
    UIEdgeInsets _separatorInset{0, 15, 0, 0};
    CGFloat _swipeOffset = 0;
    bool _selected = false, _highlighted = false, _editing = false, _separatorHidden = false;
};
