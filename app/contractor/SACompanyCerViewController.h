#pragma once
// The company certification form: six rows and the licence photo; editable (empty or prefilled from a record)
// or read-only (fromCerTerminal). Made with a plain initialiser, set up by its opener, then pushed. The record
// goes out only after the licence picture was uploaded (a 2xx answer); a record's licence counts as present
// only once its picture is in the photo area.

#include <memory>
#include <string>
#include <vector>

#include "ImagePicker/TZImagePickerController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UITableView.h"
#include "contractor/SACertificationInfoModel.h"
#include "contractor/SACertificationUploadView.h"
#include "contractor/SACompanyItemModel.h"
#include "contractor/SAGetFileModel.h"
#include "shell/SABaseViewController.h"

class SACompanyCerViewController : public SABaseViewController,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate,
                                   public SACertificationUploadViewDelegate,
                                   public TZImagePickerControllerDelegate,
                                   public UIImagePickerControllerDelegate {
public:
    using Ptr = std::shared_ptr<SACompanyCerViewController>;
    static constexpr NSInteger kSubmitTag = 1001;
    static constexpr CGFloat kFooterHeight = 430;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void setInfoModel(const SACertificationInfoModel::Ptr& model) { infoModel = model; }
    void setUploadImg(const UIImage::Ptr& image) { uploadImg = image; }
    void setFromCerTerminal(bool readOnly) { fromCerTerminal = readOnly; }

    void creatSourceData();
    void setupTableview();
    void submitAction();
    // Trims every row and checks it; false after the first failure (its message shown).
    bool traverseModelArray();
    void getUploadUrl();
    void startUploadFile();
    void requestForSubmit();
    void changeUserAvatarActionWithType(NSInteger type);
    // The bottom bar's height: 72, 106 with a bottom safe-area inset.
    static CGFloat bottomBarHeight();

    // SACertificationUploadViewDelegate.
    void uploadCertification() override;
    void changeUploadPhotoState() override;

    // The pickers.
    void imagePickerControllerDidFinishPickingPhotos(TZImagePickerController& picker,
                                                     const std::vector<std::shared_ptr<UIImage>>& photos,
                                                     const std::vector<PHAsset::Ptr>& assets,
                                                     bool isSelectOriginalPhoto) override;
    void didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) override;

    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    SACertificationInfoModel::Ptr infoModel;
    UIImage::Ptr uploadImg;
    bool fromCerTerminal = false;

    std::vector<SACompanyItemModel::Ptr> dataArray;
    UITableView::Ptr cerTableView;
    UIView::Ptr bottomView;
    UIButton::Ptr bottmBtn;
    SACertificationUploadView::Ptr uploadView;
    UIImageView::Ptr cerImgView;
    SAGetFileModel::Ptr fileModel;
    UIImage::Ptr selectImage;
    bool isUploadPhoto() const { return _isUploadPhoto; }
    // The camera refused: the alert that leads to the system settings.
    void showCameraDeniedAlert();

private:
    // A picture chosen with the album or the camera.
    void tookPicture(const UIImage::Ptr& image);
    std::string rowText(size_t row) const;

    bool _isUploadPhoto = false;
    bool _submitting = false;
};
