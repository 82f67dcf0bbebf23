#pragma once
// A scrolling list of rows in sections.
//
// Rows are tiled in layoutSubviews (after every offset change): only the cells of the rows on screen
// (and 20 points beyond each edge) exist as the table's subviews; a cell leaving the screen is hidden
// and kept for dequeueReusableCellWithIdentifier, so scrolling through thousands of rows makes only a
// screenful of cells. The geometry (row tops, section heights) is kept in arrays and searched, so a
// frame costs the same for 10 rows or 10,000.
//
// Heights: heightForRowAtIndexPath (default rowHeight, 44), UITableViewAutomaticDimension (the
// cell's sizeThatFits at the table's width — a stand-in for constraint-based fitting), and estimates:
// with estimatedRowHeight above 0 (or automatic row heights), rows not yet shown count their estimate
// and get their real height when first tiled. Without estimates every height is asked at reload.
//
// Updates (insert/delete/reload rows and sections, inside beginUpdates/endUpdates or not): the data
// source must already hold the new state. The table checks the new counts against the old ones and the
// changes; a mismatch is reported (NSLog and lastUpdateInconsistency) and the table reloads instead of
// crashing as the platform did. Cells of rows that stay keep their cells and selection; the rows move
// at once (row animations are accepted and not played).
//
// Selection: a tap on a row highlights it while the finger is down and selects it on lift, with the
// delegate's shouldHighlight / willSelect / didSelect (and willDeselect / didDeselect for the row it
// replaces); scrolling cancels the touch. A row whose cell does not take touches
// (userInteractionEnabled off) is neither highlighted nor selected by them. selectRowAtIndexPath and deselectRowAtIndexPath call no delegate.
//
// Swipe to delete: a leftward drag on a row with actions (trailingSwipeActionsConfiguration, else
// editActionsForRowAtIndexPath, else a Delete button when the data source can edit the row and its
// editing style is Delete) reveals the buttons in a UITableViewCellSwipeContainerView (see
// UISwipeActionPullView.h) placed over the row as the table's direct subview; past half their width the
// row stays open. A tap on a button runs its action; a tap elsewhere closes the row.
//
// Differences from the platform, by design: canEditRowAtIndexPath answers NO unless the data source says
// otherwise (the platform answered YES when commitEditingStyle was implemented, which C++ cannot see);
// estimatedRowHeight is 0 unless set (the iOS 10 behaviour).
// The row tops live in one array searched by bisection, so tiling a frame costs the same for any number of
// rows. A whole-screen scroll costs about 1.2 to 1.3 times a bare Cairo/Pango drawing of the same rows
// (bench/bench_table_scroll.cpp).
// Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIContextualAction.h"
#include "UIKit/UIReusePool.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITableViewHeaderFooterView.h"
#include "UIKit/UITableViewRowAction.h"

#include "UIKit/Forward.h"

inline constexpr CGFloat UITableViewAutomaticDimension = -1;

enum UITableViewStyle : NSInteger {
    UITableViewStylePlain,
    UITableViewStyleGrouped,
};

enum UITableViewRowAnimation : NSInteger {
    UITableViewRowAnimationFade,
    UITableViewRowAnimationRight,
    UITableViewRowAnimationLeft,
    UITableViewRowAnimationTop,
    UITableViewRowAnimationBottom,
    UITableViewRowAnimationNone,
    UITableViewRowAnimationMiddle,
    UITableViewRowAnimationAutomatic = 100,
};

enum UITableViewScrollPosition : NSInteger {
    UITableViewScrollPositionNone,
    UITableViewScrollPositionTop,
    UITableViewScrollPositionMiddle,
    UITableViewScrollPositionBottom,
};

enum UITableViewCellSeparatorStyle : NSInteger {
    UITableViewCellSeparatorStyleNone,
    UITableViewCellSeparatorStyleSingleLine,
    UITableViewCellSeparatorStyleSingleLineEtched,
};

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual NSInteger numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) = 0;
    virtual UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) = 0;
    // Empty: no title.
    virtual std::string titleForHeaderInSection(UITableView&, NSInteger) { return {}; }
    virtual std::string titleForFooterInSection(UITableView&, NSInteger) { return {}; }
    virtual bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) { return false; }
    virtual void commitEditingStyle(UITableView&, UITableViewCellEditingStyle, const NSIndexPath&) {}
};

