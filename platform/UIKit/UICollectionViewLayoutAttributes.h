/*
 * Carries position and appearance from the layout that computes them to whoever shows the element.
 * The factories fix index path, category and kind, which have no setters; frame, alpha and z index
 * may be changed afterwards. Copies are independent, so adjusting one leaves the others as they
 * were.
 */
#pragma once
// Where a layout puts one element of a collection view: an item (cell) or a supplementary view of a
// kind (UICollectionElementKindSectionHeader / Footer). A value.

#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSIndexPath.h"

enum UICollectionElementCategory : NSInteger {
    UICollectionElementCategoryCell,
    UICollectionElementCategorySupplementaryView,
    UICollectionElementCategoryDecorationView,
};

// inline gives the program a single object per constant, however many sources include the header.
inline const std::string UICollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string UICollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

class UICollectionViewLayoutAttributes {
public:
    static UICollectionViewLayoutAttributes forCell(const NSIndexPath& indexPath, CGRect frame);
    static UICollectionViewLayoutAttributes forSupplementaryView(const std::string& kind, const NSIndexPath& indexPath,
                                                                 CGRect frame);

    const NSIndexPath& indexPath() const { return _indexPath; }
    CGRect frame() const { return _frame; }
    void setFrame(CGRect frame) { _frame = frame; }
    CGSize size() const { return _frame.size; }
    UICollectionElementCategory representedElementCategory() const { return _category; }
    // Empty for cells.
    const std::string& representedElementKind() const { return _kind; }
    CGFloat alpha() const { return _alpha; }
    void setAlpha(CGFloat alpha) { _alpha = alpha; }
    NSInteger zIndex() const { return _zIndex; }
    void setZIndex(NSInteger z) { _zIndex = z; }

    // Compares every field, so attributes with the same index path and frame still differ if one
    // has alpha 0.5 and the other 1.
    bool operator==(const UICollectionViewLayoutAttributes&) const = default;

private:
    NSIndexPath _indexPath;
    CGRect _frame{};
    UICollectionElementCategory _category = UICollectionElementCategoryCell;
    std::string _kind;
    CGFloat _alpha = 1;
    NSInteger _zIndex = 0;
};
