#pragma once
// A row of the certification form: the section strip (row 0 only), the item name with its red required
// mark and the input, whose edits go back into the row's model.

#include <memory>
#include <string>

#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "common/controls/XXTextField.h"
#include "contractor/SACompanyItemModel.h"

class SACompanyCerCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SACompanyCerCell>;
    static constexpr const char* kReuseIdentifier = "SACompanyCerCell";
    static constexpr CGFloat kStripHeight = 19.5;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    void configWithModel(const SACompanyItemModel::Ptr& model);

    std::weak_ptr<UILabel> sectionName;
    std::weak_ptr<UILabel> itemName;
    std::weak_ptr<XXTextField> inputTF;
    std::weak_ptr<UIView> topView;
    // The top strip's height: 19.5 on row 0, 0 elsewhere.
    CGFloat topviewH = kStripHeight;
    SACompanyItemModel::Ptr model;

private:
    UIView::Ptr _topView;
    UILabel::Ptr _sectionName;
    UILabel::Ptr _itemName;
    XXTextField::Ptr _inputTF;
};
