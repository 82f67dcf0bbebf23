#pragma once
// One tab of the local album: the pictures of "SASS_Capture" (curIndex 0) or the recordings of "SASS_Video"
// (curIndex 1) of the signed-in user, one table section a day, newest day first, three thumbnails a line.
// The album page drives its edit mode; a tap outside it opens the picture pager or the video player.
//
// Thumbnails are kept at the size of an item, never the pictures decoded in full. The marked item is kept by
// its file's path, so a deletion never moves the mark onto another file. An item stays listed while its file
// is still on the disk: a removal that failed keeps it and says so.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EmptyState/EmptyStateView.h"
#include "UIKit/UITableView.h"
#include "media/SAFileImageTabCell.h"
#include "media/SAFileMediaSectionModel.h"
#include "media/SAFileVideoTabCell.h"
#include "shell/SABaseViewController.h"

class SAFileListViewController : public SABaseViewController,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public FileImageTabCellDelegate,
                                 public FileVideoTabCellDelegate {
public:
    using Ptr = std::shared_ptr<SAFileListViewController>;
    using Days = std::vector<SAFileMediaSectionModel::Ptr>;
    using SelectBlock = std::function<void(bool anySelected)>;
    using FinishBlock = std::function<void()>;

    ~SAFileListViewController() override;

    // 0 pictures, 1 videos; set before the view loads.
    NSInteger curIndex() const { return _curIndex; }
    void setCurIndex(NSInteger index) { _curIndex = index; }
    // The file to mark; emptied once it is found.
    const std::string& localMediaPath() const { return _localMediaPath; }
    void setLocalMediaPath(std::string path) { _localMediaPath = std::move(path); }
    const SelectBlock& fileListSelectBlock() const { return _fileListSelectBlock; }
    void setFileListSelectBlock(SelectBlock block) { _fileListSelectBlock = std::move(block); }
    const FinishBlock& finshEditBlock() const { return _finshEditBlock; }
    void setFinshEditBlock(FinishBlock block) { _finshEditBlock = std::move(block); }

    const UITableView::Ptr& tableview();
    // The days; shared with the picture pager it opens.
    const Days& dataSource() const { return *_dataSource; }
    const std::shared_ptr<Days>& sharedDataSource() const { return _dataSource; }
    // The marked item (row = item, section = day), found by its path; nil when none is marked or its file has
    // left the list.
    std::optional<NSIndexPath> currentIndex() const;
    // Marks the item at the index path (nil or outside the data: none).
    void setCurrentIndex(const std::optional<NSIndexPath>& indexPath);
    const std::string& currentPath() const { return _currentPath; }
    bool isEdit() const { return _isEdit; }
    bool isFull() const { return _isFull; }
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }

    void viewDidLoad() override;

    // Reads the folder; run once when the view loads.
    void loadData();
    void editDataWithType(NSInteger type, bool edit);
    void selectDataWithType(NSInteger type, bool selectAll);
    int getCurrentNumber() const;
    void deleteData();
    void calculateSelectCount();
    void resetData();
    // Scrolls the marked row to the table's bottom edge (or, near the top, shows it whole).
    void calculateTableViewOffset();
    // The viewers' blocks.
    void fileImageSweep(const NSIndexPath& indexPath);
    void fileImagePreviewDelete(const NSIndexPath& indexPath);
    void fileVideoPreviewDelete(const SAFileMediaModel::Ptr& model, NSInteger day, NSInteger item);

    // The size an item's thumbnail is kept at, in pixels of the main screen.
    static CGSize thumbnailPixelSize();

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0; }
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) override {}
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    // The day's header text: today's word or "yyyy-MM-dd"; "--" outside the data.
    std::string sectionTitle(NSInteger section) const;

    void didClickFileImageIndex(NSInteger item, const NSIndexPath& indexPath) override;
    void didSelectMediaItem(const SAFileMediaModel::Ptr& model, NSInteger item, const NSIndexPath& indexPath) override;
    void didClickFileVideoIndex(NSInteger item, const NSIndexPath& indexPath) override;
    void didSelectVideoMediaItem(const SAFileMediaModel::Ptr& model, NSInteger item, const NSIndexPath& indexPath) override;

private:
    void reloadTable();
    void putSelection(const SAFileMediaModel::Ptr& model, NSInteger item, const NSIndexPath& indexPath);
    SAFileMediaModel::Ptr itemAt(NSInteger day, NSInteger item) const;
    // Removes the file; false (with the failure text) when it is still on the disk.
    bool removeFile(const std::string& path);
    void openPager(const NSIndexPath& indexPath);
    void openPlayer(const NSIndexPath& indexPath);

    NSInteger _curIndex = 0;
    std::string _localMediaPath;
    SelectBlock _fileListSelectBlock;
    FinishBlock _finshEditBlock;
    UITableView::Ptr _tableview;
    std::shared_ptr<Days> _dataSource = std::make_shared<Days>();
    std::string _currentPath;
    bool _isEdit = false;
    bool _isFull = false;
    std::shared_ptr<EmptyStateView> _emptyState;
};
