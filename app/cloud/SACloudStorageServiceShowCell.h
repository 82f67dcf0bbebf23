#pragma once
// The second row of a channel's cloud-storage page: a heading and a fixed, unscrolling grid of the eight
// features of the service (two rows of four). Shows nothing of the channel and answers no tap.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"

class SACloudStorageServiceShowCell : public UITableViewCell,
                                      public UICollectionViewDataSource,
                                      public UICollectionViewDelegateFlowLayout {
public:
    using Ptr = std::shared_ptr<SACloudStorageServiceShowCell>;
    static constexpr const char* reuseIdentifier = "SACloudStorageServiceShowCell";
    static constexpr NSInteger featureCount = 8;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    // The localised "cloud_service_option1" to "cloud_service_option8".
    const std::vector<std::string>& titles() const { return _titles; }
    // Made on first use.
    const UILabel::Ptr& titleLab();
    const UICollectionView::Ptr& collectionView();

    NSInteger numberOfItemsInSection(UICollectionView& collectionView, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView,
                                                     const NSIndexPath& indexPath) override;
    CGSize sizeForItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                  const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override {}
    void setSelected(bool selected, bool animated) override { UITableViewCell::setSelected(selected, animated); }


private:
    void setUI();

    std::vector<std::string> _titles;
    UILabel::Ptr _titleLab;
    UICollectionView::Ptr _collectionView;
};
