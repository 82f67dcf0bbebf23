/*
 * Builds the rows of the settings table as form models. Switch rows carry their state in gender,
 * and a row with its own tap action carries it in executeCode; the values are read from the
 * preferences when setupSections runs, so a later change must be written to the row as well.
 */
#include "mine/SASettingFormModel.h"

#include "Foundation/NSBundle.h"
#include "UIKit/UIApplication.h"
#include "PLXMacros/LVSystemCommon.h"
#include "account/SAFormTableLook.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAUserDefaultsTools.h"

namespace {

LVFormItemModel::Ptr appSettingRow(const char* titleKey, NSInteger accessory, bool showLine) {
    auto row = SAFormTableLook::row(NSLocalizedString(titleKey, ""), accessory);
    row->showLine = showLine;
    return row;
}

}  // namespace

void SASettingFormModel::init() { setupSections(); }

void SASettingFormModel::setupSections() {
    auto network = appSettingRow("mine_set_item1", LVFormItemModel::AccessorySwitch, true);
    // The stored flag says the reminder is closed; the switch shows the reminder itself.
    network->gender = !SAUserDefaultsTools::isCloseMobileNetwork();

    auto cache = appSettingRow("mine_set_item2", LVFormItemModel::AccessoryArrow, true);
    cache->detailText = SACommonTools::transformatFileSizeWithPath("");

    auto system = appSettingRow("mine_set_item_to_set", LVFormItemModel::AccessoryArrow, true);
    system->executeCode = [] { lvOpenURL(UIApplicationOpenSettingsURLString); };

    auto echo = appSettingRow("Echo_Suppressio", LVFormItemModel::AccessorySwitch, false);
    echo->gender = SAUserDefaultsTools::isEchoSuppressio();

    auto section = NSNew<LVFormSectionModel>();
    // The order must match the Row enum, because the settings page recognises the cache row by its
    // index.
    section->itemArray = LVFormSectionModel::Items{network, cache, system, echo};
    // Assigning a new list replaces the old one, so a repeated call does not add a second section.
    _sectionArray = {section};
}
