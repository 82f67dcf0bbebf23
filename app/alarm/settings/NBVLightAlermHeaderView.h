#pragma once
// The section header of the light alarm page: the strength title on the pages' grey with a hairline across
// the bottom edge. The page hides the title over the switch's section.

#include <memory>

#include "UIKit/UITableViewHeaderFooterView.h"

#include "UIKit/Forward.h"

class NBVLightAlermHeaderView : public UITableViewHeaderFooterView {
public:
    using Ptr = std::shared_ptr<NBVLightAlermHeaderView>;
    static constexpr const char* kReuseIdentifier = "NBVLightAlermHeaderView";

    void initWithReuseIdentifier(const std::string& reuseIdentifier) override;

    const std::shared_ptr<UILabel>& titleLabel() const { return _titleLabel; }
    const UIView::Ptr& line() const { return _line; }

    void layoutSubviews() override;

private:
    std::shared_ptr<UILabel> _titleLabel;
    UIView::Ptr _line;
};
