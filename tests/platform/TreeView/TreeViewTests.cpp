// The tree view: children asked by item, expanding and collapsing (one level or a whole branch), rows made
// elsewhere shown with one reload, levels and parents of shown rows, a tap that tells the delegate and then
// opens or closes a row with children, cells for visible rows only, and row reloads of shown items only.
#include <gtest/gtest.h>

#include <map>

#include "TreeView/TreeView.h"
#include "UIKit/UILabel.h"

namespace {

// The item type handed to the tree. The tree passes items back as TreeViewItem, and the tests cast
// them to Node to reach the name and children.
class Node : public NSObject {
public:
    std::string name;
    std::vector<std::shared_ptr<Node>> children;
};

std::shared_ptr<Node> node(const std::string& name, std::vector<std::shared_ptr<Node>> children = {}) {
    auto made = NSNew<Node>();
    made->name = name;
    made->children = std::move(children);
    return made;
}

// Data source and delegate in one. It serves the nodes under roots and records what it was asked
// and told, so tests can check the order of calls and count requests for cells and heights.
class Source : public TreeViewDataSource, public TreeViewDelegate {
public:
    std::vector<std::shared_ptr<Node>> roots;
    std::vector<std::string> calls;
    // Requests per node name, so names have to be unique within a test.
    std::map<std::string, int> cellsAsked;
    int heightsAsked = 0;
    NSInteger treeViewNumberOfChildrenOfItem(TreeView&, const TreeViewItem& item) override {
        // A null item stands for the invisible top, whose children are the roots.
        return item ? NSInteger(std::static_pointer_cast<Node>(item)->children.size()) : NSInteger(roots.size());
    }
    TreeViewItem treeViewChildOfItem(TreeView&, NSInteger index, const TreeViewItem& item) override {
        // The index is not checked here; it has to stay below the count reported for the same
        // item.
        return item ? std::static_pointer_cast<Node>(item)->children[size_t(index)] : roots[size_t(index)];
    }
    UITableViewCell::Ptr treeViewCellForItem(TreeView& tree, const TreeViewItem& item) override {
        // The cell is used without a null check, so "row" must have been registered with the tree
        // first, as SetUp does.
        auto cell = tree.dequeueReusableCellWithIdentifier("row");
        const auto& name = std::static_pointer_cast<Node>(item)->name;
        ++cellsAsked[name];
        cell->textLabel()->setText(name);
        return cell;
    }
    CGFloat treeViewHeightForRowForItem(TreeView&, const TreeViewItem&) override {
        ++heightsAsked;
        return 30;
    }
    void treeViewWillExpandRowForItem(TreeView&, const TreeViewItem& item) override {
        calls.push_back("expand " + std::static_pointer_cast<Node>(item)->name);
    }
    void treeViewWillCollapseRowForItem(TreeView&, const TreeViewItem& item) override {
        calls.push_back("collapse " + std::static_pointer_cast<Node>(item)->name);
    }
    void treeViewDidSelectRowForItem(TreeView&, const TreeViewItem& item) override {
        calls.push_back("select " + std::static_pointer_cast<Node>(item)->name);
    }
    void treeViewDidEndDisplayingCell(TreeView&, const UITableViewCell::Ptr& cell) override {
        // The cell is identified by its label, which still carries the name set when it was made.
        calls.push_back("off " + cell->textLabel()->text());
    }
};

// Starts every test with three closed roots: a with a1 and a2, where a2 holds a2x, then the leaf
// b, then c with c1. The view is 600 points high and the delegate's rows are 30.
class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = std::make_shared<Source>();
        source->roots = {node("a", {node("a1"), node("a2", {node("a2x")})}), node("b"), node("c", {node("c1")})};
        tree = NSAlloc<TreeView>();
        tree->initWithFrame(CGRectMake(0, 0, 200, 600));
        tree->registerClass<UITableViewCell>("row");
        tree->setDataSource(source);
        tree->setDelegate(source);
        // Comes after the data source and delegate are set, since it reads the rows from them.
        tree->reloadData();
    }
    // Names of the open rows from top to bottom, whether on screen or not.
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        for (NSInteger i = 0; i < tree->numberOfRows(); ++i)
            names.push_back(std::static_pointer_cast<Node>(tree->itemForRow(i))->name);
        return names;
    }
    void tap(const TreeViewItem& item) {
        const auto row = tree->rowForItem(item);
        ASSERT_TRUE(row);
        // Calls the table's own delegate as a selection would, without a touch. It needs the item
        // to be in an open row, which the assertion above checks.
        tree->tableView()->tableDelegate().lock()->didSelectRowAtIndexPath(*tree->tableView(), NSIndexPath::indexPathForRow(*row, 0));
    }
    std::shared_ptr<Source> source;
    TreeView::Ptr tree;
};