// Height methods answer the table's settings by default; UITableViewAutomaticDimension for a header or
// footer means the style's standard height for what the section shows.
class UITableViewDelegate : public UIScrollViewDelegate {
public:
    virtual CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath);
    virtual CGFloat estimatedHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath);
    virtual CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section);
    virtual CGFloat heightForFooterInSection(UITableView& tableView, NSInteger section);
    virtual UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) { return nullptr; }
    virtual UIView::Ptr viewForFooterInSection(UITableView&, NSInteger) { return nullptr; }
    virtual void willDisplayCell(UITableView&, const UITableViewCell::Ptr&, const NSIndexPath&) {}
    virtual void didEndDisplayingCell(UITableView&, const UITableViewCell::Ptr&, const NSIndexPath&) {}
    virtual bool shouldHighlightRowAtIndexPath(UITableView&, const NSIndexPath&) { return true; }
    // nullopt: no selection; another path selects that row instead.
    virtual std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual std::optional<NSIndexPath> willDeselectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual void didDeselectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual void accessoryButtonTappedForRowWithIndexPath(UITableView&, const NSIndexPath&) {}
    virtual UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) {
        return UITableViewCellEditingStyleDelete;
    }
    virtual UISwipeActionsConfiguration::Ptr trailingSwipeActionsConfigurationForRowAtIndexPath(UITableView&,
                                                                                               const NSIndexPath&) {
        return nullptr;
    }
    virtual std::vector<UITableViewRowAction::Ptr> editActionsForRowAtIndexPath(UITableView&, const NSIndexPath&) {
        return {};
    }
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&, const NSIndexPath&) {
        return "Delete";
    }
    // Around a row's swipe actions showing (the buttons exist when willBegin is called).
    virtual void willBeginEditingRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual void didEndEditingRowAtIndexPath(UITableView&, const std::optional<NSIndexPath>&) {}
};

class UITableView : public UIScrollView {
public:
    using Ptr = std::shared_ptr<UITableView>;
    using CellFactory = std::function<UITableViewCell::Ptr(const std::string& reuseIdentifier)>;
    using HeaderFooterFactory = std::function<UITableViewHeaderFooterView::Ptr(const std::string& reuseIdentifier)>;

    void initWithFrame(CGRect frame) override { initWithFrame(frame, UITableViewStylePlain); }
    // The rows make the content size, not constraints to the table's edges.
    bool constraintsSizeContent() const override { return false; }
    virtual void initWithFrame(CGRect frame, UITableViewStyle style);
    static Ptr tableViewWithFrame(CGRect frame, UITableViewStyle style);
    // Called at the end of initWithFrame:style: for every table made in code (the application sets its
    // section-header padding there). Process-wide; nil removes it.
    static void setInitHook(std::function<void(UITableView&)> hook);

