/*
 * Keeps two hand-written lists of the row's fields: one carries a row over into a new one, the
 * other ties field names to members for MJExtension. Neither follows the class by itself, so a new
 * field has to be added to the mapping to be read from a table, and to the copy to survive it.
 */
#include "settings/general/SADeviceSetModel.h"

#include "home/SASceneModel.h"

// Builds a fresh row and assigns field by field; whatever is not assigned here keeps the default
// from the class.
SADeviceSetModel::Ptr SADeviceSetModel::copy() const {
    auto row = NSNew<SADeviceSetModel>();
    row->contentKey = contentKey;
    row->headerHeight = headerHeight;
    row->headerName = headerName;
    row->title = title;
    row->subTitle = subTitle;
    row->isShowSubTitle = isShowSubTitle;
    row->tips = tips;
    row->isShowTips = isShowTips;
    row->rightTitle = rightTitle;
    row->isShowRightTitle = isShowRightTitle;
    row->rightIcon = rightIcon;
    row->isShowRightIcon = isShowRightIcon;
    row->isHiddenLine = isHiddenLine;
    row->content = content;
    row->cell = cell;
    row->cellH = cellH;
    row->vc = vc;
    row->isShowSwitch = isShowSwitch;
    row->switchType = switchType;
    // These five assignments copy pointers, so a value written through either row's dictionary
    // shows in the other. Calling setDict on one row replaces that row's pointer alone and ends
    // the sharing of dict.
    row->dict = dict;
    row->mdetectDict = mdetectDict;
    row->traceDict = traceDict;
    row->perimeterDict = perimeterDict;
    row->soundDict = soundDict;
    row->deployTimeType = deployTimeType;
    // The new row has its own empty hideDict, so a cover-alarm state written through the copy does
    // not reach the row it came from.
    return row;
}

void SADeviceSetModel::mj_describe(MJKeyValues<SADeviceSetModel>& map) {
    // The strings are the keys looked for in the tables: renaming a member is harmless while its
    // string stays, but changing a string cuts off the tables that use it.
    map.property("contentKey", &SADeviceSetModel::contentKey)
        .property("headerHeight", &SADeviceSetModel::headerHeight)
        .property("headerName", &SADeviceSetModel::headerName)
        .property("title", &SADeviceSetModel::title)
        .property("subTitle", &SADeviceSetModel::subTitle)
        .property("isShowSubTitle", &SADeviceSetModel::isShowSubTitle)
        .property("tips", &SADeviceSetModel::tips)
        .property("isShowTips", &SADeviceSetModel::isShowTips)
        .property("rightTitle", &SADeviceSetModel::rightTitle)
        .property("isShowRightTitle", &SADeviceSetModel::isShowRightTitle)
        .property("rightIcon", &SADeviceSetModel::rightIcon)
        .property("isShowRightIcon", &SADeviceSetModel::isShowRightIcon)
        .property("isHiddenLine", &SADeviceSetModel::isHiddenLine)
        .property("content", &SADeviceSetModel::content)
        .property("cellH", &SADeviceSetModel::cellH)
        .property("cell", &SADeviceSetModel::cell)
        .property("vc", &SADeviceSetModel::vc)
        .property("isShowSwitch", &SADeviceSetModel::isShowSwitch)
        .property("switchType", &SADeviceSetModel::switchType)
        .property("font", &SADeviceSetModel::font)
        .property("dict", &SADeviceSetModel::dict)
        .property("mdetectDict", &SADeviceSetModel::mdetectDict)
        .property("traceDict", &SADeviceSetModel::traceDict)
        .property("perimeterDict", &SADeviceSetModel::perimeterDict)
        .property("soundDict", &SADeviceSetModel::soundDict)
        .property("hideDict", &SADeviceSetModel::hideDict)
        .property("deployTimeType", &SADeviceSetModel::deployTimeType)
        .property("index", &SADeviceSetModel::index)
        .property("sceneModel", &SADeviceSetModel::sceneModel)
        .property("isShowEdit", &SADeviceSetModel::isShowEdit);
}
