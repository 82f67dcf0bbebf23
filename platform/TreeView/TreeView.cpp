/*
 * Shows a tree in a one-section table by keeping the open part of it flattened: _rows holds the
 * shown items in display order, each with its parent, level and expanded flag. childRows asks the
 * data source for children; expanding splices them in below their parent and collapsing cuts them
 * out again. After each such change rowsChanged drops the item-to-row index and reloads the table,
 * which asks back through TableBridge. initWithFrame must have run before, as the table is used
 * without a check.
 */
#include "TreeView/TreeView.h"

#include <algorithm>

// The table's data source and delegate: the tree's rows as one section.
class TreeView::TableBridge : public UITableViewDataSource, public UITableViewDelegate {
public:
    explicit TableBridge(TreeView* tree) : _tree(tree) {}
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return _tree->numberOfRows(); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        auto source = _tree->_dataSource.lock();
        const NSInteger row = indexPath.row;
        // The table must get a cell whatever happens, so a missing source or a row out of range
        // gives a blank one.
        if (!source || row < 0 || row >= _tree->numberOfRows()) return UITableViewCell::cellWithStyle(UITableViewCellStyleDefault, "");
        // Marks the row for the length of the source's call: dequeueReusableCellWithIdentifier
        // takes its index path from it, and rowForItem answers with it at once, which also gives
        // the right row for an item shown twice. Back to -1 afterwards, meaning no row is being
        // made.
        _tree->_askingRow = row;
        auto cell = source->treeViewCellForItem(*_tree, _tree->_rows[size_t(row)].item);
        _tree->_askingRow = -1;
        return cell ? cell : UITableViewCell::cellWithStyle(UITableViewCellStyleDefault, "");
    }
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        auto source = _tree->_dataSource.lock();
        auto item = _tree->itemForRow(indexPath.row);
        return source && item && source->treeViewCanEditRowForItem(*_tree, item);
    }
    // Asked for every row at each reload: no copy of the item, and an expiry check instead of a lock (main
    // thread only, so the delegate cannot go between the check and the call).
    CGFloat heightForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override {
        // A fixed height wins, and the delegate is then not asked at all.
        if (_tree->_fixedRowHeight > 0) return _tree->_fixedRowHeight;
        const NSInteger row = indexPath.row;
        if (_tree->_delegate.expired() || row < 0 || row >= _tree->numberOfRows() || !_tree->_rows[size_t(row)].item)
            return table.rowHeight();
        return _tree->_delegateObject->treeViewHeightForRowForItem(*_tree, _tree->_rows[size_t(row)].item);
    }
    void didEndDisplayingCell(UITableView&, const UITableViewCell::Ptr& cell, const NSIndexPath&) override {
        if (!_tree->_delegate.expired()) _tree->_delegateObject->treeViewDidEndDisplayingCell(*_tree, cell);
    }
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override {
        // Deselected before the tap is passed on, because the tap can insert or remove rows and
        // the index path would then mean another row.
        table.deselectRowAtIndexPath(indexPath, false);
        _tree->didTapRow(indexPath.row);
    }

private:
    // A plain pointer, since the tree holds the bridge and an owning one would form a cycle.
    TreeView* _tree;
};

void TreeView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _bridge = std::make_shared<TableBridge>(this);
    _table = UITableView::tableViewWithFrame(bounds(), UITableViewStylePlain);
    _table->setDataSource(_bridge);
    _table->setDelegate(_bridge);
    addSubview(_table);
}

void TreeView::setRowHeight(CGFloat height) {
    // Zero stands for no fixed height, and negative values become zero: -5 leaves the heights to
    // the delegate, with the default cell height as the table's own.
    _fixedRowHeight = std::max<CGFloat>(0, height);
    // The table reloads: the heights asked before no longer hold.
    _table->setRowHeight(_fixedRowHeight > 0 ? _fixedRowHeight : UITableViewCell::defaultHeight);
}

void TreeView::layoutSubviews() {
    UIView::layoutSubviews();
    _table->setFrame(bounds());
}

UITableViewCell::Ptr TreeView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    // Outside a cell request _askingRow is -1, and row 0 stands in.
    return _table->dequeueReusableCellWithIdentifier(identifier, NSIndexPath::indexPathForRow(std::max<NSInteger>(_askingRow, 0), 0));
}

