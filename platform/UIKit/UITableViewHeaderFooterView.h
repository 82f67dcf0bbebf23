#pragma once
// A section's header or footer: the view the table makes for a section title (and the base of
// reusable custom ones). It draws its text as the platform's iOS 10-12 tables: grouped headers in
// grey capitals of 13 points at 15 from the left, near the bottom; grouped footers in grey 13 points
// near the top; plain headers in bold 17 points on a light grey band.
// Main thread only.

#include <memory>
#include <string>

#include "UIKit/UIView.h"

class UITableViewHeaderFooterView : public UIView {
public:
    using Ptr = std::shared_ptr<UITableViewHeaderFooterView>;
    enum class Kind { PlainHeader, PlainFooter, GroupedHeader, GroupedFooter };

    void initWithFrame(CGRect frame) override;
    virtual void initWithReuseIdentifier(const std::string& reuseIdentifier);

    const std::string& reuseIdentifier() const { return _reuseIdentifier; }
    const UIView::Ptr& contentView() const { return _contentView; }
    UIView::Ptr backgroundView() const { return _backgroundView; }
    void setBackgroundView(UIView::Ptr view);
    // The title (the platform's textLabel.text); grouped headers show it in capitals.
    const std::string& text() const { return _text; }
    void setText(const std::string& text);
    Kind kind() const { return _kind; }
    void setKind(Kind kind);
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    std::string textForFinding() const override { return _text; }

private:
    std::string _reuseIdentifier;
    std::string _text;
    Kind _kind = Kind::PlainHeader;
    UIView::Ptr _contentView, _backgroundView;
};
