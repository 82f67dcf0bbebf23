#pragma once
// The home grid's layout: a flow layout that centres every row of cards (a lone narrow card stands where
// the left card of a pair would), insets headers and footers like their section, and puts a background
// behind each section whose delegate names a decoration kind, from its header (or first card) to 9 pt
// below its last card. Backgrounds are computed once per preparation.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UICollectionViewFlowLayout.h"
#include "home/SADeviceModel.h"

class VVCollectionDecorationLayoutDelegte {
public:
    // A decoration class, named by its kind operation (SAHomelistDecorationView::kind or a subclass's).
    using DecorationClass = std::string (*)();
    virtual ~VVCollectionDecorationLayoutDelegte() = default;
    // Nil: no background for the section.
    virtual DecorationClass decorationViewClassOfSection(NSInteger /*section*/) { return nullptr; }
};

class SAHomeCollectionViewLayout : public UICollectionViewFlowLayout {
public:
    using Ptr = std::shared_ptr<SAHomeCollectionViewLayout>;

    std::shared_ptr<VVCollectionDecorationLayoutDelegte> vvDelegate() const { return _vvDelegate.lock(); }
    void setVvDelegate(const std::shared_ptr<VVCollectionDecorationLayoutDelegte>& delegate) { _vvDelegate = delegate; }
    bool decorationContainsHeader() const { return _decorationContainsHeader; }
    void setDecorationContainsHeader(bool contains) { _decorationContainsHeader = contains; }
    bool adjustHeaderAndFooterLayout() const { return _adjustHeaderAndFooterLayout; }
    void setAdjustHeaderAndFooterLayout(bool adjust) { _adjustHeaderAndFooterLayout = adjust; }
    bool isSmallPic() const { return _isSmallPic; }
    void setIsSmallPic(bool small) { _isSmallPic = small; }
    const std::vector<SADeviceModel::Ptr>& sources() const { return _sources; }
    void setSources(std::vector<SADeviceModel::Ptr> sources) { _sources = std::move(sources); }
    // One per section with a background, from the last preparation; z-index -1, below cards and headers.
    const std::vector<UICollectionViewLayoutAttributes>& decorationViewAttrs() const { return _decorationViewAttrs; }

    void prepareLayout() override;
    void caculateDecorationLayoutAttributes();
    CGRect decrationViewFrameForSection(NSInteger section) const;
    // The flow layout's, with headers and footers inset, rows centred, then every background.
    std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const override;

    // Places one row's cards side by side, centred across the grid for the given summed width.
    void setCellFrameWith(std::vector<UICollectionViewLayoutAttributes*>& row, CGFloat rowWidth) const;

private:
    UIEdgeInsets insetForSection(NSInteger section) const;

    std::weak_ptr<VVCollectionDecorationLayoutDelegte> _vvDelegate;
    bool _decorationContainsHeader = false;
    bool _adjustHeaderAndFooterLayout = false;
    bool _isSmallPic = false;
    std::vector<SADeviceModel::Ptr> _sources;
    std::vector<UICollectionViewLayoutAttributes> _decorationViewAttrs;
};
