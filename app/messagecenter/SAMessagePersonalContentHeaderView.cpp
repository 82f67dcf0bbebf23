/*
 * Shows the title, time, device and user texts of a share in two stacked bands. The labels are
 * created once with their fonts and colours, and setModel then copies each text and frame from the
 * view model. No measuring happens here: the view model must have finished loadData before it is
 * handed over.
 */
#include "messagecenter/SAMessagePersonalContentHeaderView.h"

#include <string>
#include <tuple>
#include <vector>

#include "Foundation/NSBundle.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

namespace {

// Red and green are fixed at 74 and 75; only blue varies between callers, 91 or 92.
UILabel::Ptr headerLabel(CGFloat fontSize, double blue, const std::string& text) {
    auto label = NSNew<UILabel>();
    label->setFont(SAMessagePersonalContentHeaderViewModel::pingFangFont(fontSize));
    label->setTextColor(UIColor::colorWithRed(74 / 255.0, 75 / 255.0, blue / 255.0, 1));
    label->setText(text);
    return label;
}

}  // namespace

void SAMessagePersonalContentHeaderView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::colorWithRed(245 / 255.0, 245 / 255.0, 245 / 255.0, 1));
    _titleContentView = NSNew<UIView>();
    _titleContentView->setBackgroundColor(UIColor::clearColor());
    _contentView = NSNew<UIView>();
    _contentView->setBackgroundColor(UIColor::whiteColor());
    addSubview(_titleContentView);
    addSubview(_contentView);
    _titleLabel = headerLabel(16, 91, "");
    // This caption, like the ones below, stands only until setModel replaces the text.
    _timeLabel = headerLabel(12, 92, NSLocalizedString("shared_time", ""));
    _titleContentView->addSubview(_titleLabel);
    _titleContentView->addSubview(_timeLabel);
    _devieceLabel = headerLabel(16, 91, NSLocalizedString("shared_device", ""));
    _devieceDesLabel = headerLabel(16, 91, "");
    _userLabel = headerLabel(16, 91, NSLocalizedString("shared_people", ""));
    _userDesLabel = headerLabel(16, 91, "");
    // These four are children of the white band, so their frames in the model count from that
    // band's top and not from the header's.
    for (const auto& label : {_devieceLabel, _devieceDesLabel, _userLabel, _userDesLabel}) _contentView->addSubview(label);
}

// Takes a snapshot: later changes in the model appear only when it is set again. A null model is
// stored but leaves the labels and frames untouched.
void SAMessagePersonalContentHeaderView::setModel(SAMessagePersonalContentHeaderViewModel::Ptr model) {
    _model = std::move(model);
    if (!_model) return;
    _titleContentView->setFrame(_model->titleContentRect);
    _contentView->setFrame(_model->contentRect);
    // The text pointers refer to strings inside the model, which _model keeps alive throughout the
    // loop.
    const std::vector<std::tuple<UILabel::Ptr, const std::string*, CGRect>> labels = {
        {_titleLabel, &_model->title, _model->titleRect},
        {_timeLabel, &_model->time, _model->timeRect},
        {_devieceLabel, &_model->deviceNameTitle, _model->deviceNameTitleRect},
        {_devieceDesLabel, &_model->deviceName, _model->deviceNameRect},
        {_userLabel, &_model->userNameTitle, _model->userNameTitleRect},
        {_userDesLabel, &_model->userName, _model->userNameRect}};
    for (const auto& [label, text, frame] : labels) {
        label->setText(*text);
        label->setFrame(frame);
    }
}
