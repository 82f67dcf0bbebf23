#pragma once
// NSString(LVString): emptiness tests, masking, number and file-size texts, measuring, query-string,
// JSON, Base64 and MD5 encoding, pinyin initials and the pattern tests.
//
// Texts are UTF-8; "characters", positions and lengths count UTF-16 units as the platform did, and a
// cut never splits a surrogate pair. Nothing here throws: a text that cannot be served gives the
// absent result (an empty optional), the empty text or NO.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSData.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/PlistValue.h"

#include "UIKit/Forward.h"

namespace LVString {

// ---- Emptiness and trimming ----

// YES for an absent value, the null value, the empty text and the text "(null)"; NO for anything
// else, texts of blanks and the text "null" included.
bool lv_checkEmptyWithString(const PlistValue& value);
bool lv_checkEmptyWithString(const std::string& text);
bool lv_checkEmptyWithString(const char* text);
bool lv_checkEmptyWithString(const std::optional<std::string>& text);

// YES when the text trimmed of white space and line breaks is empty. The application replaces this
// rule with its own through setIsEmptyHook; every call then answers by the hook (decimals included).
bool isEmpty(std::string_view text);
// Installed once at start-up, on the main thread; an empty function puts the library's rule back.
void setIsEmptyHook(std::function<bool(std::string_view text)> hook);

bool equals(std::string_view text, std::string_view other);
// Without white space and line breaks at both ends.
std::string trim(std::string_view text);
// Without blanks and tabs at both ends; line breaks stay.
std::string lv_trimmedString(std::string_view text);
// Every occurrence of the fragment removed.
std::string lv_removeStringCharacterWithCharacter(std::string_view text, std::string_view fragment);

// ---- Masking and grouping ----

// An accepted mobile number (lv_checkPhoneNumber) with positions 3-6 as "****".
std::optional<std::string> lv_getSecrectStringWithPhoneNumber(std::string_view text);
// A text of 12 or more characters with positions 4-11 as " **** **** ".
std::optional<std::string> lv_getSecrectStringWithCardNumber(std::string_view text);
// An accepted mobile number grouped 3-4-4: the separator before position 3, then before position 8
// of the grown text.
std::optional<std::string> lv_stringMobileFormat(std::string_view text);
std::optional<std::string> lv_stringMobileFormat(std::string_view text, std::string_view separator);
// A blank after every fourth character, the last complete group included.
std::string lv_dealWithString(std::string_view text);

// ---- Numbers ----

// The ASCII digits of the text, in order.
std::string lv_getNumberWithString(std::string_view text);
// "0" when isEmpty; else the text as a float in the current locale's decimal style (grouped) with
// exactly that many decimals.
std::string decimals(std::string_view text, NSInteger count);
// Drops trailing zeros of a "%f" text: "000" ending loses four characters, "00" two, "0" one.
std::string lv_removeUnwantedZero(std::string_view text);
// The value in units of 100,000,000 or 10,000 with the unit text, else the plain value ("%.0f").
std::string lv_stringUnitFormat(double value, std::string_view unitString);
// The number in 万, 百万, 千万, 亿 or 万亿 (count 4, 6, 7, 8, 12), two decimals cut, no trailing
// zeros; a count of 0 or less picks the unit from the text's length. "0" for a value of 0 or less.
// A positive count without a unit word gives the number alone.
std::string lv_getDealNumwithstring(std::string_view number, NSInteger count);
// A byte count (a number or a number text) as "%.2f <unit>" with K, M, G ... Y (callers append "B").
// Values beyond the last unit stay in "Y".
std::string lv_transformedFileSizeValue(const PlistValue& value);

// ---- Measuring (points, not rounded unless said) ----

// Bounding height in the system font of the size, wrapped at the width.
CGFloat lv_heightWithFontSize(std::string_view text, CGFloat fontSize, CGFloat width);
// The size with no limit; zero for a text that lv_checkEmptyWithString calls empty.
CGSize lv_measureStringSizeWithString(std::string_view text, const std::shared_ptr<UIFont>& font);
// The width on one line, rounded up; 0 for the empty text.
CGFloat lv_measureSingleLineStringWidthWithString(std::string_view text, const std::shared_ptr<UIFont>& font);
// The height wrapped at the width, rounded up; 0 for the empty text or a width of 0 or less.
CGFloat lv_measureHeightWithMutilineString(std::string_view text, const std::shared_ptr<UIFont>& font, CGFloat width);

// ---- Encoding ----

// "key=value" pairs joined by "&" in key order; the value's text is percent-escaped (UTF-8) so that
// only letters, digits and "-._~" stay as they are. Keys are written unchanged.
std::string lv_urlQueryStringWithDictionary(const NSDictionary& dictionary);
// Pretty-printed JSON; absent when the value cannot be written as JSON.
std::optional<std::string> lv_jsonStringWithObject(const PlistValue& object);
// Base64 of all the bytes, one line; the length has no effect.
std::string lv_base64StringFromData(const NSData& data, NSUInteger length);
// Base64 of the UTF-8 bytes in lines of 64 characters separated by CR LF.
std::string lv_encodingBase64WithString(std::string_view text);
// Decodes skipping characters outside the alphabet; absent when that fails or is not UTF-8.
std::optional<std::string> lv_decodedBase64WithString(std::string_view text);
// 32 lowercase hex digits of the MD5 of the UTF-8 bytes up to the first zero byte; absent for an
// empty text by lv_checkEmptyWithString.
std::optional<std::string> lv_encodingMD5WithString(std::string_view text);

// ---- Pinyin ----

// Chinese characters as toneless pinyin syllables separated by blanks; other text as it transliterates.
std::string lv_transformPinYinWithString(std::string_view text);
// The first composed character of the uppercased pinyin; "#" for an empty text.
std::string lv_getFirstCharactorWithString(std::string_view text);
// As above, "#" also when that character sorts outside "A" ... "Z".
std::string lv_getFirstPinYinWithString(std::string_view text);

// ---- Pattern tests ----

// YES when the ICU pattern matches the whole text (as a predicate's MATCHES: anchored at both ends).
// A pattern that does not compile answers NO.
bool lv_regularWithRule(std::string_view text, std::string_view rule);

bool lv_realContainDecimal(std::string_view text);
bool lv_isNumber(std::string_view text);
bool lv_checkMostNumber(std::string_view text, NSInteger count);  // exactly count digits
bool lv_checkAtLeastNumber(std::string_view text, NSInteger count);
bool lv_checkLeastNumber(std::string_view text, NSInteger least, NSInteger mostNumber);
bool lv_isNotZeroStartNumber(std::string_view text);
bool lv_isNotZeroPositiveInteger(std::string_view text);
bool lv_isNotZeroNegativeInteger(std::string_view text);
bool lv_isPositiveInteger(std::string_view text);
bool lv_isNegativeInteger(std::string_view text);
bool lv_isFloat(std::string_view text);
bool lv_isPositiveFloat(std::string_view text);
bool lv_isNagativeFloat(std::string_view text);
bool lv_isNotZeroStartNumberHaveOneOrTwoDecimal(std::string_view text);
bool lv_isHaveOneOrTwoDecimalPositiveOrNegative(std::string_view text);
bool lv_isPositiveRealHaveTwoDecimal(std::string_view text);
bool lv_isHaveOneOrThreeDecimalPositiveOrNegative(std::string_view text);
bool lv_isChineseCharacter(std::string_view text);
bool lv_isEnglishOrNumbers(std::string_view text);
bool lv_limitinglength(std::string_view text, NSInteger least, NSInteger lastRange);
// Letters and digits only, and exactly that many characters.
bool lv_checkString(std::string_view text, NSUInteger length);
bool lv_isLettersString(std::string_view text);
bool lv_isCapitalLetters(std::string_view text);
bool lv_isLowercaseLetters(std::string_view text);
bool lv_isNumbersOrLettersOrLineString(std::string_view text);
bool lv_isChineseCharacterOrEnglishOrNumbersOrLineString(std::string_view text);
bool lv_isDoesSpecialCharactersString(std::string_view text);
// YES for a non-empty text holding none of % & ' , ; = ? $ and the double quote.
bool lv_isContainSpecialCharacterString(std::string_view text);
// YES for a non-empty text holding none of the characters given (taken literally) and no double quote.
bool lv_isContainCharacter(std::string_view text, std::string_view characters);
bool lv_isLetterStar(std::string_view text);
bool lv_checkStringIsStrong(std::string_view text);
bool lv_checkChineseCharacter(std::string_view text);
bool lv_checkDoubleByteCharacters(std::string_view text);
bool lv_checkBlankLines(std::string_view text);
bool lv_checkFirstAndLastSpaceCharacters(std::string_view text);
// Any mobile range of the first pattern or of the three carriers.
bool lv_checkPhoneNumber(std::string_view text);
bool lv_checkChinaMobelPhoneNumber(std::string_view text);
bool lv_checkChinaUnicomPhoneNumber(std::string_view text);
bool lv_checkChinaTelecomPhoneNumber(std::string_view text);
bool lv_checkTelePhoneNumber(std::string_view text);
bool lv_checkFormatTelePhoneNumber(std::string_view text);
bool lv_checkIdentityCard(std::string_view text);
bool lv_checkAccount(std::string_view text);
bool lv_checkPassword(std::string_view text);
bool lv_checkStrongPassword(std::string_view text, NSInteger shortest, NSInteger longest);
bool lv_checkChinaDateFormat(std::string_view text);
bool lv_checkAbroadDateFormat(std::string_view text);
bool lv_checkMonth(std::string_view text);
bool lv_checkDay(std::string_view text);
bool lv_checkEmailAddress(std::string_view text);
bool lv_checkDomainName(std::string_view text);
bool lv_checkURL(std::string_view text);
bool lv_checkXMLFile(std::string_view text);
bool lv_checkHTMLSign(std::string_view text);
bool lv_checkQQNumber(std::string_view text);
bool lv_checkPostalCode(std::string_view text);
bool lv_checkIPv4InternetProtocol(std::string_view text);

}  // namespace LVString
