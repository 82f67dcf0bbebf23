/*
 * Turns list items into models and maps the server's type names to text keys.
 */
#include "mine/feedback/SAFeedbackListModel.h"

SAFeedbackListModel::Ptr SAFeedbackListModel::fromKeyValues(const PlistValue& item) {
    if (!item.isDictionary()) return nullptr;
    return mj_objectWithKeyValues<SAFeedbackListModel>(item);
}

std::string SAFeedbackListModel::listTypeKey(const std::string& type) {
    if (type == "SUGGESTION") return "new_p_su";
    if (type == "EXPERIENCE") return "experience_problems";
    if (type == "EXCEPTION") return "Abnormal_function";
    return "other_que";
}

// Recognises other types by the key listTypeKey falls back to, so both places must change
// together.
std::string SAFeedbackListModel::detailTypeKey(const std::string& type) {
    const std::string key = listTypeKey(type);
    return key == "other_que" ? "Feedback" : key;
}
