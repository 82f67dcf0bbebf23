#pragma once
// The base of collection cells that register, dequeue and size themselves through class operations
// keyed by their own class name. A subclass derives from BaseCollectionCellOf<itself> (which derives
// from BaseCollectionCell), answers its size with a static cellSize of its own, and fills itself in an
// override of updateWithModel:
//
//   class SAWifiListCell : public BaseCollectionCellOf<SAWifiListCell> {
//   public:
//       static CGSize cellSize() { return {375, 56}; }
//       void updateWithModel(std::shared_ptr<NSObject> model) override;
//   };
//   SAWifiListCell::registerCellInCollectionView(collectionView);
//   auto cell = SAWifiListCell::cellWithIndexPath(indexPath, collectionView);

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewCell.h"

class BaseCollectionCell : public UICollectionViewCell {
public:
    using Ptr = std::shared_ptr<BaseCollectionCell>;

    // The platform's initialiser, then clipping to the bounds.
    void initWithFrame(CGRect frame) override;

    const std::shared_ptr<NSObject>& model() const { return _model; }
    void setModel(std::shared_ptr<NSObject> model) { _model = std::move(model); }
    // Keeps the object; subclasses fill the cell from it.
    virtual void updateWithModel(std::shared_ptr<NSObject> model) { _model = std::move(model); }

    // The class operations of the base class itself.
    static std::string cellIdentifier() { return "BaseCollectionCell"; }
    static CGSize cellSize() { return {1, 1}; }
    static CGSize cellSizeValue() { return cellSize(); }
    static PlistValue cellSizeByClass() { return true; }

private:
    std::shared_ptr<NSObject> _model;
};

// The class operations answered for the subclass Cell.
template <class Cell, class Base = BaseCollectionCell> class BaseCollectionCellOf : public Base {
public:
    static std::string cellIdentifier() { return NSStringFromClass(typeid(Cell)); }
    static void registerCellInCollectionView(const std::shared_ptr<UICollectionView>& collectionView) {
        if (collectionView) collectionView->template registerClass<Cell>(Cell::cellIdentifier());
    }
    static std::shared_ptr<Cell> cellWithIndexPath(const NSIndexPath& indexPath,
                                                   const std::shared_ptr<UICollectionView>& collectionView) {
        if (!collectionView) return nullptr;
        return std::dynamic_pointer_cast<Cell>(
            collectionView->dequeueReusableCellWithReuseIdentifier(Cell::cellIdentifier(), indexPath));
    }
    // Cell::cellSize: the subclass's own when it has one, else the base's 1 x 1.
    static CGSize cellSizeValue() { return Cell::cellSize(); }
};
