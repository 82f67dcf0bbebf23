/*
 * Builds a table row that shows a heading above a grid of icons with captions. Initialising the
 * cell runs setUI, which loads the captions first and then adds and constrains the two subviews,
 * each created by its getter on the first call. The grid asks this same object, as its data source
 * and delegate, for the item count, the cells and their size. Captions come from the stored list,
 * while icons are looked up by a name made from the item's position.
 */
#include "cloud/SACloudStorageServiceShowCell.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Masonry/MASConstraintMaker.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "cloud/SACloudServiceShowItemCell.h"

void SACloudStorageServiceShowCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setUI();
}

void SACloudStorageServiceShowCell::setUI() {
    setBackgroundColor(UIColor::whiteColor());
    // Emptied first because the loop appends: a second run would otherwise leave sixteen captions
    // behind the eight items. The keys count from 1 and the vector from 0, so
    // cloud_service_option1 lands in _titles[0] and cloud_service_option8 in _titles[7].
    _titles.clear();
    for (NSInteger i = 1; i <= featureCount; ++i)
        _titles.push_back(NSLocalizedString(NSString::stringWithFormat("cloud_service_option%ld", long(i)), ""));
    const UIView::Ptr& content = contentView();
    // The getters are called here because they create the views; the constraint blocks below use
    // the fields directly and need them set.
    content->addSubview(titleLab());
    content->addSubview(collectionView());
    mas_makeConstraints(_titleLab, [&](MASConstraintMaker& make) {
        make.left().equalTo(content).offset(lvAdaptedWidth(15));
        make.top().equalTo(content).offset(lvAdaptedWidth(29));
        make.height().equalTo(lvAdaptedWidth(28));
    });
    // The grid has no height of its own and takes what the row leaves. In the units given to
    // lvAdaptedWidth, 29 + 28 + 25 lie above it and 12 below, and two lines of 85 with a gap of 20
    // need 190. The row must therefore be about 284 high, as the grid cannot scroll to a hidden
    // line.
    mas_makeConstraints(_collectionView, [&](MASConstraintMaker& make) {
        make.left().equalTo(content).offset(lvAdaptedWidth(20));
        make.right().equalTo(content).offset(-lvAdaptedWidth(20));
        make.bottom().equalTo(content).offset(-lvAdaptedWidth(12));
        make.top().equalTo(mas_bottom(_titleLab)).offset(lvAdaptedWidth(25));
    });
}

const UILabel::Ptr& SACloudStorageServiceShowCell::titleLab() {
    if (_titleLab) return _titleLab;
    _titleLab = NSNew<UILabel>();
    _titleLab->setFont(UIFont::boldSystemFontOfSize(16));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#000000"));
    _titleLab->setText(NSLocalizedString("cloud_service_option_title", ""));
    return _titleLab;
}

const UICollectionView::Ptr& SACloudStorageServiceShowCell::collectionView() {
    if (_collectionView) return _collectionView;
    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setMinimumLineSpacing(lvAdaptedWidth(20));
    layout->setMinimumInteritemSpacing(lvAdaptedWidth(8));
    layout->setScrollDirection(UICollectionViewScrollDirectionVertical);
    _collectionView = UICollectionView::collectionViewWithFrame(CGRectZero, layout);
    _collectionView->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    _collectionView->setShowsHorizontalScrollIndicator(false);
    _collectionView->setScrollEnabled(false);
    // As the box's table: scrolled under the bar by the page, it keeps its content where it is.
    _collectionView->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
    _collectionView->setBounces(true);
    auto self = this->self<SACloudStorageServiceShowCell>();
    _collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self));
    _collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
    // The class must be registered before the first dequeue, since a collection view raises an
    // exception for an unknown identifier.
    _collectionView->registerClass<SACloudServiceShowItemCell>(SACloudServiceShowItemCell::reuseIdentifier);
    return _collectionView;
}

NSInteger SACloudStorageServiceShowCell::numberOfItemsInSection(UICollectionView&, NSInteger) { return featureCount; }

UICollectionViewCell::Ptr SACloudStorageServiceShowCell::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                               const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SACloudServiceShowItemCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(SACloudServiceShowItemCell::reuseIdentifier, indexPath));
    const NSInteger item = indexPath.item();
    if (!cell || item < 0 || item >= NSInteger(_titles.size())) return cell;
    // Item 0 takes cloud_s_service_icon1 and _titles[0], so the icon and the caption carry the
    // same number.
    cell->iconImageView()->setImage(
        UIImage::imageNamed(NSString::stringWithFormat("cloud_s_service_icon%ld", long(item + 1))));
    cell->titleLab()->setText(_titles[size_t(item)]);
    return cell;
}

CGSize SACloudStorageServiceShowCell::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&,
                                                             const NSIndexPath&) {
    // Four items need 4 x 72 + 3 x 8 = 312 and five need 392. A row 375 wide leaves 335 between
    // its margins, which gives four to a line.
    return CGSizeMake(lvAdaptedWidth(72), lvAdaptedWidth(85));
}
