#pragma once
// What the request-table tests check of a reply: each member's kind as the pages read it, by an example object.

#include <gtest/gtest.h>

#include <string>

#include "Foundation/PlistValue.h"

namespace NimbravaTest {

// A value's kind as the pages read it; a whole number in a text reads as "number text".
inline std::string replyKind(const PlistValue& value) {
    if (value.isString()) {
        const std::string text = value.stringValue();
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        return digits ? "number text" : "text";
    }
    if (value.isBool()) return "truth value";
    if (value.isInteger()) return "integer";
    if (value.isDictionary()) return "object";
    if (value.isArray()) return "array";
    return value.isNull() ? "missing" : "other";
}

// A member the pages read as a number, whether it comes as one or as its digits in a text.
inline bool isNumberOrNumberText(const PlistValue& value) {
    return value.isInteger() || replyKind(value) == "number text";
}

// Each member of the sample is in the object with the sample's kind (the sample's values are examples only; an
// example text of digits stands for a number text). A page reading a text reads one that happens to be all digits
// (a random id) just as well, so a plain text example takes a number text too.
inline void expectShape(const PlistValue& object, const PlistValue& sample) {
    for (const auto& [name, example] : sample.dictionaryValue()) {
        std::string kind = replyKind(object[name]);
        const std::string wanted = replyKind(example);
        if (wanted == "text" && kind == "number text") kind = "text";
        EXPECT_EQ(kind, wanted) << name << " in " << object.description();
    }
}

}  // namespace NimbravaTest