// Collects the rows below parent depth first, a null parent meaning the top level. With expandAll,
// A holding A1 and A2, followed by B, gives A, A1, A2, B at levels 0, 1, 1, 0; without it, A and B
// only, both closed. The recursion relies on the source describing a finite tree.
TreeView::Rows TreeView::childRows(const TreeViewItem& parent, int level, bool expandAll) {
    Rows rows;
    auto source = _dataSource.lock();
    if (!source) return rows;
    const NSInteger count = source->treeViewNumberOfChildrenOfItem(*this, parent);
    for (NSInteger i = 0; i < count; ++i) {
        auto child = source->treeViewChildOfItem(*this, i, parent);
        // A null child is left out, so there can be fewer rows than the source's count.
        if (!child) continue;
        rows.push_back({child, parent, level, false});
        if (expandAll && source->treeViewNumberOfChildrenOfItem(*this, child) > 0) {
            rows.back().expanded = true;
            auto below = childRows(child, level + 1, true);
            rows.insert(rows.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
        }
    }
    return rows;
}

void TreeView::rowsChanged() {
    // Must precede the reload, during which the table's questions may lead to rowForItem.
    _rowIndexValid = false;
    _table->reloadData();
    setNeedsLayout();
}

void TreeView::reloadData() {
    // Starts again from the top level, so whatever was expanded is closed.
    _rows = childRows(nullptr, 0, false);
    rowsChanged();
}

// Installs ready-made rows without asking the source for children, and hands back the previous
// ones, which the caller can pass in later to restore that state.
TreeView::Rows TreeView::reloadData(Rows rows) {
    std::swap(_rows, rows);
    rowsChanged();
    return rows;
}

// Does nothing for an item not shown or already open. The delegate hears of it before the rows
// change.
void TreeView::expandRowForItem(const TreeViewItem& item, bool expandChildren, bool) {
    const auto row = rowForItem(item);
    if (!row) return;
    Row& at = _rows[size_t(*row)];
    if (at.expanded) return;
    if (auto delegate = _delegate.lock()) delegate->treeViewWillExpandRowForItem(*this, item);
    const int level = at.level + 1;
    at.expanded = true;
    auto below = childRows(item, level, expandChildren);
    // The children go directly below their parent: three under row 2 take rows 3 to 5, and the old
    // row 3 becomes row 6.
    _rows.insert(_rows.begin() + *row + 1, std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
    rowsChanged();
}

void TreeView::collapseRowForItem(const TreeViewItem& item, bool) {
    const auto row = rowForItem(item);
    if (!row || !_rows[size_t(*row)].expanded) return;
    if (auto delegate = _delegate.lock()) delegate->treeViewWillCollapseRowForItem(*this, item);
    _rows[size_t(*row)].expanded = false;
    const int level = _rows[size_t(*row)].level;
    // Descendants are the unbroken run of deeper rows after the item. With levels 0, 1, 2, 1, 0,
    // collapsing row 0 removes rows 1 to 3 and stops at row 4. Their expanded flags go with them,
    // so a later plain expand shows the children closed.
    auto end = _rows.begin() + *row + 1;
    while (end != _rows.end() && end->level > level) ++end;
    _rows.erase(_rows.begin() + *row + 1, end);
    rowsChanged();
}

bool TreeView::isCellForItemExpanded(const TreeViewItem& item) const {
    const auto row = rowForItem(item);
    return row && _rows[size_t(*row)].expanded;
}

void TreeView::reloadRowsForItems(const std::vector<TreeViewItem>& items, UITableViewRowAnimation animation) {
    std::vector<NSIndexPath> paths;
    // Items without a row are skipped, and if none is left the table is not called.
    for (const auto& item : items)
        if (const auto row = rowForItem(item)) paths.push_back(NSIndexPath::indexPathForRow(*row, 0));
    if (!paths.empty()) _table->reloadRowsAtIndexPaths(paths, animation);
}

std::optional<NSInteger> TreeView::rowForItem(const TreeViewItem& item) const {
    if (!item) return std::nullopt;
    // The data source asking about the row whose cell it makes.
    if (_askingRow >= 0 && _askingRow < numberOfRows() && _rows[size_t(_askingRow)].item == item) return _askingRow;
    // The index is built on the first lookup after a change, so a run of lookups costs one pass
    // over the rows. Items are matched by identity, not by content.
    if (!_rowIndexValid) {
        _rowIndex.clear();
        _rowIndex.reserve(_rows.size());
        // emplace keeps the first row of an item shown twice.
        for (size_t i = 0; i < _rows.size(); ++i) _rowIndex.emplace(_rows[i].item.get(), i);
        _rowIndexValid = true;
    }
    const auto found = _rowIndex.find(item.get());
    if (found == _rowIndex.end()) return std::nullopt;
    return NSInteger(found->second);
}

int TreeView::levelForItem(const TreeViewItem& item) const {
    const auto row = rowForItem(item);
    // Top-level rows are 0, so -1 can mean not shown.
    return row ? _rows[size_t(*row)].level : -1;
}

TreeViewItem TreeView::parentForItem(const TreeViewItem& item) const {
    const auto row = rowForItem(item);
    // Null both for a top-level item and for one not shown.
    return row ? _rows[size_t(*row)].parent : nullptr;
}

TreeViewItem TreeView::itemForRow(NSInteger row) const {
    return row >= 0 && row < numberOfRows() ? _rows[size_t(row)].item : nullptr;
}

UITableViewCell::Ptr TreeView::cellForItem(const TreeViewItem& item) {
    const auto row = rowForItem(item);
    if (!row) return nullptr;
    // Lets a pending reload lay out its cells before one is asked for.
    _table->layoutIfNeeded();
    return _table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(*row, 0));
}

TreeViewItem TreeView::itemForCell(const UITableViewCell::Ptr& cell) const {
    const auto path = _table->indexPathForCell(cell);
    return path ? itemForRow(path->row) : nullptr;
}

std::vector<UITableViewCell::Ptr> TreeView::visibleCells() {
    _table->layoutIfNeeded();
    return _table->visibleCells();
}

void TreeView::didTapRow(NSInteger row) {
    auto item = itemForRow(row);
    if (!item) return;
    // Held for the calls: the delegate may drop the tree.
    auto keep = self<TreeView>();
    if (auto delegate = _delegate.lock()) delegate->treeViewDidSelectRowForItem(*this, item);
    // Fetched after the delegate's call, which may have changed the source or the rows. From here
    // on the item is used rather than the row number, so its position is looked up afresh.
    auto source = _dataSource.lock();
    // A leaf is only selected; an item with children also toggles.
    if (!source || source->treeViewNumberOfChildrenOfItem(*this, item) == 0) return;
    if (isCellForItemExpanded(item))
        collapseRowForItem(item, true);
    else
        expandRowForItem(item, false, true);
}
