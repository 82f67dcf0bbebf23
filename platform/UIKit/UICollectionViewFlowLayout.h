#pragma once
// Items in lines: rows that fill the width when scrolling vertically, columns that fill the height when
// scrolling horizontally. Each section is its header (headerReferenceSize: its height across the full
// width when vertical, its width over the full height when horizontal; none when 0), the section inset,
// the lines of items, the inset again and the footer.
//
// Line breaking and spacing: an item joins the line while it fits with at least the interitem spacing
// before it. A full line (one followed by another in its section) is justified: its first item at the
// inset, its last at the far edge, the extra room shared equally between the gaps. The last line of a
// section, and any line holding a single item, starts at the inset with the minimum spacing (the
// platform's "last line left-aligned" look, which a grid of equal items also keeps). Items of one line
// are centred across it (a shorter item sits in the middle of a taller line). An item larger than the
// line is put alone on its own line at the inset, at its own size (logged once a process).
//
// Sizes come from the delegate when it is a UICollectionViewDelegateFlowLayout, else from the
// properties. estimatedItemSize is stored only (no self-sizing). Main thread only.

#include <memory>
#include <vector>

#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewLayout.h"
#include "UIKit/UIGeometry.h"

#include "UIKit/Forward.h"

enum UICollectionViewScrollDirection : NSInteger {
    UICollectionViewScrollDirectionVertical,
    UICollectionViewScrollDirectionHorizontal,
};

inline constexpr CGSize UICollectionViewFlowLayoutAutomaticSize{-1, -1};

// Optional methods: the defaults answer the layout's properties.
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    virtual CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout& layout, const NSIndexPath&);
    virtual UIEdgeInsets insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout& layout, NSInteger section);
    virtual CGFloat minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout& layout, NSInteger);
    virtual CGFloat minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout& layout,
                                                             NSInteger);
    virtual CGSize referenceSizeForHeaderInSection(UICollectionView&, UICollectionViewLayout& layout, NSInteger);
    virtual CGSize referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout& layout, NSInteger);
};

class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    using Ptr = std::shared_ptr<UICollectionViewFlowLayout>;

    CGSize itemSize() const { return _itemSize; }
    void setItemSize(CGSize size);
    CGSize estimatedItemSize() const { return _estimatedItemSize; }
    void setEstimatedItemSize(CGSize size) { _estimatedItemSize = size; }
    CGFloat minimumLineSpacing() const { return _lineSpacing; }
    void setMinimumLineSpacing(CGFloat spacing);
    CGFloat minimumInteritemSpacing() const { return _interitemSpacing; }
    void setMinimumInteritemSpacing(CGFloat spacing);
    UIEdgeInsets sectionInset() const { return _sectionInset; }
    void setSectionInset(UIEdgeInsets inset);
    UICollectionViewScrollDirection scrollDirection() const { return _direction; }
    void setScrollDirection(UICollectionViewScrollDirection direction);
    CGSize headerReferenceSize() const { return _headerSize; }
    void setHeaderReferenceSize(CGSize size);
    CGSize footerReferenceSize() const { return _footerSize; }
    void setFooterReferenceSize(CGSize size);

    void prepareLayout() override;
    CGSize collectionViewContentSize() const override { return _contentSize; }
    std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const override;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const NSIndexPath& indexPath) const override;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const NSIndexPath& indexPath) const override;

private:
    struct Line {
        CGFloat start = 0, end = 0;  // along the scrolling axis
        size_t first = 0, count = 0;  // in _items
    };
    struct Section {
        size_t firstItem = 0;
        std::optional<UICollectionViewLayoutAttributes> header, footer;
        CGFloat start = 0, end = 0;
    };

    std::vector<UICollectionViewLayoutAttributes> _items;  // flat, in index path order
    std::vector<Line> _lines;
    std::vector<Section> _sections;
    CGSize _contentSize{};

    CGSize _itemSize{50, 50};
    CGSize _estimatedItemSize{};
    CGFloat _lineSpacing = 10, _interitemSpacing = 10;
    UIEdgeInsets _sectionInset{};
    UICollectionViewScrollDirection _direction = UICollectionViewScrollDirectionVertical;
    CGSize _headerSize{}, _footerSize{};
};
