/*
 * Reads a channel's record settings and derives the recording-mode choices from them.
 * modelWithAnswer fills the base fields and hands the result to setResult, which copies the first
 * parameter object into infoDict and rebuilds the choices. The stream and segment-length readers
 * look into infoDict at each call, so they follow later edits to it, whereas the choices change
 * only when updateRecrdTypeArr runs again.
 */
#include "settings/storage/SASecondRecordModel.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"

namespace {

// ext carries the parameter's name in infoDict, for example "time_record", so a chosen row can be
// traced back to its setting. The stop row has no parameter and gets an empty one.
SAListBaseItem::Ptr recordChoice(const char* key, const std::string& ext) {
    auto item = NSNew<SAListBaseItem>();
    item->initWithTitle(NSLocalizedString(key, ""), "");
    item->accessoryType = SAListBaseItem::AccessorySwitch;
    item->ext = ext;
    return item;
}

// The text of a list entry as the device sent it: a number's decimal text, a text as it is.
std::string entryText(const PlistValue& entry) {
    if (entry.isString()) return entry.stringValue();
    // Reals are tested before the general number case, which would cut 7.5 down to 7.
    if (entry.isReal()) return NSString::stringWithFormat("%g", entry.doubleValue());
    if (entry.isNumber()) return std::to_string(entry.longLongValue());
    return "";
}

}  // namespace

long long SASecondRecordModel::integerOf(const PlistValue& value) {
    if (value.isString()) return NSString::longLongValue(value.stringValue());
    if (value.isNumber()) return value.longLongValue();
    return 0;
}

void SASecondRecordModel::setResult(SASecondRecordModel_result::Ptr result) {
    _result = std::move(result);
    // Emptied before the checks, so after a malformed result the readers fall back to 0 and the
    // default lengths instead of old values.
    infoDict.clear();
    if (!_result || _result->record_params.empty() || !_result->record_params.front().isDictionary()) return;
    infoDict = _result->record_params.front().dictionaryValue();
    updateRecrdTypeArr();
}

// With normal_record 0 and time_record 1, and no disconnect_record, the list becomes normal, time,
// stop; only time is on and it becomes recordTypeItem. With both at 0, stop is marked instead. A
// mode missing from infoDict gets no row, while one set to 0 gets an unmarked row.
void SASecondRecordModel::updateRecrdTypeArr() {
    std::vector<SAListBaseItem::Ptr> choices;
    recordTypeItem = nullptr;
    static const std::pair<const char*, const char*> modes[] = {
        {"normal_record", "qzc_Manual_video"}, {"disconnect_record", "PlayBack_alarmType_D"}, {"time_record", "PlayBack_alarmType_T"}};
    for (const auto& [key, title] : modes) {
        const auto found = infoDict.find(key);
        if (found == infoDict.end()) continue;
        auto choice = recordChoice(title, key);
        choice->switchIsOn = integerOf(found->second) != 0;
        // Later modes replace earlier ones here, so the table's order decides which becomes
        // recordTypeItem if several are on.
        if (choice->switchIsOn) recordTypeItem = choice;
        choices.push_back(choice);
    }
    auto stop = recordChoice("qzc_Stop_video", "");
    if (!recordTypeItem) {
        stop->switchIsOn = true;
        recordTypeItem = stop;
    }
    choices.push_back(stop);
    supportTypeArr = choices;
}

long long SASecondRecordModel::streamid() const {
    const auto found = infoDict.find("streamid");
    return found == infoDict.end() ? 0 : integerOf(found->second);
}

long long SASecondRecordModel::currenTpackettimelen() const {
    const auto found = infoDict.find("packettimelen");
    return found == infoDict.end() ? 0 : integerOf(found->second);
}

std::vector<std::string> SASecondRecordModel::timeArr_def() { return {"5", "10", "20", "30"}; }

std::string SASecondRecordModel::minuteText(const std::string& entry) {
    return entry + NSLocalizedString("second_Information_minute", "");
}

std::vector<std::string> SASecondRecordModel::timeParamArr_def() {
    std::vector<std::string> texts;
    for (const auto& entry : timeArr_def()) texts.push_back(minuteText(entry));
    return texts;
}

// Returns bare entries, as timeArr_def does; the unit is added in timeArr and timeParamArr_def. An
// entry of another type becomes an empty text instead of being dropped, so positions here and in
// timeArr match.
std::vector<std::string> SASecondRecordModel::timeParamArr() const {
    const auto found = infoDict.find("packettimelen_list");
    if (found == infoDict.end() || !found->second.isArray() || found->second.arrayValue().empty()) return timeArr_def();
    std::vector<std::string> entries;
    for (const PlistValue& entry : found->second.arrayValue()) entries.push_back(entryText(entry));
    return entries;
}

std::vector<std::string> SASecondRecordModel::timeArr() const {
    std::vector<std::string> texts;
    for (const auto& entry : timeParamArr()) texts.push_back(minuteText(entry));
    return texts;
}

SASecondRecordModel::Ptr SASecondRecordModel::modelWithAnswer(const PlistValue& answer) {
    const PlistValue object = MJExtensionDetail::keyValuesFromJSON(answer);
    if (!object.isDictionary()) return nullptr;
    auto model = NSNew<SASecondRecordModel>();
    // The mapper is run for the base type, so "result" is picked out by hand below.
    mj_setKeyValues<SASecondTransmissionBaseResponseModel>(*model, object);
    auto result = NSNew<SASecondRecordModel_result>();
    const PlistValue& given = object["result"];
    if (given.isDictionary() && given["record_params"].isArray()) result->record_params = given["record_params"].arrayValue();
    // A result object is set even when the answer has no record_params; infoDict and the choices
    // are then empty, and result() is not null.
    model->setResult(result);
    return model;
}
