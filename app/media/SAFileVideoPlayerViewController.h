#pragma once
// The local album's video player page.

#include <memory>

#include "UIKit/UIViewController.h"
#include "media/SAFileMediaModel.h"

class SAFileVideoPlayerViewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<SAFileVideoPlayerViewController>;

    // The file to play; only its local path is read.
    const SAFileMediaModel::Ptr& fileMediaModel() const { return _fileMediaModel; }
    void setFileMediaModel(SAFileMediaModel::Ptr model) { _fileMediaModel = std::move(model); }
    NSInteger selectChannel() const { return _selectChannel; }
    void setSelectChannel(NSInteger channel) { _selectChannel = channel; }

private:
    SAFileMediaModel::Ptr _fileMediaModel;
    NSInteger _selectChannel = 0;
};
