#pragma once
// The preset tab of the PTZ page: the page's direction pad at the top, a thin line under it and the preset
// list below the line. The page places the pad and the list.

#include <memory>

#include "UIKit/UIView.h"
#include "ptz/SAPresetListView.h"

class SAPresetPointView : public UIView {
public:
    using Ptr = std::shared_ptr<SAPresetPointView>;

    void initWithFrame(CGRect frame) override;

    const SAPresetListView::Ptr& listView();
    const UIView::Ptr& lineView();

private:
    void setupViews();

    SAPresetListView::Ptr _listView;
    UIView::Ptr _lineView;
};
