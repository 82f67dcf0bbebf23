#pragma once
// The editor of a second-generation channel's trip-wire lines. The device keeps lines (entries of exactly two
// points) and intrusion polygons in one list "stRegion" of at most four entries; this page shows and rewrites the
// lines only and sends the other entries back first, as they came. A row of tabs under the picture selects a
// line; three direction buttons set its crossing direction, which every line needs before adding or saving.

#include <memory>
#include <vector>

#include "alarm/regions/QZCSecondLineModel.h"
#include "alarm/regions/SASecondRegionEntries.h"

class QZCSecondAlarmLineViewController : public SASecondIvprlRegionEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmLineViewController>;
    static constexpr NSInteger kDirectionTag = 2000;

    const std::vector<QZCSecondLineModel::Ptr>& areaNumberMuArray() const { return _areaNumberMuArray; }
    const std::vector<QZCSecondLineModel::Ptr>& firstAreaArray() const { return _firstAreaArray; }
    const UIView::Ptr& borthView() const { return _borthView; }
    const UIView::Ptr& slipView() const { return _slipView; }
    // Direction button d (0 A to B, 1 B to A, 2 both), or nil.
    UIButton::Ptr orientationButton(int direction) const;

    void creatSubView() override;
    void creatSelectButton() override;
    void creatAreaZoomView() override;
    void selectAreaButtonClick(const UIButton::Ptr& button) override;
    void orientationButtonClick(const UIButton::Ptr& button);

protected:
    const char* titleKey() const override { return "second_tripWire_title"; }
    NSInteger regionCount() const override { return NSInteger(_areaNumberMuArray.size()); }
    void refreshRegionsFromViews() override;
    UIView::Ptr makeRegionView(NSInteger index) override;
    void setRegionViewActive(const UIView::Ptr& view, bool active) override;
    void appendNewRegion() override;
    void removeRegion(NSInteger index) override;
    std::optional<std::string> deleteAlertTitle() const override;
    void regionsSaved() override;
    bool regionsUnchanged() override;
    EntryKind entryKind() const override { return SASecondRegionEntries::isLine; }
    void clearRegions() override;
    void readRegion(const PlistValue& entry, float kx, float ky) override;
    std::vector<double> regionValues(NSInteger index) const override;
    // Drawn where it came from: the device's own values, with the direction as chosen now.
    PlistValue untouchedEntry(NSInteger index, const Origin& origin) const override;
    PlistValue convertedEntry(NSInteger index, float fx, float fy) const override;
    bool regionsReady(bool) override { return directionsChosen(); }

private:
    // The first line without a direction stops the operation with its alert.
    bool directionsChosen();
    void markDirection(int direction);
    void moveMarker(const UIButton::Ptr& button);
    CGFloat canvasBottom() const;

    std::vector<QZCSecondLineModel::Ptr> _areaNumberMuArray, _firstAreaArray;
    UIView::Ptr _borthView, _slipView;
    std::vector<UIButton::Ptr> _orientationButtons;
    std::vector<UIView::Ptr> _madeButtons;
};
