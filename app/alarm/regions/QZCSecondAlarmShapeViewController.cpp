/*
 * Shows polygons as MoreShapeView objects, with one record per region in _areaNumberMuArray. Each
 * view edits its own point array, and refreshRegionsFromViews brings the points back into the
 * records, so it has to run before the records are checked, compared or converted. Loading and
 * saving store separate copies in _firstAreaArray as the reference for unsaved changes.
 */
#include "alarm/regions/QZCSecondAlarmShapeViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "alarm/regions/MoreShapeView.h"
#include "alarm/regions/SASecondRegionEntries.h"

// Copies the points themselves into the new record's array. Copying only the pointer would leave
// both records with one array, and an edit would alter the reference as well.
QZCSecondShapeModel::Ptr QZCSecondAlarmShapeViewController::copyRecord(const QZCSecondShapeModel& record) {
    auto copy = QZCSecondShapeModel::model();
    *copy->pointsMuArray = *record.pointsMuArray;
    copy->type = record.type;
    copy->nIvpCheckMode = record.nIvpCheckMode;
    copy->isEdit = record.isEdit;
    return copy;
}

// ---- Views ----

UIView::Ptr QZCSecondAlarmShapeViewController::makeRegionView(NSInteger index) {
    const auto& record = _areaNumberMuArray[size_t(index)];
    auto shape = MoreShapeView::viewWithFrame(backView()->bounds());
    shape->setMaxPointShape(regionMaxPoints());
    // The view edits its own array; the record follows on the next refresh.
    shape->setPointArray(std::make_shared<std::vector<CGPoint>>(*record->pointsMuArray));
    shape->setIsEdit(record->isEdit);
    return shape;
}

void QZCSecondAlarmShapeViewController::setRegionViewActive(const UIView::Ptr& view, bool active) {
    // The view's flag has the opposite sense, so an active region passes false.
    if (auto shape = std::dynamic_pointer_cast<MoreShapeView>(view)) shape->changeShapeAllColor(!active);
}

void QZCSecondAlarmShapeViewController::creatAreaZoomView() {
    SASecondRegionEditorVC::creatAreaZoomView();
    // After a delete as after an add: only the active region while the others are hidden.
    applyHide();
}

// Overwrites the contents of the record's array and keeps the array itself, so view and record
// stay separate. A region without a view keeps its points.
void QZCSecondAlarmShapeViewController::refreshRegionsFromViews() {
    for (NSInteger i = 0; i < regionCount(); ++i) {
        auto shape = std::dynamic_pointer_cast<MoreShapeView>(regionView(i));
        if (shape && shape->pointArray()) *_areaNumberMuArray[size_t(i)]->pointsMuArray = *shape->pointArray();
    }
}

// ---- Checks, add and delete ----

bool QZCSecondAlarmShapeViewController::regionsComplete(bool marksFinished) {
    // With marksFinished and regions of 4, 2 and 5 points, the first stops taking points, the
    // second is opened again and reported as number 2, and the third is not looked at.
    for (size_t i = 0; i < _areaNumberMuArray.size(); ++i) {
        QZCSecondShapeModel& record = *_areaNumberMuArray[i];
        if (record.pointsMuArray->size() >= 3) {
            if (marksFinished) record.isEdit = false;
            continue;
        }
        record.isEdit = true;
        showIncompleteAlert(int(i + 1), NSLocalizedString("second_Intrusion_shortAreaTip", ""),
                            NSLocalizedString("device_SDCardNoDesBtn", ""));
        return false;
    }
    return true;
}

// One point is not enough for regionsComplete, so a new region needs two more before it passes.
void QZCSecondAlarmShapeViewController::appendNewRegion() {
    --_addNumber;
    auto record = QZCSecondShapeModel::model();
    record->pointsMuArray->push_back(CGPointMake(canvasWidth() / 2, canvasHeight() / 2));
    record->type = 0;
    record->nIvpCheckMode = 0;
    record->isEdit = true;
    _areaNumberMuArray.push_back(record);
}

// The index must be in range; regions behind it move down by one, so tags based on the index are
// out of date until the views are rebuilt.
void QZCSecondAlarmShapeViewController::removeRegion(NSInteger index) {
    _areaNumberMuArray.erase(_areaNumberMuArray.begin() + index);
    ++_addNumber;
}

std::optional<std::string> QZCSecondAlarmShapeViewController::deleteAlertTitle() const {
    // A single region is always number 1, whatever selectNumber() holds; otherwise the number is
    // the index plus one.
    const int number = regionCount() == 1 ? 1 : selectNumber() + 1;
    return NSString::stringWithFormat(NSLocalizedString("second_Intrusion_sureDeleteArea", ""), number);
}

// ---- Load and save ----

void QZCSecondAlarmShapeViewController::clearRegions() {
    _areaNumberMuArray.clear();
    _firstAreaArray.clear();
}

void QZCSecondAlarmShapeViewController::readRegion(const PlistValue& entry, float kx, float ky) {
    auto record = QZCSecondShapeModel::model();
    for (const PlistValue& point : SASecondRegionEntries::pointsOf(entry))
        record->pointsMuArray->push_back(SASecondRegionEntries::toCanvas(point, kx, ky));
    record->type = SASecondRegionEntries::intOf(entry, "type");
    record->nIvpCheckMode = SASecondRegionEntries::intOf(entry, "nIvpCheckMode");
    // A loaded region starts closed; regionsComplete opens it again if it has fewer than three
    // points.
    record->isEdit = false;
    _areaNumberMuArray.push_back(record);
    _firstAreaArray.push_back(copyRecord(*record));
}

std::vector<double> QZCSecondAlarmShapeViewController::regionValues(NSInteger index) const {
    return SASecondRegionEntries::flatten(*_areaNumberMuArray[size_t(index)]->pointsMuArray);
}

// The points go out in the order they were drawn or loaded, since that order defines the polygon's
// sides.
PlistValue QZCSecondAlarmShapeViewController::convertedEntry(NSInteger index, float fx, float fy) const {
    const QZCSecondShapeModel& record = *_areaNumberMuArray[size_t(index)];
    NSArray points;
    for (const CGPoint& point : *record.pointsMuArray) points.push_back(SASecondRegionEntries::toDevice(point, fx, fy));
    return PlistValue::dictionary(
        {{"type", record.type}, {"stPoints", PlistValue(std::move(points))}, {"nIvpCheckMode", record.nIvpCheckMode}});
}

void QZCSecondAlarmShapeViewController::regionsSaved() {
    _firstAreaArray.clear();
    for (const auto& record : _areaNumberMuArray) _firstAreaArray.push_back(copyRecord(*record));
}

// Compares exact coordinates in order, so the same outline starting from another corner counts as
// changed. Type, mode and isEdit are not compared. The size check can come before the refresh
// because refreshing adds and removes no records.
bool QZCSecondAlarmShapeViewController::regionsUnchanged() {
    if (_firstAreaArray.size() != _areaNumberMuArray.size()) return false;
    refreshRegionsFromViews();
    for (size_t i = 0; i < _areaNumberMuArray.size(); ++i) {
        const auto& now = *_areaNumberMuArray[i]->pointsMuArray;
        const auto& then = *_firstAreaArray[i]->pointsMuArray;
        if (now.size() != then.size()) return false;
        for (size_t k = 0; k < now.size(); ++k)
            if (now[k].x != then[k].x || now[k].y != then[k].y) return false;
    }
    return true;
}
