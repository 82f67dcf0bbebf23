/*
 * Turns a device's answer dictionary into an SAOneRecevieData: the kind comes from the header
 * numbers, the items from the "msg" text. The text readers are layered: nextItem cuts one item
 * out, forEachItem applies the limits and the UTF-8 checks, and the list and map readers only
 * collect what it hands them. Items travel as views into the caller's text and are copied when
 * collected, so that text must outlive the walk.
 */
#include "network/devicelink/SAOneRecevieTools.h"

#include "Foundation/NSString.h"

namespace {

// The text up to its first zero byte, as a C reader sees it.
std::string_view terminated(std::string_view text) {
    const size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// Walks whole characters, with a short path for ASCII; a sequence length of 0 marks bytes that
// form no character and ends the check.
bool isUTF8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = SAOneRecevieTools::utf8SequenceLength(text, i);
        if (!length) return false;
        i += length;
    }
    return true;
}

// A reply member read as an integer: a number, or a decimal text ("6"); anything else is -1, which no kind has.
long long integerMember(const PlistValue& dictionary, const char* name) {
    const PlistValue& value = dictionary[name];
    if (value.isInteger() || value.isReal() || value.isBool()) return value.longLongValue();
    if (!value.isString()) return -1;
    const std::string& text = value.stringValue();
    // At most 18 characters, sign included, keeps the sum below 10^18, so the loop cannot overflow
    // a long long.
    if (text.empty() || text.size() > 18) return -1;
    long long number = 0;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused.
    if (i == text.size()) return -1;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        number = number * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -number : number;
}

// The kind depends on the numbers together: packet_type 6, packet_count 3 and extend_type 1 give
// kSdInfo, while extend_type 6 gives kSdFormatted under count 3 but kPasswordChanged under count
// 4. A missing or unreadable member arrives as -1, matches no case and gives 0.
int64_t kindOf(const PlistValue& reply) {
    const long long type = integerMember(reply, "packet_type");
    if (type == 5) return integerMember(reply, "packet_id") == 2 ? SAOneRecevieData::kBasicInfo : 0;
    if (type != 6) return 0;
    const long long count = integerMember(reply, "packet_count");
    const long long extend = integerMember(reply, "extend_type");
    switch (count) {
    case 3: return extend == 1 ? SAOneRecevieData::kSdInfo : extend == 6 ? SAOneRecevieData::kSdFormatted : 0;
    case 4: return extend == 6 ? SAOneRecevieData::kPasswordChanged : 0;
    case 6:
        return extend == 3 ? SAOneRecevieData::kMotionSensitivity : extend == 2 ? SAOneRecevieData::kMotionSetting : 0;
    default: return 0;
    }
}

}  // namespace

size_t SAOneRecevieTools::utf8SequenceLength(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length;
    uint32_t point;
    if (lead < 0x80) return 1;
    // Leads 0xC0 and 0xC1 could only begin overlong two-byte forms, so they are refused here and
    // the later range check needs no two-byte case.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, point = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, point = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, point = lead & 0x07;
    else return 0;
    if (at + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: E4 BD A0 goes 0x4, 0x13D, 0x4F60.
        point = point << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and points past U+10FFFF.
    if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
        (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

// On false the item is left untouched. For "a=1;b" the first call gives name "a", value "1" and
// end 4; the next call, from 4, finds no ";" and returns false.
bool SAOneRecevieTools::nextItem(std::string_view text, size_t from, Item* item) {
    if (from >= text.size()) return false;
    const size_t end = text.find(';', from);
    if (end == std::string_view::npos) return false;
    const std::string_view whole = text.substr(from, end - from);
    const size_t equals = whole.find('=');
    item->end = end + 1;
    // Separates the two cases that leave the name empty: "=x;" stops the text, while "x;" has no
    // "=" and is merely skipped.
    item->stops = equals == 0;
    if (equals == std::string_view::npos) {
        item->name = item->value = {};
    } else {
        item->name = whole.substr(0, equals);
        item->value = whole.substr(equals + 1);
    }
    return true;
}

void SAOneRecevieTools::forEachItem(std::string_view text, InvalidValue invalid,
                                    const std::function<void(std::string_view, std::string_view)>& take) {
    text = terminated(text);
    Item item;
    for (size_t at = 0; nextItem(text, at, &item); at = item.end) {
        // Must come before the empty-name test, which would otherwise skip the item and read on.
        if (item.stops) break;
        if (item.name.empty() || item.name.size() > kItemPartLimit || item.value.size() > kItemPartLimit) continue;
        // A bad name drops the item in both modes; the mode matters only for a bad value.
        if (!isUTF8(item.name)) continue;
        if (!isUTF8(item.value)) {
            if (invalid == InvalidValue::Skip) continue;
            take(item.name, {});
            continue;
        }
        take(item.name, item.value);
    }
}

std::vector<std::pair<std::string, std::string>> SAOneRecevieTools::items(std::string_view text, InvalidValue invalid) {
    std::vector<std::pair<std::string, std::string>> found;
    forEachItem(text, invalid, [&](std::string_view name, std::string_view value) { found.emplace_back(name, value); });
    return found;
}

SAOneRecevieData::Items SAOneRecevieTools::convertpBufferToMDictionary(std::string_view text) {
    SAOneRecevieData::Items dictionary;
    forEachItem(text, InvalidValue::Skip, [&](std::string_view name, std::string_view value) {
        // The last of equal names wins: "a=1;a=2;" leaves a as "2".
        dictionary.insert_or_assign(std::string(name), std::string(value));
    });
    return dictionary;
}

std::optional<SAOneRecevieData::Items> SAOneRecevieTools::getMsgDict(const PlistValue& dictionary) {
    const PlistValue& message = dictionary["msg"];
    if (!message.isString()) return std::nullopt;
    return convertpBufferToMDictionary(message.stringValue());
}

SAOneRecevieData::Ptr SAOneRecevieTools::nimbravaSendDataCallBackChannel(int, int, const PlistValue& withJsonData) {
    auto data = std::make_shared<SAOneRecevieData>();
    // Stored before the checks, so the caller can still look at an answer that was not recognised.
    data->setDataDict(withJsonData);
    if (!withJsonData.isDictionary() || !withJsonData.contains("packet_type")) return data;
    data->setAfterDict(getMsgDict(withJsonData));
    // Independent of the items: an unknown kind still carries its afterDict.
    data->setChatType(kindOf(withJsonData));
    return data;
}
