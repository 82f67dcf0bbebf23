/*
 * Turns the flat text items of a storage answer into an object whose card state already has its
 * text. modelWithItems wraps the items in a dictionary and lets the mapper fill the members, then
 * passes the raw state through setNStatus, which derives the localised text and may overrule
 * nStorage. hasSd reads the two raw texts, so it belongs after that step.
 */
#include "settings/storage/SAOneRecevieData_nStorage.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"

const char* SAOneRecevieData_nStorage::statusKey(int status) {
    switch (status) {
    case 1: return "NO_format";
    case 2: return "Full";
    case 3: return "Using";
    case 4: return "Free";
    default: return "NO_device";
    }
}

void SAOneRecevieData_nStorage::setNStatus(const std::string& status) {
    _nStatus = status;
    const int value = NSString::intValue(status);
    _after_status = NSLocalizedString(statusKey(value), "");
    // "3" leaves nStorage as the device sent it, while "0", "7" or a text without leading digits
    // (integer value 0) takes it to "0".
    if (value < 1 || value > 4) nStorage = "0";
}

bool SAOneRecevieData_nStorage::hasSd() const {
    // nStorage is public and can be written after the setter, so the state is tested again here.
    return NSString::intValue(nStorage) == 1 && NSString::intValue(_nStatus) != 0;
}

void SAOneRecevieData_nStorage::mj_describe(MJKeyValues<SAOneRecevieData_nStorage>& map) {
    map.property("nStorage", &SAOneRecevieData_nStorage::nStorage)
        .property("nTotalSize", &SAOneRecevieData_nStorage::nTotalSize)
        .property("nUsedSize", &SAOneRecevieData_nStorage::nUsedSize)
        .property("after_totalSize", &SAOneRecevieData_nStorage::after_totalSize)
        .property("after_usedSize", &SAOneRecevieData_nStorage::after_usedSize)
        .property("nStatus", &SAOneRecevieData_nStorage::_nStatus);
}

SAOneRecevieData_nStorage::Ptr SAOneRecevieData_nStorage::modelWithItems(const std::map<std::string, std::string>& items) {
    NSDictionary object;
    for (const auto& [name, value] : items) object[name] = PlistValue(value);
    auto model = mj_objectWithKeyValues<SAOneRecevieData_nStorage>(PlistValue(object));
    if (!model) model = NSNew<SAOneRecevieData_nStorage>();
    // The mapper fills the member; the state's text, and what no card means, come with the setter.
    model->setNStatus(model->_nStatus);
    return model;
}