    UITableViewStyle style() const { return _style; }
    std::weak_ptr<UITableViewDataSource> dataSource() const { return _dataSource; }
    void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource);
    std::weak_ptr<UITableViewDelegate> tableDelegate() const { return _tableDelegate; }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<UITableViewDelegate> delegate);

    // Reuse.
    void registerCellFactory(const std::string& identifier, CellFactory factory);
    // registerClass:forCellReuseIdentifier: — cells made with initWithStyle(default, identifier).
    template <class T> void registerClass(const std::string& identifier) {
        registerCellFactory(identifier, [](const std::string& id) {
            auto cell = NSAlloc<T>();
            cell->initWithStyle(UITableViewCellStyleDefault, id);
            return std::static_pointer_cast<UITableViewCell>(cell);
        });
    }
    void registerHeaderFooterFactory(const std::string& identifier, HeaderFooterFactory factory);
    template <class T> void registerHeaderFooterClass(const std::string& identifier) {
        registerHeaderFooterFactory(identifier, [](const std::string& id) {
            auto view = NSAlloc<T>();
            view->initWithReuseIdentifier(id);
            return std::static_pointer_cast<UITableViewHeaderFooterView>(view);
        });
    }
    // A kept cell of the identifier (prepared for reuse), else nil.
    UITableViewCell::Ptr dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Also makes one from the registered factory; nil (and a log line) when none is registered.
    UITableViewCell::Ptr dequeueReusableCellWithIdentifier(const std::string& identifier, const NSIndexPath& indexPath);
    UITableViewHeaderFooterView::Ptr dequeueReusableHeaderFooterViewWithIdentifier(const std::string& identifier);

    // Settings.
    CGFloat rowHeight() const { return _rowHeight; }
    void setRowHeight(CGFloat height);
    CGFloat estimatedRowHeight() const { return _estimatedRowHeight; }
    void setEstimatedRowHeight(CGFloat height);
    CGFloat sectionHeaderHeight() const { return _sectionHeaderHeight; }
    void setSectionHeaderHeight(CGFloat height);
    CGFloat sectionFooterHeight() const { return _sectionFooterHeight; }
    void setSectionFooterHeight(CGFloat height);
    // Kept as set (0 unless set); sections always take the heights above or the delegate's.
    CGFloat estimatedSectionHeaderHeight() const { return _estimatedSectionHeaderHeight; }
    void setEstimatedSectionHeaderHeight(CGFloat height) { _estimatedSectionHeaderHeight = height; }
    CGFloat estimatedSectionFooterHeight() const { return _estimatedSectionFooterHeight; }
    void setEstimatedSectionFooterHeight(CGFloat height) { _estimatedSectionFooterHeight = height; }
    // Space above each section header (iOS 15); automatic: 22 points in plain tables above a header,
    // none in grouped ones (whose standard header heights hold the gap).
    CGFloat sectionHeaderTopPadding() const { return _sectionHeaderTopPadding; }
    void setSectionHeaderTopPadding(CGFloat padding);
    UIView::Ptr tableHeaderView() const { return _tableHeaderView; }
    void setTableHeaderView(UIView::Ptr view);
    UIView::Ptr tableFooterView() const { return _tableFooterView; }
    void setTableFooterView(UIView::Ptr view);
    UITableViewCellSeparatorStyle separatorStyle() const { return _separatorStyle; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style);
    UIColor::Ptr separatorColor() const { return _separatorColor; }
    void setSeparatorColor(UIColor::Ptr color);
    // The cells' separator inset unless a cell sets its own.
    UIEdgeInsets separatorInset() const { return _separatorInset; }
    void setSeparatorInset(UIEdgeInsets inset);

    // Data.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
    void reloadSections(const std::set<NSInteger>& sections, UITableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
    void insertSections(const std::set<NSInteger>& sections, UITableViewRowAnimation animation);
    void deleteSections(const std::set<NSInteger>& sections, UITableViewRowAnimation animation);
    void beginUpdates();
    void endUpdates();
    // The updates run inside begin/endUpdates; the completion runs on the next run-loop turn.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool finished)> completion);
    // The last mismatch between the data source and the updates; empty when none since the last reload.
    const std::string& lastUpdateInconsistency() const { return _inconsistency; }

    // Geometry (content coordinates).
    NSInteger numberOfSections() const { return NSInteger(_sections.size()); }
    NSInteger numberOfRowsInSection(NSInteger section) const;
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath) const;
    CGRect rectForSection(NSInteger section) const;
    CGRect rectForHeaderInSection(NSInteger section) const;
    CGRect rectForFooterInSection(NSInteger section) const;
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const;
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell::Ptr& cell) const;
    // nil unless the row is on screen.
    UITableViewCell::Ptr cellForRowAtIndexPath(const NSIndexPath& indexPath) const;
    std::vector<UITableViewCell::Ptr> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleRows() const;
    UIView::Ptr headerViewForSection(NSInteger section) const;
    UIView::Ptr footerViewForSection(NSInteger section) const;
    void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated);

    // Selection.
    bool allowsSelection() const { return _allowsSelection; }
    void setAllowsSelection(bool value) { _allowsSelection = value; }
    bool allowsMultipleSelection() const { return _allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool value) { _allowsMultipleSelection = value; }
    bool allowsSelectionDuringEditing() const { return _allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool value) { _allowsSelectionDuringEditing = value; }
    // nil path clears the selection.
    void selectRowAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool animated,
                              UITableViewScrollPosition position);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
    std::optional<NSIndexPath> indexPathForSelectedRow() const;
    std::vector<NSIndexPath> indexPathsForSelectedRows() const;

    // Editing.
    bool isEditing() const { return _editing; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);
    // The row whose swipe actions show; nil when none.
    std::optional<NSIndexPath> swipedRow() const { return _swipeRow; }
    // Shows a row's trailing actions as a finished swipe would; false when it has none.
    bool showSwipeActionsForRow(const NSIndexPath& indexPath);
    void hideSwipeActions();

    void layoutSubviews() override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