TEST_F(TreeViewTest, ItStartsCollapsedAndExpandsOneLevelOrTheWholeBranch) {
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c"}));
    auto a = source->roots[0];
    tree->expandRowForItem(a, false, false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "a1", "a2", "b", "c"}));
    EXPECT_TRUE(tree->isCellForItemExpanded(a));
    EXPECT_FALSE(tree->isCellForItemExpanded(a->children[1]));
    // Asking for the whole branch does not open a2 below a row that is open already, so the count
    // stays at 5.
    tree->expandRowForItem(a, true, false);  // already open: nothing changes
    EXPECT_EQ(tree->numberOfRows(), 5);
    tree->collapseRowForItem(a, false);
    tree->expandRowForItem(a, true, false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "a1", "a2", "a2x", "b", "c"}));
    // Levels count from 0 at the roots: a is 0, a2 is 1, a2x is 2.
    EXPECT_EQ(tree->levelForItem(a->children[1]->children[0]), 2);
    EXPECT_EQ(tree->parentForItem(a->children[1]->children[0]), a->children[1]);
    EXPECT_EQ(tree->parentForItem(a), nullptr);
    // Collapsing hides the whole branch below the row.
    tree->collapseRowForItem(a, false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(tree->levelForItem(a->children[0]), -1) << "a hidden item has no level";
    // The call on the open row told nothing, and opening the whole branch told of a but not of a2.
    EXPECT_EQ(source->calls, (std::vector<std::string>{"expand a", "collapse a", "expand a", "collapse a"}));
    // A reload starts collapsed again.
    tree->expandRowForItem(source->roots[2], false, false);
    tree->reloadData();
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TreeViewTest, ATapTellsTheDelegateAndTogglesRowsWithChildren) {
    auto a = source->roots[0], b = source->roots[1];
    tap(a);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "a1", "a2", "b", "c"}));
    tap(b);
    EXPECT_EQ(tree->numberOfRows(), 5) << "a leaf does not open";
    tap(a);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c"}));
    // The selection is told before the row opens or closes, and the leaf b brings a selection
    // alone.
    EXPECT_EQ(source->calls, (std::vector<std::string>{"select a", "expand a", "select b", "select a", "collapse a"}));
}

TEST_F(TreeViewTest, CellsComeAtLayoutAndReloadsAskOnlyShownItems) {
    for (const auto& root : source->roots) tree->expandRowForItem(root, true, false);
    EXPECT_TRUE(source->cellsAsked.empty()) << "expanding asks for no cell before the layout";
    // No layoutIfNeeded comes first: asking for the visible cells is enough to have them made.
    const auto cells = tree->visibleCells();
    // a, a1, a2, a2x, b, c and c1 take 7 * 30 = 210 of the 600 points, so they are all on screen.
    EXPECT_EQ(cells.size(), 7u);
    EXPECT_EQ(tree->itemForCell(cells.front()), source->roots[0]);
    EXPECT_EQ(tree->cellForItem(source->roots[2]->children[0])->textLabel()->text(), "c1");
    EXPECT_EQ(tree->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).origin.y, 30);
    source->cellsAsked.clear();
    tree->collapseRowForItem(source->roots[2], false);
    tree->layoutIfNeeded();
    // Cleared again after the layout, so that cells asked for by the collapse are not counted as
    // reloads.
    source->cellsAsked.clear();
    // c1 went out of sight when c was closed, which leaves b as the one row to reload.
    tree->reloadRowsForItems({source->roots[1], source->roots[2]->children[0]}, UITableViewRowAnimationNone);
    tree->layoutIfNeeded();
    EXPECT_EQ(source->cellsAsked, (std::map<std::string, int>{{"b", 1}})) << "a hidden item is skipped";
}

TEST_F(TreeViewTest, TheDelegateHearsOfEveryCellLeavingTheScreen) {
    // Has the cells made first; without cells on screen there would be none to report as leaving.
    ASSERT_EQ(tree->visibleCells().size(), 3u);
    tree->collapseRowForItem(source->roots[0], false);  // already closed: nothing leaves
    EXPECT_TRUE(source->calls.empty());
    tree->reloadData();
    EXPECT_EQ(source->calls, (std::vector<std::string>{"off a", "off b", "off c"}));
    ASSERT_EQ(tree->visibleCells().size(), 3u);
    source->calls.clear();
    // At 40 points a fills 0 to 30, b is partly in view from 30, and c begins at 60.
    tree->setFrame(CGRectMake(0, 0, 200, 40));
    tree->layoutIfNeeded();
    EXPECT_EQ(source->calls, (std::vector<std::string>{"off c"})) << "the row now below the screen";
}

