/*
 * Builds the preset tab from two subviews, the line added first and the list after it. Each
 * accessor makes its view on the first call and returns that same view later, so setupViews is
 * what normally creates both.
 */
#include "ptz/SAPresetPointView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"

void SAPresetPointView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setupViews();
}

void SAPresetPointView::setupViews() {
    addSubview(lineView());
    addSubview(listView());
}

const SAPresetListView::Ptr& SAPresetPointView::listView() {
    if (!_listView) {
        _listView = NSAlloc<SAPresetListView>();
        _listView->init();
    }
    return _listView;
}

const UIView::Ptr& SAPresetPointView::lineView() {
    if (!_lineView) {
        _lineView = UIView::viewWithFrame(CGRectMake(0, lvAdaptedWidth(210) + 40, lvScreenWidth(), 0.5));
        _lineView->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    }
    return _lineView;
}
