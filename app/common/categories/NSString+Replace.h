#pragma once
// Input validation of the naming, entry and certification pages, and the application's own emptiness
// test of texts (the one every caller gets).

#include <optional>
#include <string>

#include "Foundation/NSRange.h"
#include "Foundation/PlistValue.h"

namespace Replace {

// Names of scenes, sounds, terminals, users ...: Chinese characters, Latin letters, digits, blanks and
// the usual punctuation, nothing else (no emoji).
bool matchAction(const std::string& text);
bool matchNumCharacterChinese(const std::string& text);
bool matchChineseAndCharacter(const std::string& text);
// Every UTF-16 unit in U+4E00 to U+9FFE; yes for the empty text.
bool isChinese(const std::string& text);
// Nothing, "null", or only blanks and tabs; a line break is content.
bool isEmpty(const std::string& text);
bool isEmpty(const PlistValue& value);
inline bool isEmpty(const char* text) { return !text || isEmpty(std::string(text)); }

std::string replacestr(const std::string& text, NSRange range);  // the range as "****"
bool isEmail(const std::string& text);
bool isMobileNo(const std::string& text);
bool isBankCard(const std::string& text);  // Luhn
bool isIdentityCard(const std::string& text);
bool isWeiXin(const std::string& text);
bool isMoeny(const std::string& text);
bool isNumbers(const std::string& text);
bool isVerification(const std::string& text);
bool issureInput(const std::string& text);  // holds something other than ASCII letters and digits
bool isSpecialCharacter(const std::string& text);
bool validateIDCardNumber(const std::string& text);  // resident identity numbers, 15 or 18 characters
bool is18IdCard(const std::string& text);
std::string urlDictToStringWithWithDict(const std::string& text, const std::optional<NSDictionary>& dict);
std::string urlWithPage(const std::string& text, NSInteger page);
std::string transformHTML(const std::string& text);
std::optional<std::string> checkLongForMM_DD_HH_mm(const std::string& text);
std::string deleteStringLast0(const std::string& text);
bool matchCertificationCharacter(const std::string& text);

}  // namespace Replace
