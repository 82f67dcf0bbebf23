#pragma once
// The local album: a pictures tab (0) and a videos tab (1) under a menu bar, each a day list. Opened from the
// "mine" menu with init (pictures first, the tabs swipe) or right after a capture with initWithLocalPath (that
// file's tab, no swiping, the file marked). The page owns the navigation buttons and the delete bar of the edit
// mode, which always acts on the tab shown.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "WMPageController/WMPageController.h"
#include "media/SAFileListViewController.h"

class SAFileMainViewController : public WMPageController,
                                 public WMPageControllerDataSource,
                                 public WMPageControllerDelegate {
public:
    using Ptr = std::shared_ptr<SAFileMainViewController>;

    void init() override;
    // ".mp4" selects the videos tab, any other path the pictures tab.
    void initWithLocalPath(const std::string& localPath);
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    const std::vector<std::string>& titleArr() const { return _titleArr; }
    const std::string& localMediaPath() const { return _localMediaPath; }
    const SAFileListViewController::Ptr& fileImageVC();
    const SAFileListViewController::Ptr& fileVideoVC();
    const UIButton::Ptr& backBtn() const { return _backBtn; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }
    const UIButton::Ptr& editBtn() const { return _editBtn; }
    const UIButton::Ptr& cancelBtn() const { return _cancelBtn; }
    const UIButton::Ptr& deleteBtn();
    bool isEdit() const { return _isEdit; }
    // The list of the tab shown.
    SAFileListViewController::Ptr shownList();

    void setNavi();
    void editAction();
    void cancelAction();
    void selectAction();
    void deleteAction();
    void backAction();
    void back();
    // 1 portrait, 3 landscape-right.
    void setDeviceOrientation(int orientation);
    bool shouldAutorotate() const override { return true; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
        return UIInterfaceOrientationMaskPortrait;
    }

    NSInteger numbersOfChildControllersInPageController(WMPageController&) override;
    std::string titleAtIndex(WMPageController&, NSInteger index) override;
    UIViewController::Ptr viewControllerAtIndex(WMPageController&, NSInteger index) override;
    CGRect preferredFrameForMenuView(WMPageController&, WMMenuView&) override;
    CGRect preferredFrameForContentView(WMPageController&, UIScrollView&) override;
    // Another tab tapped while editing: the edit mode ends first.
    void menuViewDidTapIndex(WMMenuView& menu, NSInteger index, NSInteger currentIndex) override;
    // A drag of the pages ended while editing: both lists leave the edit mode.
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;

private:
    void layoutDeleteBar();
    SAFileListViewController::Ptr makeList(NSInteger index);

    std::vector<std::string> _titleArr;
    std::string _localMediaPath;
    SAFileListViewController::Ptr _fileImageVC, _fileVideoVC;
    UIButton::Ptr _backBtn, _selectBtn, _editBtn, _cancelBtn, _deleteBtn;
    bool _isEdit = false;
};
