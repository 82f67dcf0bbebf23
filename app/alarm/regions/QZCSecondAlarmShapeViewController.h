#pragma once
// The editor of a second-generation channel's intrusion polygons. The device keeps polygons (entries of three or
// more points) and trip-wire lines in one list "stRegion" of at most four entries; this page shows and rewrites
// the polygons only and sends the other entries back first, as they came. A new region starts with one point at
// the centre and takes a point a tap; it needs three before another can be added or the page saves.
//
// The e-bike editor builds on this page: it overrides the hooks under "For the e-bike editor".

#include <memory>
#include <vector>

#include "alarm/regions/QZCSecondShapeModel.h"
#include "alarm/regions/SASecondRegionEntries.h"

class QZCSecondAlarmShapeViewController : public SASecondIvprlRegionEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmShapeViewController>;

    const std::vector<QZCSecondShapeModel::Ptr>& areaNumberMuArray() const { return _areaNumberMuArray; }
    const std::vector<QZCSecondShapeModel::Ptr>& firstAreaArray() const { return _firstAreaArray; }

    void creatAreaZoomView() override;

protected:
    const char* titleKey() const override { return "second_seting_AlarmIntrusionMap"; }
    NSInteger regionCount() const override { return NSInteger(_areaNumberMuArray.size()); }
    void refreshRegionsFromViews() override;
    UIView::Ptr makeRegionView(NSInteger index) override;
    void setRegionViewActive(const UIView::Ptr& view, bool active) override;
    void appendNewRegion() override;
    void removeRegion(NSInteger index) override;
    std::optional<std::string> deleteAlertTitle() const override;
    void regionsSaved() override;
    bool regionsUnchanged() override;
    EntryKind entryKind() const override { return SASecondRegionEntries::isPolygon; }
    void clearRegions() override;
    void readRegion(const PlistValue& entry, float kx, float ky) override;
    std::vector<double> regionValues(NSInteger index) const override;
    PlistValue convertedEntry(NSInteger index, float fx, float fy) const override;
    bool regionsReady(bool adding) override { return regionsComplete(adding); }

    // ---- For the e-bike editor ----
    // The most points a region view takes (0: the view's own 10).
    virtual int regionMaxPoints() const { return 0; }
    // The first region with fewer than three points stops the operation with its alert (and takes taps again);
    // with marksFinished, the regions before it stop taking taps.
    bool regionsComplete(bool marksFinished);
    // A record with the same values and a new point array.
    static QZCSecondShapeModel::Ptr copyRecord(const QZCSecondShapeModel& record);

    std::vector<QZCSecondShapeModel::Ptr> _areaNumberMuArray, _firstAreaArray;
};
