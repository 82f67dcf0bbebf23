/*
 * Builds the fixed rows of a two-section form and later fills in the two values that vary. init
 * runs setupSections, which must come before any refresh, since refreshDataWithDeviceName finds
 * its rows by their position in the stored sections.
 */
#include "cloud/SACloudStorageSettingFormModel.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "account/SAFormTableLook.h"
#include "common/categories/UIColor+Extension.h"

namespace {

LVFormSectionModel::Ptr cloudSettingSection(LVFormSectionModel::Items items) {
    auto model = NSNew<LVFormSectionModel>();
    model->itemArray = std::move(items);
    return model;
}

}  // namespace

void SACloudStorageSettingFormModel::init() { setupSections(); }

void SACloudStorageSettingFormModel::setupSections() {
    auto channel = NSNew<LVFormItemModel>();
    channel->funcName = NSLocalizedString("cloud_set_item0", "");
    channel->accessoryType = LVFormItemModel::AccessoryNone;

    auto recording = NSNew<LVFormItemModel>();
    recording->funcName = NSLocalizedString("cloud_set_item1", "");
    recording->accessoryType = LVFormItemModel::AccessorySwitch;
    recording->showLine = false;

    auto tip = NSNew<LVFormItemModel>();
    tip->cellType = LVFormItemModel::Show;
    tip->tipsStr = NSLocalizedString("cloud_set_item2", "");
    tip->tipsBackColor = UIColor::whiteColor();
    tip->tipsTitleColor = UIColorExtension::colorWithHexString("#999999");
    tip->cellHeight = lvAdaptedWidth(60);

    // The order is relied on elsewhere: the channel is row (0, 0), the switch (1, 0) and the tip
    // (1, 1). Moving a row means changing the indexes in refreshDataWithDeviceName too.
    _sectionArray = {cloudSettingSection({channel}), cloudSettingSection({recording, tip})};
}

void SACloudStorageSettingFormModel::refreshDataWithDeviceName(const std::string& name, NSInteger state) {
    // This changes the items only, so the caller has to reload its table. Before the sections are
    // built, item finds no row and both writes are skipped.
    if (auto channel = item(0, 0)) channel->detailText = name;
    if (auto recording = item(1, 0)) recording->gender = state != 0;
}

LVFormItemModel::Ptr SACloudStorageSettingFormModel::item(NSInteger section, NSInteger row) const {
    return SAFormTableLook::item(_sectionArray, section, row);
}
