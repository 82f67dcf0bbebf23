/*
 * Parses a storage answer into a list of media and exposes the first as the current one.
 * modelWithAnswer maps the base fields, builds each medium through diskWithKeyValues so that its
 * state text is set, and passes the list to setResult, which picks info. hasSDK then judges that
 * one medium by its raw state word.
 */
#include "settings/storage/SASecondSDInfoModel.h"

#include <map>

#include "Foundation/NSBundle.h"

const char* SASecondSDInfoModel_result_disk::statusKey(const std::string& status) {
    // The table is static and therefore built once, on the first call.
    static const std::map<std::string, const char*> keys = {
        {"normal", "second_common_normal"}, {"unformated", "NO_format"},  {"formating", "formatting"},
        {"using", "second_common_using"},   {"none", "second_common_DeviceNoSD"}, {"full", "second_common_SDAll"},
        {"idle", "second_common_SDZero"}};
    const auto found = keys.find(status);
    return found == keys.end() ? "second_common_DeviceNoSD" : found->second;
}

void SASecondSDInfoModel_result_disk::setStatus(const std::string& status) {
    _status = status;
    _after_status = NSLocalizedString(statusKey(status), "");
}

void SASecondSDInfoModel_result_disk::mj_describe(MJKeyValues<SASecondSDInfoModel_result_disk>& map) {
    map.property("diskNum", &SASecondSDInfoModel_result_disk::diskNum)
        .property("devName", &SASecondSDInfoModel_result_disk::devName)
        .property("sizeMB", &SASecondSDInfoModel_result_disk::sizeMB)
        .property("usedMB", &SASecondSDInfoModel_result_disk::usedMB)
        .property("bCurDisk", &SASecondSDInfoModel_result_disk::bCurDisk)
        .property("partitionCount", &SASecondSDInfoModel_result_disk::partitionCount)
        .property("curPart", &SASecondSDInfoModel_result_disk::curPart)
        .property("status", &SASecondSDInfoModel_result_disk::_status);
}

SASecondSDInfoModel_result_disk::Ptr SASecondSDInfoModel_result_disk::diskWithKeyValues(const PlistValue& keyValues) {
    auto disk = mj_objectWithKeyValues<SASecondSDInfoModel_result_disk>(keyValues);
    // The mapper fills the member; the state's text comes with the setter.
    if (disk) disk->setStatus(disk->_status);
    return disk;
}

void SASecondSDInfoModel::setResult(SASecondSDInfoModel_result::Ptr result) {
    _result = std::move(result);
    // Only the front entry counts: with the states "none" and "using" in that order, info is the
    // "none" medium and hasSDK is false.
    if (_result && !_result->disk.empty()) _info = _result->disk.front();
}

// Compares the device's word and not after_status, which varies with the language.
bool SASecondSDInfoModel::hasSDK() const { return _info && _info->status() != "none"; }

SASecondSDInfoModel::Ptr SASecondSDInfoModel::modelWithAnswer(const PlistValue& answer) {
    const PlistValue object = MJExtensionDetail::keyValuesFromJSON(answer);
    if (!object.isDictionary()) return nullptr;
    auto model = NSNew<SASecondSDInfoModel>();
    mj_setKeyValues<SASecondTransmissionBaseResponseModel>(*model, object);
    const PlistValue& result = object["result"];
    if (result.isDictionary()) {
        auto parsed = NSNew<SASecondSDInfoModel_result>();
        // Elements the mapper cannot turn into a medium are skipped, so the list holds no null
        // entries and its front can be used directly.
        for (const PlistValue& element : result["disk"].arrayValue())
            if (auto disk = SASecondSDInfoModel_result_disk::diskWithKeyValues(element)) parsed->disk.push_back(disk);
        // Skipped when "result" is no object; the model is still returned, with info null and
        // hasSDK false.
        model->setResult(parsed);
    }
    return model;
}
