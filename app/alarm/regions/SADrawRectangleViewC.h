#pragma once
// The cloud motion-rectangle page: up to "maxRect" rectangles of one channel drawn over its live video and
// saved as the motion dictionary's "rects" with "mdetect_set_param". Stands on the cloud drawing page frame;
// adds the rectangle views, the large add button, the open button and the strip's taps.
//
// The rectangles load once, at the first playing event. A rectangle the user did not touch goes back with the
// device values it was loaded with. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "alarm/regions/AreaAlarmView.h"
#include "alarm/regions/SADrawPageViewC.h"

class SADrawAreaModel;

class SADrawRectangleViewC : public SADrawPageViewC {
public:
    using Ptr = std::shared_ptr<SADrawRectangleViewC>;

    // ---- Views ----
    const UIButton::Ptr& addButton() const { return _addButton; }
    const UIButton::Ptr& openButton() const { return _openButton; }
    // The rectangle view of the tag on the canvas (nil when none).
    AreaAlarmView::Ptr areaView(NSInteger tag) const;

    // ---- State ----
    // The areas as loaded (the same models): the reference of the change check.
    std::vector<std::shared_ptr<SADrawAreaModel>>& tempAreaArray() { return _tempAreaArray; }
    std::vector<std::shared_ptr<SADrawAreaModel>>& areaArray();

    // ---- Areas ----
    void fetchDrawAreaInfo();
    void addDrawAreaUI();
    void addNewDrawAreaUI();
    void removeDrawAreaUI();
    void makeAreaFinish() override;
    void openDrawArea() override;
    void showOpenButton() override;
    void addButtonMethod();

    // ---- Saving ----
    // Writes "rects" (device units) into the shared motion dictionary, then setDeviceMdetectRequest.
    void setOriginalArea();
    void setDeviceMdetectRequest();

    // ---- The strip ----
    NSInteger numberOfItemsInSection(UICollectionView& collectionView, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) override;
    UIEdgeInsets insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) override;
    CGFloat minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) override;
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;

protected:
    UIView::Ptr makeBackView() override;
    void addViewsAboveCanvas() override;
    void loadShapes() override { fetchDrawAreaInfo(); }
    CGFloat stripWidth() const override;
    bool hasShapes() const override;
    bool hasLoadedShapes() const override { return !_tempAreaArray.empty(); }
    bool hasChanges() override;
    void sendShapes() override { setOriginalArea(); }

private:
    void tapManage(NSInteger item);
    void tapAdd();
    void tapLess();
    size_t areaCount() const;
    NSInteger maxCount() const;

    UIButton::Ptr _addButton, _openButton;
    std::vector<std::shared_ptr<SADrawAreaModel>> _tempAreaArray;
    // "rects" as loaded: put back when the device does not take the new list.
    PlistValue _loadedRects;
};