TEST_F(TreeViewTest, RowsMadeElsewhereAreShownAsTheyAreAndGiveBackTheOldOnes) {
    auto a = source->roots[0], c = source->roots[2];
    // A row holds the item, its parent, its level and whether it is open. a2 is given as closed,
    // so a2x has no row although the node exists.
    TreeView::Rows rows{{a, nullptr, 0, true}, {a->children[0], a, 1, false}, {a->children[1], a, 1, false},
                        {source->roots[1], nullptr, 0, false}, {c, nullptr, 0, true}, {c->children[0], c, 1, false}};
    // The new rows go in and the ones shown until now come back as the result.
    const auto old = tree->reloadData(std::move(rows));
    ASSERT_EQ(old.size(), 3u) << "the collapsed top level it showed";
    EXPECT_EQ(old[2].item, c);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "a1", "a2", "b", "c", "c1"}));
    EXPECT_TRUE(source->calls.empty()) << "no will-expand for rows that come open";
    EXPECT_TRUE(source->cellsAsked.empty());
    EXPECT_TRUE(tree->isCellForItemExpanded(c));
    EXPECT_EQ(tree->levelForItem(c->children[0]), 1);
    EXPECT_EQ(tree->parentForItem(a->children[1]), a);
    // They behave as rows opened one by one.
    tree->collapseRowForItem(a, false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c", "c1"}));
    // c1 was row 5 and moves up by the two rows of a that closed.
    EXPECT_EQ(tree->rowForItem(c->children[0]), 3) << "look-ups follow the change";
    tap(a);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "a1", "a2", "b", "c", "c1"}));
}

TEST_F(TreeViewTest, ALargeOpenTreeMakesCellsForTheVisibleRowsOnly) {
    source->roots.clear();
    // Rows must be listed in display order, a parent directly before its children. The roots are
    // rebuilt along with them so that the data source tells the same story.
    TreeView::Rows rows;
    for (int g = 0; g < 200; ++g) {
        std::vector<std::shared_ptr<Node>> children;
        for (int c = 0; c < 16; ++c) children.push_back(node("g" + std::to_string(g) + "c" + std::to_string(c)));
        source->roots.push_back(node("g" + std::to_string(g), children));
        rows.push_back({source->roots.back(), nullptr, 0, true});
        for (const auto& child : children) rows.push_back({child, source->roots.back(), 1, false});
    }
    (void)tree->reloadData(std::move(rows));
    // Each of the 200 groups makes 17 rows, itself and 16 children, which gives 3400.
    ASSERT_EQ(tree->numberOfRows(), 200 * 17);
    const auto cells = tree->visibleCells();
    int asked = 0;
    for (const auto& [name, count] : source->cellsAsked) asked += count;
    // 600 points of 30-point rows, and the table's margin beyond the bottom edge.
    EXPECT_LE(cells.size(), 22u);
    EXPECT_EQ(size_t(asked), cells.size()) << "one cell asked per visible row, none for the others";
    EXPECT_EQ(tree->itemForCell(cells.front()), source->roots[0]);
    // The far end of the list, row 3399, can be looked up although it has no cell.
    const auto last = source->roots.back()->children.back();
    EXPECT_EQ(tree->rowForItem(last), 200 * 17 - 1);
    EXPECT_EQ(tree->levelForItem(last), 1);
    EXPECT_EQ(tree->parentForItem(last), source->roots.back());
    EXPECT_EQ(tree->cellForItem(last), nullptr) << "not on screen";
}

TEST_F(TreeViewTest, AFixedRowHeightServesEveryRowWithoutAskingTheDelegate) {
    tree->expandRowForItem(source->roots[0], true, false);
    tree->layoutIfNeeded();
    EXPECT_GT(source->heightsAsked, 0);
    EXPECT_EQ(tree->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).origin.y, 30);
    // A positive height applies to all rows in place of the delegate's answers.
    tree->setRowHeight(50);
    // Set to zero after the change, so the count covers just the expansion and layout that follow.
    source->heightsAsked = 0;
    tree->expandRowForItem(source->roots[2], false, false);
    tree->layoutIfNeeded();
    EXPECT_EQ(source->heightsAsked, 0);
    EXPECT_EQ(tree->rowHeight(), 50);
    // Six rows stand above c1, at 50 points each 300. With the delegate's 30 they come to 180, as
    // checked at the end.
    EXPECT_EQ(tree->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(6, 0)),
              CGRectMake(0, 300, 200, 50)) << "the last row, c1";
    // Zero gives the question back to the delegate.
    tree->setRowHeight(0);
    tree->layoutIfNeeded();
    EXPECT_GT(source->heightsAsked, 0) << "asked again";
    EXPECT_EQ(tree->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(6, 0)).origin.y, 180);
}

TEST_F(TreeViewTest, WithoutADataSourceItShowsNothing) {
    auto empty = NSAlloc<TreeView>();
    empty->initWithFrame(CGRectMake(0, 0, 100, 100));
    empty->reloadData();
    EXPECT_EQ(empty->numberOfRows(), 0);
    EXPECT_TRUE(empty->visibleCells().empty());
    // A null item has no row, and a row number past the end gives a null item rather than failing.
    EXPECT_FALSE(empty->rowForItem(nullptr));
    EXPECT_EQ(empty->itemForRow(3), nullptr);
}

}  // namespace
