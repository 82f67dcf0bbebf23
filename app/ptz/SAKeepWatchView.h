#pragma once
// The keep-watch tab of the PTZ page. It shows the page's keep-watch setting and hands each row's tap up; the
// page sends the commands.

#include <memory>

#include "UIKit/UIView.h"
#include "ptz/SAGuardModel.h"

class SAKeepWatchView;

class KeepWatchViewDelegate {
public:
    virtual ~KeepWatchViewDelegate() = default;
    virtual void keepWatchViewCallBackType(const std::shared_ptr<SAKeepWatchView>& view, const SAGuardModel::Ptr& model,
                                           NSInteger keepWatchViewType) = 0;
};

class SAKeepWatchView : public UIView {
public:
    using Ptr = std::shared_ptr<SAKeepWatchView>;
};
