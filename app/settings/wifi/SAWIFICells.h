#pragma once
// The Wi-Fi page's cells and headers: the device card (its name and that 5 GHz networks are not supported),
// the current network with its signal level, a visible network with its level, and the section headers.
// Each cell is as wide as the screen's shorter side; heights are design heights scaled by the screen's
// height, where a 0.46 width-to-height screen counts as 667 / 375 times its width.

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UICollectionReusableView.h"
#include "UIKit/UILabel.h"
#include "common/cells/BaseCollectionCell.h"
#include "settings/wifi/SAWIFIConfigViewModel.h"

namespace SAWIFILayout {
// A design height scaled by the screen's height (with the 0.46 rule).
CGFloat scaledHeight(CGFloat value);
// A design width scaled by the screen's width.
CGFloat scaledWidth(CGFloat value);
// The cell size of the design height: the shorter screen side by the scaled height.
CGSize cellSize(CGFloat designHeight);
}  // namespace SAWIFILayout

class SAWIFINonsupportCell : public BaseCollectionCellOf<SAWIFINonsupportCell> {
public:
    using Ptr = std::shared_ptr<SAWIFINonsupportCell>;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    // A SAWIFIConfigViewModel; anything else is ignored.
    void updateWithModel(std::shared_ptr<NSObject> model) override;
    static CGSize cellSize() { return SAWIFILayout::cellSize(72); }

    const UILabel::Ptr& largeTitleLabel() const { return _largeTitleLabel; }
    const UILabel::Ptr& contentLabel() const { return _contentLabel; }

private:
    UILabel::Ptr _largeTitleLabel, _contentLabel;
};

class SAWIFICurrentCell : public BaseCollectionCellOf<SAWIFICurrentCell> {
public:
    using Ptr = std::shared_ptr<SAWIFICurrentCell>;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    void updateWithModel(std::shared_ptr<NSObject> model) override;
    static CGSize cellSize() { return SAWIFILayout::cellSize(48); }

    const UILabel::Ptr& largeTitleLabel() const { return _largeTitleLabel; }
    const UIButton::Ptr& rightButton() const { return _rightButton; }
    const std::string& iconName() const { return _iconName; }

private:
    UILabel::Ptr _largeTitleLabel;
    UIButton::Ptr _rightButton;
    std::string _iconName;
};

// A visible network: its entry is kept as the cell's `entry` for the page to read on a tap.
class SAWIFIUsableCell : public BaseCollectionCellOf<SAWIFIUsableCell> {
public:
    using Ptr = std::shared_ptr<SAWIFIUsableCell>;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    void updateWithEntry(const PlistValue& entry);
    static CGSize cellSize() { return SAWIFILayout::cellSize(72); }

    const PlistValue& entry() const { return _entry; }
    const UILabel::Ptr& largeTitleLabel() const { return _largeTitleLabel; }
    const UILabel::Ptr& contentLabel() const { return _contentLabel; }
    const std::string& iconName() const { return _iconName; }

private:
    PlistValue _entry;
    UILabel::Ptr _largeTitleLabel, _contentLabel;
    UIButton::Ptr _rightButton;
    UIView::Ptr _lineView;
    std::string _iconName;
};

class SAWIFIConfigHeaderView : public UICollectionReusableView {
public:
    using Ptr = std::shared_ptr<SAWIFIConfigHeaderView>;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }

private:
    std::string _title;
    UILabel::Ptr _titleLabel;
};
