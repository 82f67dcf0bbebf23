/*
 * Reads the loosely typed reply members as firm values for callers. The code goes through one
 * conversion that msg also relies on, so text and code agree. The detail of a device command is
 * parsed only when manageDetailModel is called, after "data" has been set.
 */
#include "network/SABaseModel.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "common/tools/SAVideoTool.h"
#include "messages/model/SAMessageTools.h"

namespace {

constexpr int64_t kBaseModelSuccess = 1000;
constexpr int64_t kGarbled = -1;

// A text code: an optional sign and digits, blanks around them allowed; nothing else.
std::optional<int64_t> integerOfText(const std::string& text) {
    const char* start = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*start))) ++start;
    char* end = nullptr;
    // Cleared first because strtoll leaves errno alone on success, and an old ERANGE would refuse
    // a good number.
    errno = 0;
    long long value = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE) return std::nullopt;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Text left after the digits refuses the whole: " 12 " gives 12, "12a" gives nothing.
    if (*end != '\0') return std::nullopt;
    return value;
}

}  // namespace

int64_t SABaseModel::code() const {
    int64_t value = 0;
    switch (_code.type()) {
    case PlistValue::Type::Null: break;
    case PlistValue::Type::Integer: value = _code.longLongValue(); break;
    case PlistValue::Type::Real: {
        // Only a value an integer can hold converts; 1e300 would be undefined.
        double real = _code.doubleValue();
        // The bound lies just under 2^63, about 9.223e18. The fraction is cut off: 2001.9 reads as
        // 2001.
        value = std::isfinite(real) && std::fabs(real) < 9.2e18 ? static_cast<int64_t>(real) : kGarbled;
        break;
    }
    case PlistValue::Type::String: value = integerOfText(_code.stringValue()).value_or(kGarbled); break;
    default: value = kGarbled; break;
    }
    // Applied after conversion, so the text "0" also reads as 1000.
    return value == 0 ? kBaseModelSuccess : value;
}

std::string SABaseModel::msg() const {
    std::string text = SAMessageTools::getCodeMessageWithCode(code());
    return text.empty() ? _msg : text;
}

void SABaseModel::manageDetailModel() {
    _detailData = mj_objectWithKeyValues<SABaseModelData>(_data.isDictionary() ? _data : PlistValue());
    if (!_detailData || !_detailData->error) return;
    auto& error = _detailData->error;
    // The getter has already turned "0" into "1000", so success is looked up as 1000.
    error->setMessage(SAVideoTool::getConnectDetailCode(PlistValue(error->errorcode()).integerValue()));
}
