// JSON text: our reader (a hand path for the common shape of a reply, the library's events for the rest)
// beside the library's own tree made into the same values. Both take or refuse the same texts, and what
// they take is the same value, of the same kinds of number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Foundation/PlistJSON.h"

namespace {

bool sameKinds(const PlistValue& a, const PlistValue& b) {
    if (a.isInteger() != b.isInteger() || a.isReal() != b.isReal()) return false;
    if (a.isArray()) {
        const auto& left = a.arrayValue();
        const auto& right = b.arrayValue();
        for (size_t i = 0; i < left.size() && i < right.size(); ++i)
            if (!sameKinds(left[i], right[i])) return false;
    }
    if (a.isDictionary())
        for (const auto& [key, item] : a.dictionaryValue())
            if (b.dictionaryValue().count(key) && !sameKinds(item, b.dictionaryValue().at(key))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto value = PlistValueFromJSONText(text, &problem);
    // Refused before any reader: a NUL byte anywhere, or nesting the tree would have to follow as deep.
    if (!value && (text.find('\0') != std::string_view::npos || problem.rfind("Too many nested", 0) == 0))
        return 0;
    std::optional<PlistValue> expected;
    try {
        expected = PlistValueFromJSON(nlohmann::json::parse(text.begin(), text.end()));
    } catch (const nlohmann::json::exception&) {
    }
    if (value.has_value() != expected.has_value()) std::abort();
    if (value && (!(*value == *expected) || !sameKinds(*value, *expected))) std::abort();
    return 0;
}
