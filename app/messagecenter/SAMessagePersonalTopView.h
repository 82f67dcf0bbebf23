#pragma once
// The to-do header of the personal messages: a title over one row per open to-do, or a line saying there is
// none. A tap on any row runs the block; which to-do was tapped does not matter (they all lead to my shares).

#include <functional>
#include <memory>
#include <vector>

#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"
#include "messagecenter/SAMessagePersonalTodoModel.h"

class SAMessagePersonalTopView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalTopView>;
    using Block = std::function<void()>;

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;

    const std::vector<SAMessagePersonalTodoModel::Ptr>& dataSource() const { return _dataSource; }
    // Stores the to-dos, shows tipsLab only while there are none, and reloads the rows.
    void setDataSource(std::vector<SAMessagePersonalTodoModel::Ptr> dataSource);
    const Block& messagePersonalTopBlock() const { return _messagePersonalTopBlock; }
    void setMessagePersonalTopBlock(Block block) { _messagePersonalTopBlock = std::move(block); }

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& tipsLab() const { return _tipsLab; }
    const UITableView::Ptr& containerView() const { return _containerView; }

    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

private:
    std::vector<SAMessagePersonalTodoModel::Ptr> _dataSource;
    Block _messagePersonalTopBlock;
    UIView::Ptr _strip, _separator;
    UILabel::Ptr _titleLab, _tipsLab;
    UITableView::Ptr _containerView;
    bool _hasTopLine = false;
};
