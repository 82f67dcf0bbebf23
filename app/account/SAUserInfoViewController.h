#pragma once
// The signed-in user's avatar and nickname, and the door to the account security page. A new avatar is
// cropped square, uploaded through a pre-signed address (registered only when the upload was answered 2xx)
// and then registered with the account service; the default avatar can be restored. After a change
// "SANoticeUpdateUSerInfo" tells the home and mine pages to load the profile again.

#include <memory>
#include <optional>
#include <string>

#include "UIKit/UIImage.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UITableView.h"
#include "common/cells/LVFormSectionModel.h"
#include "common/cells/LVFormTableViewCell.h"
#include "shell/SABaseViewController.h"

class SAUserInfoFormModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAUserInfoFormModel>;

    void init();
    const std::vector<LVFormSectionModel::Ptr>& sectionArray() const { return _sectionArray; }
    void setupSections();

private:
    std::vector<LVFormSectionModel::Ptr> _sectionArray;
};

class SAUserInfoViewController : public SABaseViewController,
                                 public UITableViewDelegate,
                                 public UITableViewDataSource,
                                 public FormCellDelegate,
                                 public UIImagePickerControllerDelegate {
public:
    using Ptr = std::shared_ptr<SAUserInfoViewController>;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void changeUserAvatarAction();
    void changeUserAvatarActionWithType(NSInteger type);
    void changeAvatarActionWithModel(const LVFormItemModel::Ptr& model, const NSIndexPath& indexPath) override;
    // The cropped picture: kept and uploaded.
    void croppedImage(const UIImage::Ptr& image);
    void submitAvatarAction();
    void uploadAvatarImgWithUrl(const std::string& url);
    void changeUsernameAction();
    void submitNicknameAction();
    void loadUserInfo();

    void didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    // "avatar_<time><account>.png" with the account in URL-safe Base64 on one line ("-", "_", no padding),
    // so the name never holds "/", "+" or a line break.
    static std::string avatarObjectName(const std::string& timestamp, const std::string& account);

    const UITableView::Ptr& tableView() const { return _tableView; }
    const SAUserInfoFormModel::Ptr& formModel() const { return _formModel; }
    const std::string& recUsername() const { return _recUsername; }
    void setRecUsername(const std::string& name) { _recUsername = name; }
    const UIImage::Ptr& recAvatarImg() const { return _recAvatarImg; }
    const std::optional<std::string>& uploadAvatarKey() const { return _uploadAvatarKey; }
    LVFormItemModel::Ptr item(NSInteger section, NSInteger row) const;

private:
    void presentCrop(const UIImage::Ptr& picture);
    void registerAvatar(const std::string& name);
    void reloadAvatarRow();

    UITableView::Ptr _tableView;
    SAUserInfoFormModel::Ptr _formModel;
    std::string _recUsername;
    UIImage::Ptr _recAvatarImg;
    std::optional<std::string> _uploadAvatarKey;
};
