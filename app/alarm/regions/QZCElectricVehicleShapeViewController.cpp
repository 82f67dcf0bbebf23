/*
 * Loads e-bike detection polygons from the opener's parameter dictionary into an editable canvas
 * and turns the edited polygons back into device coordinates for the set command.
 * getAlarmAreaDataNeedReload fills three parallel stores: the working records, the reference
 * copies and the device entries noted as origins. Saving builds the regions from the records,
 * reusing the noted entry for a polygon that was not touched. settingsAccepted has to run before
 * regionsSaved, because the latter reloads everything from the holder that the former updates.
 */
#include "alarm/regions/QZCElectricVehicleShapeViewController.h"

#include <algorithm>
#include <cmath>

#include "alarm/regions/MoreShapeView.h"
#include "alarm/regions/SASecondRegionEntries.h"

namespace {

// A missing or non-array "regions" reads as an empty list. The result is a reference into the
// dictionary, so it must not be used after that entry is replaced.
const NSArray& ebikeRegions(const NSDictionary& param) {
    static const NSArray none;
    auto found = param.find("regions");
    return found != param.end() && found->second.isArray() ? found->second.arrayValue() : none;
}

// A device point as read (32-bit integers), kept within the space.
PlistValue ebikeDevicePoint(const PlistValue& point) {
    // Clamping runs in 64 bits so that value and limits share one type: 70000 becomes 65535 and -5
    // becomes 0.
    const auto within = [](int32_t v) {
        return static_cast<long long>(std::clamp<int64_t>(v, 0, SASecondRegionEntries::kEbikeSpace));
    };
    return PlistValue::dictionary({{"x", within(SASecondRegionEntries::intOf(point, "x"))},
                                   {"y", within(SASecondRegionEntries::intOf(point, "y"))}});
}

// Compares corner by corner in list order at whole canvas points: 9.6 and 10.4 both round to 10
// and match, while 10.4 and 10.6 differ.
bool sameRounded(const std::vector<CGPoint>& a, const std::vector<CGPoint>& b) {
    if (a.size() != b.size()) return false;
    const auto round = [](double v) { return std::lround(static_cast<float>(v)); };
    for (size_t i = 0; i < a.size(); ++i)
        if (round(a[i].x) != round(b[i].x) || round(a[i].y) != round(b[i].y)) return false;
    return true;
}

}  // namespace

// ---- The page ----

void QZCElectricVehicleShapeViewController::getAlarmAreaData() {
    // No get command: the regions come from the opener's parameters.
    getAlarmAreaDataNeedReload(true);
    markLoaded();
}

std::vector<CGPoint> QZCElectricVehicleShapeViewController::canvasPoints(const PlistValue& entry) const {
    // Canvas size is the first argument and device size the second; getSaveArr passes them the
    // other way round for the way back.
    const float sx = SASecondRegionEntries::scale(canvasWidth(), double(_maxW)),
                sy = SASecondRegionEntries::scale(canvasHeight(), double(_maxH));
    std::vector<CGPoint> points;
    for (const PlistValue& point : SASecondRegionEntries::pointsOf(entry, "points"))
        points.push_back(SASecondRegionEntries::toCanvas(point, sx, sy));
    return points;
}

// Sets the space and the limits first, because canvasPoints, the add count and the rebuilt buttons
// depend on them, then refills the region lists from the holder.
void QZCElectricVehicleShapeViewController::getAlarmAreaDataNeedReload(bool reload) {
    if (!_paramDic) _paramDic = std::make_shared<NSDictionary>();
    _maxW = _maxH = SASecondRegionEntries::kEbikeSpace;
    // Tests for the key, not its content: an empty "regions" list stays empty and the page starts
    // without a region.
    if (!_paramDic->count("regions")) (*_paramDic)["regions"] = SASecondRegionEntries::ebikeFullFrame();
    _regionLimit = SASecondRegionEntries::clampRegionCount(_maxCount);
    _pointLimit = SASecondRegionEntries::clampPointCount(_maxPointShape);
    const NSArray& regions = ebikeRegions(*_paramDic);
    // offersAddButton asks whether this is above zero: limit 4 with three entries leaves 1, and
    // with five entries it is -1 and no button is offered.
    _addNumber = _regionLimit - int(regions.size());
    _areaNumberMuArray.clear();
    _firstAreaArray.clear();
    // Origins are looked up by region index, so those of an earlier load must go together with the
    // lists they belonged to.
    clearOrigins();
    for (const PlistValue& entry : regions) {
        // Fewer than three corners make no polygon. The entry is skipped before anything is
        // stored, so records, references and origins keep matching indexes.
        if (SASecondRegionEntries::pointsOf(entry, "points").size() < 3) continue;
        auto record = QZCSecondShapeModel::model();
        *record->pointsMuArray = canvasPoints(entry);
        record->isEdit = false;
        _areaNumberMuArray.push_back(record);
        // The reference needs a record of its own; a shared one would change with every edit and
        // regionsUnchanged could not see a difference.
        _firstAreaArray.push_back(copyRecord(*record));
        NSArray device;
        // The integers are kept beside the canvas values they gave, so an untouched region can be
        // sent back without the loss of a trip through canvas points.
        for (const PlistValue& point : SASecondRegionEntries::pointsOf(entry, "points"))
            device.push_back(ebikeDevicePoint(point));
        noteLoadedOrigin(PlistValue::dictionary({{"points", PlistValue(std::move(device))}}),
                         SASecondRegionEntries::flatten(*record->pointsMuArray));
    }
    if (!reload) return;
    creatSelectButton();
    creatAreaZoomView();
}

// ---- Buttons and views ----

