#pragma once
// The mine tab's root page; made by class name with a plain initialiser. The account header, a menu row
// (shares, album, orders) and three rows (certification, settings, about with a dot for a newer version).
// It loads the profile, checks the version, changes or clears the avatar, cancels hanging account requests
// when the phone has no real network, and shows its guide once.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ImagePicker/TZImagePickerController.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UITableView.h"
#include "mine/SAMineTopView.h"
#include "shell/SABaseViewController.h"

class SAMineViewController : public SABaseViewController,
                             public UITableViewDataSource,
                             public UITableViewDelegate,
                             public TZImagePickerControllerDelegate,
                             public UIImagePickerControllerDelegate {
public:
    using Ptr = std::shared_ptr<SAMineViewController>;

    // The watchdog's delay after start-up, in seconds.
    static constexpr double kRealNetWatchdogDelay = 5;

    struct RowData {
        std::string title;
        std::string icon;
    };

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    ~SAMineViewController() override;

    void initData();
    // Reloads the profile; also the target of "SANoticeUpdateUSerInfo".
    void loadUserInfo();
    void getAppVersion();
    // The certification row's tap.
    void requestForState();
    void gotoEditUserInfoVC();
    void changeUserAvatarAction();
    // 0 camera, 1 album, 2 clear.
    void changeUserAvatarActionWithType(NSInteger type);
    void submitAvatarAction();
    void uploadAvatarImgWithUrl(const std::string& url);
    void guideAlert();

    const SAMineTopView::Ptr& loginTopView();
    const UITableView::Ptr& tableView();
    const std::vector<RowData>& dataSource() const { return _dataSource; }
    bool needUpdate() const { return _needUpdate; }
    const UIImage::Ptr& recAvatarImg() const { return _recAvatarImg; }
    const std::optional<std::string>& uploadAvatarKey() const { return _uploadAvatarKey; }

    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    void imagePickerControllerDidFinishPickingPhotos(TZImagePickerController& picker,
                                                     const std::vector<std::shared_ptr<UIImage>>& photos,
                                                     const std::vector<PHAsset::Ptr>& assets,
                                                     bool isSelectOriginalPhoto) override;
    void didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) override;
    // The camera refused: the alert that leads to the system settings.
    void showCameraDeniedAlert();

private:
    void menuItemTapped(NSInteger index);
    void presentCrop(const UIImage::Ptr& picture);
    void registerAvatar(const std::string& name);

    SAMineTopView::Ptr _loginTopView;
    UITableView::Ptr _tableView;
    std::vector<RowData> _dataSource;
    bool _needUpdate = false;
    UIImage::Ptr _recAvatarImg;
    std::optional<std::string> _uploadAvatarKey;
    bool _asking = false;
    bool _observing = false;
};
