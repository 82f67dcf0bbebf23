#pragma once
// The editor of a second-generation channel's motion-detection rectangles, at most four. The settings object
// of "mdetect_get_param" comes back whole in "mdetect_set_param" under "md" beside "channelid", with "rects"
// replaced; "maxRectW" and "maxRectH" give the device's space. The face editor is this page with another kind.

#include <optional>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "alarm/regions/AreaAlarmView.h"
#include "alarm/regions/SASecondRegionEditorVC.h"

class QZCSecondAlarmAreaViewController : public SASecondRegionEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmAreaViewController>;

    // What a rectangle editor's kind changes.
    struct Kind {
        const char* titleKey;
        const char* getMethod;
        const char* setMethod;
        const char* maxWKey;
        const char* maxHKey;
        const char* listKey;
        bool channelidInside;  // "channelid" inside the settings, which are "param"; else {"channelid", "md"}
        const char* deleteFrom;
        const char* deleteTo;
    };
    static const Kind& motionKind();

    QZCSecondAlarmAreaViewController() : QZCSecondAlarmAreaViewController(motionKind()) {}

    const Kind& kind() const { return _kind; }
    // Working and reference rectangles, canvas points.
    const std::vector<CGRect>& areaNumberMuArray() const { return _areaNumberMuArray; }
    const std::vector<CGRect>& firstAreaArray() const { return _firstAreaArray; }
    // The handle view of region i, or nil (the placeholder is not one of them).
    AreaAlarmViewC::Ptr areaView(NSInteger index) const;

    // The kind's get operation (the command built on the main thread, sent from a global queue); the set
    // command is setCommand's, which saveButton sends.
    void getMdetect() { getAlarmAreaData(); }

    // The conversions: the scale of device → canvas and back, in single precision.
    static float scale(double numerator, double denominator);
    // A device entry on the canvas (each value read as a 32-bit integer); nullopt when w or h reads as 0.
    static std::optional<CGRect> toCanvas(const PlistValue& entry, float sx, float sy);
    // A canvas rectangle for the device: each value truncated, multiplied in single precision.
    static PlistValue toDevice(CGRect rect, float fx, float fy);

protected:
    explicit QZCSecondAlarmAreaViewController(const Kind& kind) : _kind(kind) {}

    const char* titleKey() const override { return _kind.titleKey; }
    const char* deleteNormalFrom() const override { return _kind.deleteFrom; }
    const char* deleteNormalTo() const override { return _kind.deleteTo; }
    NSDictionary getCommand() const override;
    NSDictionary setCommand(NSDictionary settings) const override;
    LoadOutcome loadRegions() override;
    NSInteger regionCount() const override { return NSInteger(_areaNumberMuArray.size()); }
    void refreshRegionsFromViews() override;
    UIView::Ptr makeRegionView(NSInteger index) override;
    UIView::Ptr makePlaceholderView() override;
    void setRegionViewActive(const UIView::Ptr& view, bool active) override;
    void appendNewRegion() override;
    void removeRegion(NSInteger index) override;
    void writeRegions(NSDictionary& settings) override;
    void regionsSaved() override { _firstAreaArray = _areaNumberMuArray; }
    bool regionsUnchanged() override;

private:
    // The kind's maxima of resultMuDic as 32-bit integers.
    int32_t maxW() const;
    int32_t maxH() const;
    CGRect handleViewFrame() const;

    const Kind& _kind;
    std::vector<CGRect> _areaNumberMuArray, _firstAreaArray;
};
