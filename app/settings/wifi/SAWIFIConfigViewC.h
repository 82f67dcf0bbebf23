#pragma once
// The Wi-Fi page of an online cloud device: its card, the network it is on now and the networks it sees
// (each name once, the current one left out). Choosing one presents the connect pop-up; when the device
// does not reach it the Wi-Fi change failure page opens with the serial, when it does the page pops.

#include <string>
#include <vector>

#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "settings/wifi/SAWIFIConfigViewModel.h"
#include "settings/wifi/SAWIFIConnectAlertVC.h"
#include "shell/BasicViewController.h"

class SAWIFIConfigViewC : public BasicViewController,
                          public UICollectionViewDataSource,
                          public UICollectionViewDelegateFlowLayout {
public:
    using Ptr = std::shared_ptr<SAWIFIConfigViewC>;

    const std::vector<std::string>& sectionArray() const { return _sectionArray; }
    const UICollectionView::Ptr& mainCollectionView() const { return _mainCollectionView; }
    const SAWIFIConfigViewModel::Ptr& configViewModel() const { return _configViewModel; }

    void viewDidLoad() override;

    void setDeviceInfo();
    void refreshRequest();
    void getCurrentWifiInfoRequest();
    void getUsableWifiListRequest();
    void currentWifiConfig();
    // The pop-up's outcome.
    void connectFinished(bool failed);
    // A tap on the visible network at this index, as the collection view reports it.
    void chooseNetworkAt(NSInteger item);

    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override { return NSInteger(_sectionArray.size()); }
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    UICollectionReusableView::Ptr viewForSupplementaryElementOfKind(UICollectionView& collectionView, const std::string& kind,
                                                                   const NSIndexPath& indexPath) override;
    CGSize sizeForItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout&, const NSIndexPath& indexPath) override;
    UIEdgeInsets insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) override;
    CGFloat minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override { return 0; }
    CGFloat minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override { return 0; }
    CGSize referenceSizeForHeaderInSection(UICollectionView& collectionView, UICollectionViewLayout&, NSInteger section) override;
    CGSize referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) override { return CGSizeZero; }
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;

private:
    NSDictionary where() const;
    void showEmpty();
    std::string sectionAt(NSInteger section) const;

    std::vector<std::string> _sectionArray;
    UICollectionView::Ptr _mainCollectionView;
    SAWIFIConfigViewModel::Ptr _configViewModel = NSNew<SAWIFIConfigViewModel>();
};