void QZCElectricVehicleShapeViewController::creatSelectButton() {
    // The base class has to create the buttons first, since the code below finds them by tag and
    // only changes their frames.
    QZCSecondAlarmShapeViewController::creatSelectButton();
    // More than four buttons: the row's pitch shrinks so that every one stays on the screen.
    std::vector<UIView::Ptr> row;
    // The range includes its upper end, so a limit of 4 looks up five tags; tags without a view
    // are left out of the row.
    for (NSInteger tag = kButtonTag; tag <= kButtonTag + _regionLimit; ++tag)
        if (auto button = view()->viewWithTag(tag)) row.push_back(button);
    if (row.size() <= 4) return;
    const CGFloat W = view()->bounds().size.width;
    // For example, with W 375, s(40) 20, s(100) 50, s(10) 5 and nine buttons, the pitch is 335 /
    // 9, about 37.2, and the side about 32.2. Each button is then centred in its slot and in the
    // row's height.
    const CGFloat pitch = (W - 2 * s(40)) / CGFloat(row.size());
    const CGFloat side = std::min(s(100), pitch - s(10));
    for (size_t i = 0; i < row.size(); ++i)
        row[i]->setFrame(CGRectMake(s(40) + CGFloat(i) * pitch + (pitch - side) / 2,
                                    selectButtonY() + (s(100) - side) / 2, side, side));
}

// Shows the full frame as a polygon that cannot be edited. It goes through canvasPoints, so the
// device space must be set before this is called.
UIView::Ptr QZCElectricVehicleShapeViewController::makePlaceholderView() {
    auto shape = MoreShapeView::viewWithFrame(backView()->bounds());
    shape->setMaxPointShape(_pointLimit);
    shape->setPointArray(
        std::make_shared<std::vector<CGPoint>>(canvasPoints(SASecondRegionEntries::ebikeFullFrame()[0])));
    shape->setIsEdit(false);
    return shape;
}

// ---- Saving ----

NSArray QZCElectricVehicleShapeViewController::getSaveArr() const {
    // The result therefore holds one region even when there are no records, and callers cannot
    // assume that both lists have the same length.
    if (_areaNumberMuArray.empty()) return SASecondRegionEntries::ebikeFullFrame();
    const double fx = double(SASecondRegionEntries::scale(double(_maxW), canvasWidth())),
                 fy = double(SASecondRegionEntries::scale(double(_maxH), canvasHeight()));
    NSArray regions;
    for (size_t i = 0; i < _areaNumberMuArray.size(); ++i) {
        const std::vector<CGPoint>& canvas = *_areaNumberMuArray[i]->pointsMuArray;
        // The canvas values decide whether the region still matches its origin; if so, the stored
        // device entry is sent instead of a newly converted one.
        if (const Origin* origin = untouchedOrigin(NSInteger(i), SASecondRegionEntries::flatten(canvas))) {
            regions.push_back(origin->entry);
            continue;
        }
        NSArray points;
        for (const CGPoint& point : canvas) points.push_back(SASecondRegionEntries::toEbikeDevice(point, fx, fy));
        regions.push_back(PlistValue::dictionary({{"points", PlistValue(std::move(points))}}));
    }
    return regions;
}

// Works on its own copy of the parameters, so setting "channelid" here leaves the caller's
// dictionary alone.
NSDictionary QZCElectricVehicleShapeViewController::setElectricDataParam(NSDictionary param) const {
    param["channelid"] = SASecondRegionEntries::channelid(deviceModel());
    return {{"method", "intelligence_ebike_detection_set_param"}, {"param", PlistValue(std::move(param))}};
}

void QZCElectricVehicleShapeViewController::writeRegions(NSDictionary& settings) {
    // Built from a copy: the holder is the opener's and changes only once the device accepted.
    NSArray regions = getSaveArr();
    // Both bounds are needed: without records the list still holds the full frame, which has no
    // record to be noted against.
    for (size_t i = 0; i < _areaNumberMuArray.size() && i < regions.size(); ++i)
        recordSentEntry(NSInteger(i), regions[i],
                        SASecondRegionEntries::flatten(*_areaNumberMuArray[i]->pointsMuArray));
    settings = _paramDic ? *_paramDic : NSDictionary();
    settings["regions"] = std::move(regions);
}

// Takes the regions from the command's settings, not from the views, so edits made after sending
// do not reach the holder.
void QZCElectricVehicleShapeViewController::settingsAccepted(const NSDictionary& sent) {
    regionsAccepted(ebikeRegions(sent));
}

void QZCElectricVehicleShapeViewController::regionsSaved() {
    // A page saved without regions shows the full frame it saved as region 1 from now on.
    getAlarmAreaDataNeedReload(_areaNumberMuArray.empty());
}

void QZCElectricVehicleShapeViewController::regionsAccepted(const NSArray& regions) {
    if (!_paramDic) return;
    (*_paramDic)["regions"] = regions;
    (*_paramDic)["channelid"] = SASecondRegionEntries::channelid(deviceModel());
}

// ---- Leaving ----

bool QZCElectricVehicleShapeViewController::regionsUnchanged() {
    // Comes first because the loop below uses one index for both lists. An added or removed region
    // already counts as a change.
    if (_firstAreaArray.size() != _areaNumberMuArray.size()) return false;
    // Brings the records up to date with the views; otherwise a corner dragged just before leaving
    // could be missed.
    refreshRegionsFromViews();
    for (size_t i = 0; i < _areaNumberMuArray.size(); ++i)
        if (!sameRounded(*_areaNumberMuArray[i]->pointsMuArray, *_firstAreaArray[i]->pointsMuArray)) return false;
    return true;
}
