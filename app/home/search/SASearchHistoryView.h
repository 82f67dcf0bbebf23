#pragma once
// The search history: a heading, a clear button and one chip per entry (newest first), wrapped into rows.
// Chips and the clear button report to the delegate.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SASearchHistoryViewDelegate {
public:
    virtual ~SASearchHistoryViewDelegate() = default;
    // Flag 1 with the chip's title for a chip, 0 with an empty text for the clear button.
    virtual void searchHistoryViewClick(NSInteger /*flag*/, const std::string& /*title*/) {}
};

class SASearchHistoryView : public UIView {
public:
    using Ptr = std::shared_ptr<SASearchHistoryView>;
    static constexpr NSInteger kChipTag = 300;

    void initWithFrame(CGRect frame) override;

    const std::vector<std::string>& sources() const { return _sources; }
    void setSources(const std::vector<std::string>& sources);
    std::shared_ptr<SASearchHistoryViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<SASearchHistoryViewDelegate> delegate) { _delegate = std::move(delegate); }
    const UILabel::Ptr& tipsLab() const { return _tipsLab; }
    const UIButton::Ptr& deleteBtn() const { return _deleteBtn; }
    // The chips, in list order.
    std::vector<UIButton::Ptr> chips() const;

    // A chip's width for the title.
    static CGFloat calculateWidth(const std::string& title);
    void searchClick(const UIButton::Ptr& chip);
    void deleteClick();

private:
    std::vector<std::string> _sources;
    std::weak_ptr<SASearchHistoryViewDelegate> _delegate;
    UILabel::Ptr _tipsLab;
    UIButton::Ptr _deleteBtn;
};
