#pragma once
// The ability grid of the ability page: four 54-point icons a line, each with its name under it, from the
// row's "ability" (a device) or "channelAbility" (a recorder's channel, "isBelongtoNVR" 1). A name outside
// the ability vocabulary keeps its place with no picture and an empty label.

#include <vector>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceAbilityCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceAbilityCell>;

    void setModel(SADeviceSetModel::Ptr model) override;

    // The ability names the row draws, in order.
    static std::vector<std::string> abilitiesOf(const SADeviceSetModel& model);
    // The grid row's height for this many abilities: a line of four is 114 high, plus 114.
    static CGFloat gridHeight(size_t count) { return CGFloat((count + 3) / 4) * 114 + 114; }

    const std::vector<UIImageView::Ptr>& icons() const { return _icons; }
    const std::vector<UILabel::Ptr>& labels() const { return _labels; }

private:
    std::vector<UIImageView::Ptr> _icons;
    std::vector<UILabel::Ptr> _labels;
};
