#pragma once
// A tree shown as a table: the data source gives the children of an item (nil is the root), the tree keeps
// which items are expanded and shows the expanded items' children below them, one level deeper. A tap on a
// row tells the delegate, then expands or collapses the row when its item has children. Items are told apart
// by identity. Expanding and collapsing only rebuild the tree's own row list; the table reloads once at the
// next layout, so expanding hundreds of rows in a row costs one reload. Like the table, the tree asks for
// cells of the visible rows only. A host that knows its tree can make the shown rows (TreeView::Rows) off
// the main thread and show them with one reload. Main thread only, apart from making Rows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/NSObject.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"

class TreeView;
using TreeViewItem = std::shared_ptr<NSObject>;

class TreeViewDataSource {
public:
    virtual ~TreeViewDataSource() = default;
    virtual NSInteger treeViewNumberOfChildrenOfItem(TreeView& treeView, const TreeViewItem& item) = 0;
    virtual TreeViewItem treeViewChildOfItem(TreeView& treeView, NSInteger index, const TreeViewItem& item) = 0;
    virtual UITableViewCell::Ptr treeViewCellForItem(TreeView& treeView, const TreeViewItem& item) = 0;
    virtual bool treeViewCanEditRowForItem(TreeView&, const TreeViewItem&) { return false; }
};

class TreeViewDelegate {
public:
    virtual ~TreeViewDelegate() = default;
    virtual CGFloat treeViewHeightForRowForItem(TreeView&, const TreeViewItem&) { return UITableViewCell::defaultHeight; }
    virtual void treeViewWillExpandRowForItem(TreeView&, const TreeViewItem&) {}
    virtual void treeViewWillCollapseRowForItem(TreeView&, const TreeViewItem&) {}
    virtual void treeViewDidSelectRowForItem(TreeView&, const TreeViewItem&) {}
    // A cell left the screen (scrolled off or at a reload), before it waits for reuse.
    virtual void treeViewDidEndDisplayingCell(TreeView&, const UITableViewCell::Ptr&) {}
};

class TreeView : public UIView {
public:
    using Ptr = std::shared_ptr<TreeView>;
    // One shown row: the item, its parent (nil at the top), its level and whether its children follow it.
    struct Row {
        TreeViewItem item, parent;
        int level = 0;
        bool expanded = false;
    };
    // Shown rows, top to bottom; an expanded row's children (and theirs) follow it one level deeper.
    using Rows = std::vector<Row>;

    void initWithFrame(CGRect frame) override;

    void setDataSource(std::weak_ptr<TreeViewDataSource> dataSource) { _dataSource = std::move(dataSource); }
    void setDelegate(std::weak_ptr<TreeViewDelegate> delegate) {
        _delegateObject = delegate.lock().get();
        _delegate = std::move(delegate);
    }
    const UITableView::Ptr& tableView() const { return _table; }

    template <class T> void registerClass(const std::string& identifier) { _table->registerClass<T>(identifier); }
    // Inside treeViewCellForItem: a kept or new cell of the identifier for the row being asked.
    UITableViewCell::Ptr dequeueReusableCellWithIdentifier(const std::string& identifier);
    void setSeparatorStyle(UITableViewCellSeparatorStyle style) { _table->setSeparatorStyle(style); }
    // Every row this high, as the table's rowHeight: the delegate is no longer asked row by row (thousands of
    // calls at each reload of a large tree). 0, the default, asks the delegate.
    void setRowHeight(CGFloat height);
    CGFloat rowHeight() const { return _fixedRowHeight; }

    // Asks the data source for the top level again; every item starts collapsed.
    void reloadData();
    // Shows these rows as they are (they must agree with the data source), with no delegate call; returns the
    // rows they replace, so that the caller can drop a large tree's last references where it likes.
    [[nodiscard]] Rows reloadData(Rows rows);
    // Shows the item's children (and, with expandChildren, theirs, down the whole branch).
    void expandRowForItem(const TreeViewItem& item, bool expandChildren, bool animated);
    void expandRowForItem(const TreeViewItem& item) { expandRowForItem(item, false, true); }
    void collapseRowForItem(const TreeViewItem& item, bool animated);
    bool isCellForItemExpanded(const TreeViewItem& item) const;
    // Asks the data source for these items' cells again (rows not shown are skipped).
    void reloadRowsForItems(const std::vector<TreeViewItem>& items, UITableViewRowAnimation animation);

    // The item's shown row, level (0 top) and parent; nullopt, -1 and nil when it is not shown.
    std::optional<NSInteger> rowForItem(const TreeViewItem& item) const;
    int levelForItem(const TreeViewItem& item) const;
    TreeViewItem parentForItem(const TreeViewItem& item) const;
    TreeViewItem itemForRow(NSInteger row) const;
    NSInteger numberOfRows() const { return NSInteger(_rows.size()); }
    UITableViewCell::Ptr cellForItem(const TreeViewItem& item);
    TreeViewItem itemForCell(const UITableViewCell::Ptr& cell) const;
    std::vector<UITableViewCell::Ptr> visibleCells();

    void layoutSubviews() override;

private:
    class TableBridge;
    Rows childRows(const TreeViewItem& parent, int level, bool expandAll);
    void rowsChanged();
    void didTapRow(NSInteger row);

    UITableView::Ptr _table;
    std::shared_ptr<TableBridge> _bridge;
    std::weak_ptr<TreeViewDataSource> _dataSource;
    std::weak_ptr<TreeViewDelegate> _delegate;
    TreeViewDelegate* _delegateObject = nullptr;  // _delegate's object while it lives, for the per-row height
    CGFloat _fixedRowHeight = 0;
    Rows _rows;
    // Row by item, made at the first look-up after the rows change (a tap, not the reload).
    mutable std::unordered_map<const NSObject*, size_t> _rowIndex;
    mutable bool _rowIndexValid = false;
    NSInteger _askingRow = -1;
};