private:
    struct Section {
        CGFloat top = 0;  // the header's top (padding included above it)
        CGFloat padding = 0, header = 0, footer = 0;
        NSInteger firstRow = 0, rows = 0;  // rows in the flat arrays
        std::string headerTitle, footerTitle;
    };
    struct Update {
        std::set<NSInteger> deletedSections, insertedSections, reloadedSections;
        std::map<NSInteger, std::set<NSInteger>> deletedRows, insertedRows;  // by old / new section
        std::set<NSIndexPath> reloadedRows;
    };
    struct Swipe;

    std::shared_ptr<UITableViewDataSource> source() const { return _dataSource.lock(); }
    std::shared_ptr<UITableViewDelegate> tableDelegateObject() const { return _tableDelegate.lock(); }
    void rebuildGeometry();
    void recomputeTops(NSInteger fromSection);
    CGFloat standardHeaderHeight(NSInteger section, const std::string& title, bool hasView) const;
    CGFloat standardFooterHeight(NSInteger section, const std::string& title, bool hasView) const;
    CGFloat measureRow(const NSIndexPath& indexPath, const UITableViewCell::Ptr& cell);
    NSInteger flatIndex(const NSIndexPath& indexPath) const;
    NSIndexPath indexPathForFlat(NSInteger flat) const;
    bool validIndexPath(const NSIndexPath& indexPath) const;
    void tile();
    void recycleCell(const NSIndexPath& indexPath, const UITableViewCell::Ptr& cell);
    void configureCell(const UITableViewCell::Ptr& cell, const NSIndexPath& indexPath);
    void tileHeadersAndFooters(CGFloat top, CGFloat bottom);
    UIView::Ptr makeHeaderFooter(NSInteger section, bool header);
    void placeTableHeaderAndFooter();
    void applyUpdate(const Update& update);
    std::optional<NSIndexPath> mapIndexPath(const NSIndexPath& old, const Update& update,
                                            const std::vector<NSInteger>& oldCounts) const;
    void tapRow(const NSIndexPath& indexPath);
    void setHighlightedRow(const std::optional<NSIndexPath>& indexPath);
    void handleSwipe();
    bool buildSwipeActions(const NSIndexPath& indexPath);
    void setSwipeReveal(CGFloat reveal);
    void runSwipeAction(size_t index);

    UITableViewStyle _style = UITableViewStylePlain;
    std::weak_ptr<UITableViewDataSource> _dataSource;
    std::weak_ptr<UITableViewDelegate> _tableDelegate;
    UIReusePool<UITableViewCell> _cellPool;
    UIReusePool<UITableViewHeaderFooterView> _headerFooterPool;
    std::vector<UITableViewHeaderFooterView::Ptr> _titleViews;  // kept title headers and footers

    CGFloat _rowHeight = UITableViewCell::defaultHeight;
    CGFloat _estimatedRowHeight = 0;
    CGFloat _estimatedSectionHeaderHeight = 0;
    CGFloat _estimatedSectionFooterHeight = 0;
    CGFloat _sectionHeaderHeight = UITableViewAutomaticDimension;
    CGFloat _sectionFooterHeight = UITableViewAutomaticDimension;
    CGFloat _sectionHeaderTopPadding = UITableViewAutomaticDimension;
    UIView::Ptr _tableHeaderView, _tableFooterView;
    UITableViewCellSeparatorStyle _separatorStyle = UITableViewCellSeparatorStyleSingleLine;
    UIColor::Ptr _separatorColor;
    UIEdgeInsets _separatorInset{0, 15, 0, 0};

    // Geometry, flat over all rows.
    std::vector<Section> _sections;
    std::vector<CGFloat> _rowTops, _rowHeights;
    std::vector<char> _rowMeasured;
    bool _needsReload = true;
    bool _usesEstimates = false;
    CGFloat _laidOutWidth = -1;
    std::string _inconsistency;
    int _updateDepth = 0;
    Update _pending;

    std::map<NSIndexPath, UITableViewCell::Ptr> _visibleCells;
    std::map<NSInteger, UIView::Ptr> _visibleHeaders, _visibleFooters;

    std::set<NSIndexPath> _selected;
    bool _allowsSelection = true, _allowsMultipleSelection = false, _allowsSelectionDuringEditing = false;
    std::optional<NSIndexPath> _touchedRow;
    bool _touchOnSwipeButtons = false;
    bool _editing = false;

    UIPanGestureRecognizer::Ptr _swipePan;
    std::optional<NSIndexPath> _swipeRow;
    std::shared_ptr<Swipe> _swipe;
};
