#pragma once
// The package picker of the purchase page: under a heading, the packages on sale as tiles in two columns
// (buttons tagged 400 + index, each holding its image view tagged 100), the chosen one in gold. Every tap is
// reported to the page first, then the tiles are restyled. A new list chooses tile 0 again.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "cloud/SACloudStorageGoodsModel.h"

class SACloudServiceComboBoxCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SACloudServiceComboBoxCell>;
    using SelectBlock = std::function<void(const NSIndexPath& indexPath, const SACloudStorageGoodsModel::Ptr& model)>;
    static constexpr const char* reuseIdentifier = "SACloudServiceComboBoxCell";
    static constexpr NSInteger tileTagBase = 400;
    static constexpr NSInteger tileImageTag = 100;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const std::vector<SACloudStorageGoodsModel::Ptr>& dataSource() const { return _dataSource; }
    // Rebuilds every tile; tile 0 chosen.
    void setDataSource(std::vector<SACloudStorageGoodsModel::Ptr> dataSource);
    const SelectBlock& serviceBoxSelectIndexBlock() const { return _serviceBoxSelectIndexBlock; }
    void setServiceBoxSelectIndexBlock(SelectBlock block) { _serviceBoxSelectIndexBlock = std::move(block); }

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIView::Ptr& backView() const { return _backView; }
    NSInteger selectIndex() const { return _selectIndex; }

    void buttonClick(const UIButton::Ptr& button);
    // The period text of the package's expireType (10 ... 60); empty for any other value.
    static std::string getComboTimeWithModel(const SACloudStorageGoodsModel& model);
    // The price of the purchase pages: "money_mark" and price / 100 without needless zeros, the mark's first
    // occurrence in medium 14 (scaled), the digits in medium 24 (scaled); centred.
    static NSMutableAttributedString priceText(int64_t price);

    void layoutSubviews() override;

private:
    UIButton::Ptr makeTile(NSInteger index, const SACloudStorageGoodsModel& model);
    void styleTile(const UIView::Ptr& tile, bool chosen);

    std::vector<SACloudStorageGoodsModel::Ptr> _dataSource;
    SelectBlock _serviceBoxSelectIndexBlock;
    NSInteger _selectIndex = 0;
    UILabel::Ptr _titleLab;
    UIView::Ptr _backView;
    UIImage::Ptr _plainImage;
    UIImage::Ptr _chosenImage;
};
