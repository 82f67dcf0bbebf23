#pragma once
// The editor of a second-generation channel's e-bike detection regions: the intrusion polygon page over the
// opener's e-bike parameters instead of a get command, in the fixed space 0 ... 65535, every entry of "regions"
// a polygon. A page without regions saves one region over the whole picture.
//
// The opener's holder gets "regions" (and "channelid") only once the device has accepted a save: a refused or
// failed save leaves it as it was, so the opener's next write never sends regions the device did not take. The
// command is built on the main thread from a copy of the holder. The opener's limits are kept within what the
// page can lay out (1 ... 8 regions, 3 ... 20 points).

#include <cstdint>
#include <memory>
#include <vector>

#include "Foundation/PlistValue.h"
#include "alarm/regions/QZCSecondAlarmShapeViewController.h"

class QZCElectricVehicleShapeViewController : public QZCSecondAlarmShapeViewController {
public:
    using Ptr = std::shared_ptr<QZCElectricVehicleShapeViewController>;
    static constexpr NSInteger kEbikePlaceholderTag = 220;

    // Most regions (0 means 4) and most points a region (0 means 10), as the opener read them.
    int64_t maxCount() const { return _maxCount; }
    void setMaxCount(int64_t count) { _maxCount = count; }
    int64_t maxPointShape() const { return _maxPointShape; }
    void setMaxPointShape(int64_t count) { _maxPointShape = count; }
    // The opener's own e-bike parameters.
    const std::shared_ptr<NSDictionary>& paramDic() const { return _paramDic; }
    void setParamDic(std::shared_ptr<NSDictionary> holder) { _paramDic = std::move(holder); }
    // The device accepted these regions: they go into the opener's holder.
    void regionsAccepted(const NSArray& regions);
    // The limits in force (after clamping).
    int regionLimit() const { return _regionLimit; }
    int pointLimit() const { return _pointLimit; }
    int64_t maxW() const { return _maxW; }
    int64_t maxH() const { return _maxH; }

    void creatSelectButton() override;
    // In place of the get command: the regions are read from the holder at once.
    void getAlarmAreaData() override;

    // Reads the regions from the holder (the full frame written there when it has none); with reload the
    // buttons and views are rebuilt too.
    void getAlarmAreaDataNeedReload(bool reload);
    // The "regions" to send.
    NSArray getSaveArr() const;
    // The set command for parameters.
    NSDictionary setElectricDataParam(NSDictionary param) const;

protected:
    const char* titleKey() const override { return "devset_dev_alarm_setarea"; }
    NSDictionary getCommand() const override { return {}; }
    NSDictionary setCommand(NSDictionary settings) const override { return setElectricDataParam(std::move(settings)); }
    LoadOutcome loadRegions() override { return LoadOutcome::Loaded; }
    UIView::Ptr makePlaceholderView() override;
    NSInteger placeholderTag() const override { return kEbikePlaceholderTag; }
    bool offersAddButton() const override { return _addNumber > 0; }
    // A copy of the holder with the regions to send; the holder itself waits for settingsAccepted.
    void writeRegions(NSDictionary& settings) override;
    // No success block: the accepted regions go into the holder.
    void settingsAccepted(const NSDictionary& sent) override;
    // Read again from the holder; the views are rebuilt only when the page had no region.
    void regionsSaved() override;
    bool regionsUnchanged() override;
    int regionMaxPoints() const override { return _pointLimit; }

private:
    std::vector<CGPoint> canvasPoints(const PlistValue& entry) const;

    int64_t _maxCount = 0, _maxPointShape = 0;
    int _regionLimit = 4, _pointLimit = 10;
    int64_t _maxW = 65535, _maxH = 65535;
    std::shared_ptr<NSDictionary> _paramDic;
};
