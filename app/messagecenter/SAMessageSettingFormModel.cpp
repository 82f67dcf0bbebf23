/*
 * Builds the push settings form from the closed flags in the user defaults. init and refreshData
 * both run setupSections, which replaces the whole section list, so a row fetched through
 * itemWithTag before a refresh is no longer part of the form afterwards. While the master flag is
 * closed the form has just the master row; otherwise the alarm, personal and system sections
 * follow it.
 */
#include "messagecenter/SAMessageSettingFormModel.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "account/SAFormTableLook.h"
#include "common/tools/SAUserDefaultsTools.h"

namespace {

LVFormItemModel::Ptr pushSwitchRow(const char* titleKey, NSInteger tag, bool showLine, bool closed) {
    auto row = SAFormTableLook::row(NSLocalizedString(titleKey, ""), LVFormItemModel::AccessorySwitch);
    row->tag = tag;
    row->showLine = showLine;
    // The flags say closed while the row's gender takes the opposite: closed true gives gender
    // false.
    row->gender = !closed;
    return row;
}

LVFormSectionModel::Ptr pushSwitchSection(const char* headerKey, LVFormSectionModel::Items rows) {
    auto section = NSNew<LVFormSectionModel>();
    // Without a key the section keeps its default header name and height, as the master section
    // does.
    if (headerKey) {
        section->sectionHeaderName = NSLocalizedString(headerKey, "");
        section->sectionHeaderHeight = lvAdaptedWidth(32);
    }
    section->itemArray = std::move(rows);
    return section;
}

}  // namespace

void SAMessageSettingFormModel::init() { setupSections(); }

void SAMessageSettingFormModel::refreshData() { setupSections(); }

void SAMessageSettingFormModel::setupSections() {
    const bool masterClosed = SAUserDefaultsTools::isCloseMessagePush();
    _sectionArray = {pushSwitchSection(nullptr, {pushSwitchRow("msg_set_item1", TagMaster, false, masterClosed)})};
    // With the master closed, itemWithTag finds TagMaster alone and gives nil for TagAlarm and the
    // rest, so callers must check.
    if (masterClosed) return;
    // Both alarm rows are always there; the page shows the second only while the first is on.
    _sectionArray.push_back(pushSwitchSection(
        "msg_set_alarm_switch", {pushSwitchRow("msg_set_item2", TagAlarm, true, SAUserDefaultsTools::isCloseWarnMessagePush()),
                                 pushSwitchRow("msg_set_online_offline_switch", TagOnline, false,
                                           SAUserDefaultsTools::isCloseOnlieMessagePush())}));
    _sectionArray.push_back(pushSwitchSection(
        "msg_set_individual_switch",
        {pushSwitchRow("msg_set_item3", TagPersonal, false, SAUserDefaultsTools::isClosePersonalMessagePush())}));
    _sectionArray.push_back(pushSwitchSection(
        "msg_set_sys_switch", {pushSwitchRow("msg_set_item4", TagSystem, false, SAUserDefaultsTools::isCloseSystemMessagePush())}));
}

// The first match wins, so tags must differ between rows; a section without an itemArray is
// skipped.
LVFormItemModel::Ptr SAMessageSettingFormModel::itemWithTag(NSInteger tag) const {
    for (const auto& section : _sectionArray)
        if (section && section->itemArray)
            for (const auto& row : *section->itemArray)
                if (row && row->tag == tag) return row;
    return nullptr;
}
