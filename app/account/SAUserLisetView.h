#pragma once
// The drop-down of remembered accounts under the login page's account field: one 40-point row per account
// (at most five shown), the first in blue. Its height is min(count, 5) x 40; the caller places it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"

class SAUserLisetView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAUserLisetView>;
    using Handler = std::function<void(const std::string& account, const std::string& sAccount, NSUInteger left,
                                       bool isDelete)>;

    void initWithFrame(CGRect frame) override;

    const UITableView::Ptr& tableView() const { return _tableView; }
    const std::vector<std::string>& accountArr() const { return _accountArr; }
    void setUserLisetViewHandler(Handler handler) { _handler = std::move(handler); }

    // The accounts again from the store; the height stays.
    void reload();
    // A row's tap (isDelete NO) or its delete button (YES).
    void cellDidClicked(const std::string& account, const std::string& sAccount, bool isDelete);

    void layoutSubviews() override;
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 40; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 0.01; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void fitHeight();
    UITableView::Ptr _tableView;
    std::vector<std::string> _accountArr;
    Handler _handler;
};
