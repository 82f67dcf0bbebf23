/*
 * Builds the about table's single section; the order of the rows matters, because the controller
 * picks the document by row number and only the last row drops its line.
 */
#include "mine/SAAboutMineFormModel.h"

#include "Foundation/NSBundle.h"
#include "account/SAFormTableLook.h"

void SAAboutMineFormModel::init() {
    auto agreement = SAFormTableLook::row(NSLocalizedString("mine_about_item3", ""), 1);
    agreement->showLine = true;
    auto privacy = SAFormTableLook::row(NSLocalizedString("mine_about_item4", ""), 1);
    privacy->showLine = false;
    auto section = NSNew<LVFormSectionModel>();
    section->itemArray = LVFormSectionModel::Items{agreement, privacy};
    _sectionArray = {section};
}
