/*
 * Judges account texts by whole-text patterns, with separate length checks where the pattern alone
 * is too wide.
 */
#include "common/categories/NSString+Judge.h"

#include "Foundation/NSPredicate.h"
#include "Foundation/NSString.h"

namespace Judge {

namespace {

bool selfMatches(const std::string& text, const char* format, const std::string& pattern) {
    auto predicate = NSPredicate::predicateWithFormat(format, pattern);
    return predicate && predicate->evaluateWithObject(text);
}

}  // namespace

bool isPhoneFormat(const std::string& text) {
    // The pattern needs at least 1 + 1 + 9 characters, so length 11 holds each "+" to a single
    // digit: "13812345678" passes, "113812345678" does not.
    return selfMatches(text, "SELF MATCHES %@", "^1+[3456789]+\\d{9}") && NSString::length(text) == 11;
}

bool isEmptyString(const std::string& text) {
    return text.empty() || text == "nil" || text == "<nil>" || text == "(null)";
}

bool isPasswordFormat(const std::string& text) {
    NSUInteger length = NSString::length(text);
    // The two lookaheads refuse digits alone and letters alone: "abc123" passes, "abcdef" fails.
    // The length test narrows the pattern's 20 to 12.
    return length >= 6 && length <= 12 &&
           selfMatches(text, "SELF MATCHES %@", "^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{6,20}$");
}

bool IsEmailAdress(const std::string& text) {
    return selfMatches(text, "SELF MATCHES%@", "[A-Za-z0-9\u4e00-\u9fa5]+@[a-zA-Z0-9_-]+(\\.[a-zA-Z0-9_-]+)+$");
}

}  // namespace Judge
