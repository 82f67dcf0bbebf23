/*
 * Fills the fields of a default value for a cell or a supplementary view; whatever a factory
 * leaves out keeps its initialiser from the class.
 */
#include "UIKit/UICollectionViewLayoutAttributes.h"

// _category and _kind stay at their defaults, which already describe a cell.
UICollectionViewLayoutAttributes UICollectionViewLayoutAttributes::forCell(const NSIndexPath& indexPath, CGRect frame) {
    UICollectionViewLayoutAttributes a;
    a._indexPath = indexPath;
    a._frame = frame;
    return a;
}

UICollectionViewLayoutAttributes UICollectionViewLayoutAttributes::forSupplementaryView(const std::string& kind,
                                                                                       const NSIndexPath& indexPath,
                                                                                       CGRect frame) {
    UICollectionViewLayoutAttributes a;
    a._indexPath = indexPath;
    a._frame = frame;
    a._category = UICollectionElementCategorySupplementaryView;
    a._kind = kind;
    return a;
}
