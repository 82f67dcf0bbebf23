/*
 * Checks the settings cell base class through a small subclass that overrides two setters, and
 * through a recorder that stands as its click delegate. Values set on the cell must reach both the
 * overrides and the base getters, and the delegate must be held weakly.
 */
#include <gtest/gtest.h>

#include "common/cells/SASetingBaseCell.h"
#include "support/GeometryPrinters.h"

namespace {

class SATitleContentCell : public SASetingBaseCell {
public:
    void setModel(SASetingBaseModel::Ptr model) override {
        // The base call stores the model that model() returns later; the override only adds its
        // own reaction, and a null model clears the title.
        SASetingBaseCell::setModel(model);
        shownTitle = model ? model->title : "";
    }
    void setIsHiddenLion(bool hidden) override {
        SASetingBaseCell::setIsHiddenLion(hidden);
        lineHidden = hidden;
    }
    std::string shownTitle;
    bool lineHidden = false;
};

class ClickRecorder : public CellButtonClickDelegate {
public:
    void cellButtonClickCallBackIndexPath(const NSIndexPath& indexPath, bool btnStatus) override {
        last = indexPath;
        status = btnStatus;
    }
    NSIndexPath last;
    bool status = false;
};

}  // namespace

TEST(SASetingBaseCellTest, SubclassesActOnTheModelAndTheLineFlag) {
    auto cell = NSAlloc<SATitleContentCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "SATitleContentCell");
    auto model = NSNew<SASetingBaseModel>();
    model->title = "Time zone";
    model->cellType = 7;
    cell->setIndexPath(NSIndexPath::indexPathForRow(2, 1));
    cell->setModel(model);
    cell->setIsHiddenLion(true);
    EXPECT_EQ(cell->shownTitle, "Time zone");
    EXPECT_TRUE(cell->lineHidden);
    EXPECT_EQ(cell->model(), model);
    EXPECT_TRUE(cell->isHiddenLion());
    EXPECT_EQ(cell->indexPath(), NSIndexPath::indexPathForRow(2, 1));

    auto page = std::make_shared<ClickRecorder>();
    cell->setClickDelegate(page);
    // The test calls the delegate itself, using the index path stored in the cell.
    cell->clickDelegate().lock()->cellButtonClickCallBackIndexPath(cell->indexPath(), true);
    EXPECT_EQ(page->last, NSIndexPath::indexPathForRow(2, 1));
    EXPECT_TRUE(page->status);
    // Drops the only owning pointer, so the cell's weak one can no longer be locked.
    page.reset();
    EXPECT_FALSE(cell->clickDelegate().lock()) << "the delegate is not kept alive by the cell";
}
