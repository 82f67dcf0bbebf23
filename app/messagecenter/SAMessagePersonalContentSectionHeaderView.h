/*
 * Declares a reusable table header with a single label, which initWithReuseIdentifier creates and
 * layoutSubviews places, so the initialiser has to run before the first layout pass; until then
 * label() is null.
 */
#pragma once
// The header of the detail's permission rows: "shared_func" on RGB 245.

#include <memory>
#include <string>

#include "UIKit/UILabel.h"
#include "UIKit/UITableViewHeaderFooterView.h"

class SAMessagePersonalContentSectionHeaderView : public UITableViewHeaderFooterView {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalContentSectionHeaderView>;
    static constexpr const char* kReuseIdentifier = "SAMessagePersonalContentSectionHeaderView";
    static constexpr CGFloat kHeight = 51;

    void initWithReuseIdentifier(const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const UILabel::Ptr& label() const { return _label; }

private:
    UILabel::Ptr _label;
};
