#pragma once
// The hidden developer options page the about page opens after the access code: four rows export one log
// folder of Documents each as Documents/<folder>.zip through the share sheet, two switches store the debug
// flags "Show_ConnectType" and "accountCenterLOG". The archive is written on a background queue while the HUD
// shows; the sheet (or a failure text, the partial file removed) follows on the main queue.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UITableView.h"
#include "common/cells/SASetingBaseCell.h"
#include "common/cells/SASetingBaseModel.h"
#include "shell/SABaseViewController.h"

class SAMeHandleViewC : public SABaseViewController,
                        public UITableViewDataSource,
                        public UITableViewDelegate,
                        public CellButtonClickDelegate {
public:
    using Ptr = std::shared_ptr<SAMeHandleViewC>;
    // What a row's tap or switch does.
    enum ContentType : int32_t {
        kNimbravaLog = 1, kProjectLog = 2, kPushLog = 3, kRequestLog = 4, kShowConnectType = 5, kAccountLog = 7,
    };

    void viewDidLoad() override;
    // Builds the six rows from user defaults and reloads the table.
    void handleData();
    // Exports Documents/<fileName> as Documents/<fileName>.zip; nothing but the HUD's flash when the folder
    // is missing.
    void getFilePathFileName(const std::string& fileName);
    // Writes Documents/<fileName>.zip (replacing an older one) with every entry under "<fileName>/"; the path
    // of the archive, or "" when it could not be written (the partial file removed). Any thread.
    static std::string zipFolderMethodFileName(const std::string& fileName, const std::string& document);

    const UITableView::Ptr& tableView() const { return _tableView; }
    const std::vector<SASetingBaseModel::Ptr>& sourceArray() const { return _sourceArray; }
    // An export is between its tap and its sheet (or failure text).
    bool isExporting() const { return _exporting; }

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 1; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_sourceArray.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.001; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForFooterInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void cellButtonClickCallBackIndexPath(const NSIndexPath& indexPath, bool btnStatus) override;

private:
    UITableView::Ptr _tableView;
    std::vector<SASetingBaseModel::Ptr> _sourceArray;
    bool _exporting = false;
};
