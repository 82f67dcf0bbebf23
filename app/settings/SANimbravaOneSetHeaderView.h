#pragma once
// The device at the top of the first- and second-generation settings lists: its scene cover (or the default
// picture), its name and its number ("<serial>_<channel + 1>" behind a recorder), and an arrow; a tap anywhere
// runs callBack, which the page sets to open the rename page.

#include <functional>
#include <memory>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "home/SADeviceBaseModel.h"

class SANimbravaOneSetHeaderView : public UIView {
public:
    using Ptr = std::shared_ptr<SANimbravaOneSetHeaderView>;

    // The header's height in a list: the container with 10 free above and below.
    static constexpr CGFloat headerHeight = 110;
    // Builds the views and the tap recogniser of the whole header.
    void initWithFrame(CGRect frame) override;
    void setChannelModel(const SADeviceBaseModel::Ptr& model);

    const std::function<void()>& callBack() const { return _callBack; }
    void setCallBack(std::function<void()> block) { _callBack = std::move(block); }
    // What a tap runs.
    void tapped() const {
        if (_callBack) _callBack();
    }

    const UIView::Ptr& containerView() const { return _containerView; }
    const std::shared_ptr<UIImageView>& pic() const { return _pic; }
    const std::shared_ptr<UILabel>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<UILabel>& numberLabel() const { return _numberLabel; }
    const std::shared_ptr<UIImageView>& arrowImageView() const { return _arrowImageView; }
    // The device's number as the header writes it.
    static std::string numberOf(const SADeviceBaseModel& model);

private:
    std::function<void()> _callBack;
    UIView::Ptr _containerView;
    std::shared_ptr<UIImageView> _pic, _arrowImageView;
    std::shared_ptr<UILabel> _titleLabel, _numberLabel;
};
