#pragma once
// The feedback form: the type rows, the description, the pictures strip and the submit row in one
// collection view under the drawn bar, whose right button opens the user's earlier feedback. All state lives
// in the view model, which also submits; a submission the service accepts ends in the thank-you alert,
// whose button pops the form. Main thread only.

#include <string>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UINavigationController.h"
#include "mine/feedback/SAFeedbackViewModel.h"
#include "shell/BasicViewController.h"

class SAFeedbackViewC : public BasicViewController,
                        public UICollectionViewDataSource,
                        public UICollectionViewDelegateFlowLayout,
                        public UINavigationControllerDelegate {
public:
    using Ptr = std::shared_ptr<SAFeedbackViewC>;
    // The header reuse identifiers of the type, description and pictures sections.
    static constexpr const char* kHeaderTypeID = "kHeaderTypeID";
    static constexpr const char* kHeaderIdeaID = "kHeaderIdeaID";
    static constexpr const char* kHeaderSelectPicID = "kHeaderSelectPicID";

    const UICollectionView::Ptr& mainCollectionView();
    const std::vector<std::string>& sectionArray() const { return _sectionArray; }
    const SAFeedbackViewModel::Ptr& feedbackViewModel();
    const NSIndexPath& curIndexPath() const { return _curIndexPath; }
    std::shared_ptr<UINavigationController> navController() const { return _navController.lock(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() const override { return UIStatusBarStyleDefault; }

    void submitFeedback();
    // The thank-you alert after an accepted submission.
    void showSuccessAlert();

    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override { return NSInteger(_sectionArray.size()); }
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    UICollectionReusableView::Ptr viewForSupplementaryElementOfKind(UICollectionView& collectionView, const std::string& kind,
                                                                   const NSIndexPath& indexPath) override;
    CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& indexPath) override;
    UIEdgeInsets insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) override;
    CGFloat minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override { return 0; }
    CGFloat minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override { return 0; }
    CGSize referenceSizeForHeaderInSection(UICollectionView& collectionView, UICollectionViewLayout&, NSInteger section) override;
    CGSize referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) override { return CGSizeZero; }
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;

    void willShowViewController(UINavigationController& navigationController, const UIViewController::Ptr& viewController,
                                bool animated) override;

private:
    std::string sectionAt(NSInteger section) const;

    UICollectionView::Ptr _mainCollectionView;
    std::vector<std::string> _sectionArray;
    SAFeedbackViewModel::Ptr _feedbackViewModel;
    NSIndexPath _curIndexPath = NSIndexPath::indexPathForItem(0, 0);
    std::weak_ptr<UINavigationController> _navController;
};
