#pragma once
// The cloud perimeter page: polygon areas and trip-wire lines of one channel over its live video, each line
// with a crossing direction, saved as the perimeter dictionary's "stRegion" with "ivp_rl_set_param". Stands on
// the cloud drawing page frame (video, background, landscape, leaving); adds the element list, the strip with
// its add items, the three direction buttons, the completeness and direction checks and the change check.
//
// An area whose outline crosses itself is not saved. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "alarm/regions/AlarmLineView.h"
#include "alarm/regions/PointsSpreadView.h"
#include "alarm/regions/SADrawAreaGroupRules.h"
#include "alarm/regions/SADrawPageViewC.h"

class SADrawAreaModel;
class SADrawLineModel;
class UIAlertController;

class SADrawAreaGroupViewC : public SADrawPageViewC,
                             public PointSpreadViewProtocol,
                             public AlarmLineViewMovePanDelegate {
public:
    using Ptr = std::shared_ptr<SADrawAreaGroupViewC>;
    static constexpr const char* kGroup = "SADrawAreaGroupCell";
    static constexpr NSInteger kNoMark = 100;

    ~SADrawAreaGroupViewC() override;

    // ---- Views ----
    const UIView::Ptr& totalView();
    const UIButton::Ptr& addButton();
    const UIButton::Ptr& openButton();
    const UIButton::Ptr& leftButton();
    const UIButton::Ptr& centerButton();
    const UIButton::Ptr& rightButton();
    // The direction button of direction 0, 1 or 2.
    UIButton::Ptr directionButton(NSInteger direction);

    // ---- State ----
    // Copies of the loaded lines and areas: the reference of the change check.
    std::vector<std::shared_ptr<SADrawLineModel>>& tempLineArray() { return _tempLineArray; }
    std::vector<std::shared_ptr<SADrawAreaModel>>& tempAreaArray() { return _tempAreaArray; }
    NSInteger drawType() const { return _drawType; }
    void setDrawType(NSInteger type) { _drawType = type; }
    // The elements (areas and lines mixed, in save order).
    std::vector<std::shared_ptr<NSObject>>& groupArray();
    // The view of an element's tag on the canvas (nil when none).
    UIView::Ptr elementView(NSInteger tag) const;
    // The alert the page presents now (nil when none).
    std::shared_ptr<UIAlertController> shownAlert() const;

    // ---- Loading and views ----
    void fetchDrawGroupInfo();
    void addDrawAreaUI();
    void addNewDrawAreaUI();
    void removeDrawAreaUI();
    void showEditDrawArea();
    void makeAreaFinish() override;
    void openDrawArea() override;
    void showOpenButton() override;

    // ---- Direction buttons ----
    // A tap: marks an unmarked button and runs orientationButtonClick; the marked one does nothing.
    void directionTapped(const UIButton::Ptr& button);
    void orientationButtonClick(const UIButton::Ptr& button);
    void setButtonDefaultOrientation();
    void clearButtonOrientation();
    // hidden: the three buttons' hidden state.
    void orientationButtonShow(bool hidden);
    // Is the button marked (selected, #46B2FF).
    static bool isMarked(const UIButton& button);

    // ---- Checks (true: passes; false: its alert is showing) ----
    bool checkSelectOrientation();
    bool checkAreaComplete();
    bool back_checkSelectOrientation();
    bool back_checkAreaComplete();
    // An area whose outline crosses itself cannot be saved: its alert, false.
    bool checkAreaCrossing();

    // ---- Leaving ----
    void goBack() override;
    void backTapped() override;
    void setDevicePerimeterRequest();

    // ---- The strip ----
    NSInteger numberOfItemsInSection(UICollectionView& collectionView, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& indexPath) override;
    UIEdgeInsets insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) override;
    CGFloat minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) override;
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;

    // ---- What the drawing views report ----
    void spreadView(PointsSpreadView& view, const NSArray& SelectRectPointsArray, NSInteger errorState) override;
    void alarmLineMovePanGes(const std::shared_ptr<AlarmLineView>& lineView, CGPoint firstPoint, CGPoint centerPoint,
                             CGPoint otherPoint) override;

protected:
    void addViewsBelowCanvas() override;
    bool stripHiddenAtStart() const override { return false; }
    void loadShapes() override { fetchDrawGroupInfo(); }
    bool videoEvent(int state, const NSDictionary& msg) override;
    CGFloat stripWidth() const override;
    void registerCells(UICollectionView& strip) override;
    bool hasShapes() const override;
    bool hasLoadedShapes() const override;
    bool hasChanges() override;
    void sendShapes() override { setDevicePerimeterRequest(); }

private:
    std::vector<SADrawAreaGroupRules::Element> checkedElements() const;
    // The one-button alert (stay) or the two-button back alert (stay, or leave with cancelKey).
    void presentCheckAlert(const std::string& title, const char* leaveKey);
    void presentAlert(const std::shared_ptr<UIAlertController>& alert);
    // The question of leaving; directionFirst: the order of its checks.
    void askSave(bool directionFirst);
    void confirmSave(bool directionFirst);
    // Whether the lines differ from the loaded ones (count, ends, direction); areas: the list's areas in order.
    bool linesChanged(std::vector<std::shared_ptr<SADrawAreaModel>>& areas);
    // An area against its loaded copy: other device points, or an outline left crossing.
    bool areaDiffers(SADrawAreaModel& area, SADrawAreaModel& loaded) const;
    // An area's view over the canvas, its look and tag set.
    std::shared_ptr<PointsSpreadView> makeAreaView(const SADrawAreaModel& area);
    void tapManage(NSInteger item);
    void tapGroup(NSInteger item);
    void tapLess();
    std::shared_ptr<PointsSpreadView> areaView(NSInteger tag) const;
    std::shared_ptr<AlarmLineView> lineView(NSInteger tag) const;
    void markButton(const UIButton::Ptr& button, bool marked);
    UIButton::Ptr makeDirectionButton(NSInteger direction);

    UIView::Ptr _totalView;
    UIButton::Ptr _addButton, _openButton, _leftButton, _centerButton, _rightButton;
    std::vector<std::shared_ptr<SADrawLineModel>> _tempLineArray;
    std::vector<std::shared_ptr<SADrawAreaModel>> _tempAreaArray;
    NSInteger _drawType = 0;
    // The "stRegion" as loaded: put back when the device does not take the new one.
    PlistValue _loadedRegion;
    std::weak_ptr<UIAlertController> _alert;
};
