#include "Foundation/PlistJSON.h"

PlistValue PlistValueFromJSON(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::boolean: return json.get<bool>();
    case nlohmann::json::value_t::number_integer: return json.get<long long>();
    case nlohmann::json::value_t::number_unsigned: {
        auto value = json.get<unsigned long long>();
        if (value > static_cast<unsigned long long>(INT64_MAX)) return static_cast<double>(value);
        return static_cast<long long>(value);
    }
    case nlohmann::json::value_t::number_float: return json.get<double>();
    case nlohmann::json::value_t::string: return json.get<std::string>();
    case nlohmann::json::value_t::array: {
        NSArray items;
        items.reserve(json.size());
        for (const auto& item : json) items.push_back(PlistValueFromJSON(item));
        return PlistValue(std::move(items));
    }
    case nlohmann::json::value_t::object: {
        NSDictionary dictionary;
        for (const auto& [key, item] : json.items()) dictionary.emplace(key, PlistValueFromJSON(item));
        return PlistValue(std::move(dictionary));
    }
    case nlohmann::json::value_t::binary: {
        const auto& bytes = json.get_binary();
        return NSData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    default: return PlistValue();
    }
}

nlohmann::json PlistValueToJSON(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::Null: return nullptr;
    case PlistValue::Type::Bool: return value.boolValue();
    case PlistValue::Type::Integer: return value.longLongValue();
    case PlistValue::Type::Real: return value.doubleValue();
    case PlistValue::Type::String: return value.stringValue();
    case PlistValue::Type::Date: return value.dateValue().timeIntervalSince1970();
    case PlistValue::Type::Data: return value.dataValue().string();
    case PlistValue::Type::Array: {
        auto json = nlohmann::json::array();
        for (const auto& item : value.arrayValue()) json.push_back(PlistValueToJSON(item));
        return json;
    }
    case PlistValue::Type::Dictionary: {
        auto json = nlohmann::json::object();
        for (const auto& [key, item] : value.dictionaryValue()) json[key] = PlistValueToJSON(item);
        return json;
    }
    }
    return nullptr;
}
