/*
 * Parses a device's answer into the model tree and judges its error code.
 */
#include "timeline/SAPicPlayBackModel.h"

#include <charconv>

#include "Foundation/NSJSONSerialization.h"

bool SAPicPlayBackModel::succeeded() const {
    if (!error) return false;
    long long code = -1;
    const std::string& text = error->errorcode;
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), code);
    // The whole text must be a number: "1000" passes, while an empty text or "0x", which stops at
    // the x, counts as failure.
    if (failed != std::errc() || end != text.data() + text.size()) return false;
    return code == 0 || code == 1000;
}

SAPicPlayBackModel::Ptr SAPicPlayBackModel::modelWithDataText(const std::string& text) {
    if (text.empty()) return nullptr;
    const PlistValue parsed = NSJSONSerialization::JSONObjectWithData(std::string_view(text));
    if (!parsed.isDictionary()) return nullptr;
    return mj_objectWithKeyValues<SAPicPlayBackModel>(parsed);
}
