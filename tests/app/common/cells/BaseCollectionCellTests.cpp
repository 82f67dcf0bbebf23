/*
 * Checks the shared base of the collection cells through two small subclasses, one with its own
 * size and update method and one with neither. A subclass passes itself as template argument,
 * which lets the static methods work out a name and a size for that very class. The name serves as
 * the reuse identifier, first for registering and then for dequeuing.
 */
#include <gtest/gtest.h>

#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "common/cells/BaseCollectionCell.h"
#include "support/GeometryPrinters.h"

namespace {

class SAWifiListCell : public BaseCollectionCellOf<SAWifiListCell> {
public:
    // The static method of the subclass takes the place of the base's 1 x 1 size.
    static CGSize cellSize() { return {375, 56}; }
    void updateWithModel(std::shared_ptr<NSObject> model) override {
        // The base call stores the model; without it model() would not return what was passed in.
        BaseCollectionCell::updateWithModel(model);
        ++fills;
    }
    int fills = 0;
};

// Keeps the base's size.
class SAFeedbackPhotoCell : public BaseCollectionCellOf<SAFeedbackPhotoCell> {};

}  // namespace

TEST(BaseCollectionCellTest, EachSubclassRegistersDequeuesAndSizesUnderItsOwnName) {
    EXPECT_EQ(SAWifiListCell::cellIdentifier(), "SAWifiListCell");
    EXPECT_EQ(SAFeedbackPhotoCell::cellIdentifier(), "SAFeedbackPhotoCell");
    // The names are bare class names, without the namespace the test cells are declared in.
    EXPECT_EQ(BaseCollectionCell::cellIdentifier(), "BaseCollectionCell");
    EXPECT_EQ(SAWifiListCell::cellSizeValue(), CGSizeMake(375, 56));
    EXPECT_EQ(SAFeedbackPhotoCell::cellSizeValue(), CGSizeMake(1, 1)) << "a class without its own size gets 1 x 1";
    EXPECT_TRUE(SAWifiListCell::cellSizeByClass().boolValue());

    auto layout = NSNew<UICollectionViewFlowLayout>();
    auto collection = NSAlloc<UICollectionView>();
    collection->initWithFrame(CGRectMake(0, 0, 375, 600), layout);
    // A class has to be registered with the collection view before a cell of it can be dequeued.
    SAWifiListCell::registerCellInCollectionView(collection);
    SAFeedbackPhotoCell::registerCellInCollectionView(collection);
    auto wifi = SAWifiListCell::cellWithIndexPath(NSIndexPath::indexPathForItem(0, 0), collection);
    ASSERT_TRUE(wifi);
    EXPECT_EQ(wifi->reuseIdentifier(), "SAWifiListCell");
    EXPECT_TRUE(wifi->clipsToBounds());
    ASSERT_TRUE(SAFeedbackPhotoCell::cellWithIndexPath(NSIndexPath::indexPathForItem(1, 0), collection));
    // Without a collection view there is nothing to dequeue from, and the result is a null cell.
    EXPECT_FALSE(SAWifiListCell::cellWithIndexPath({0, 0}, nullptr));

    auto model = NSNew<NSObject>();
    wifi->updateWithModel(model);
    EXPECT_EQ(wifi->model(), model);
    EXPECT_EQ(wifi->fills, 1);
    auto plain = NSAlloc<SAFeedbackPhotoCell>();
    plain->initWithFrame(CGRectMake(0, 0, 80, 80));
    // The count is taken before the update, so the comparison does not depend on what a new cell
    // already contains.
    size_t views = plain->contentView()->subviews().size();
    plain->updateWithModel(model);
    EXPECT_EQ(plain->model(), model);
    EXPECT_EQ(plain->contentView()->subviews().size(), views) << "the base shows nothing of its model";
}
