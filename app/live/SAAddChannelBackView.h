#pragma once
// The dimmed full-screen backdrop of the channel picker, which it creates, places, opens and closes. A tap on
// the backdrop closes the picker at once; confirm closes it with a 0.5 s slide.

#include <functional>
#include <memory>
#include <vector>

#include "live/SASelectAddChannelView.h"

class SAAddChannelBackView : public UIView {
public:
    using Ptr = std::shared_ptr<SAAddChannelBackView>;
    void initWithFrame(CGRect frame) override;

    SASelectAddChannelView::Ptr allView;
    std::function<void(const std::vector<SADeviceModel::Ptr>&)> AddDevicesCallBack;

    void creatUIAllDeviceSourceArray(const std::vector<SADeviceModel::Ptr>& devices,
                                     const std::vector<SAChannelModel::Ptr>& withDeviceSelectedArr);
    // isLand YES: at once (a tap on the backdrop, a size transition); NO: the slide.
    void endSelectChannelIsLand(bool isLand);
    // Frames of the picker, open and off screen, for the look.
    static CGRect openFrame(bool land, CGFloat pickerHeight);
    static CGRect closedFrame(bool land);

private:
    void show(const std::vector<SADeviceModel::Ptr>& rows);
    void removeBoth();
};
