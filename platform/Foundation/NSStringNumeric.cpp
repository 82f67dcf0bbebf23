/*
 * Reads numbers and truth values from the start of a text, ignoring whatever follows them and
 * never reporting an error. The integer readers share one template that stops at the limits of its
 * type, while the real reader first marks out the longest valid number and then hands just that
 * part to from_chars. Text without a leading number gives 0.
 */
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Foundation/NSString.h"

namespace {

// White space as the platform's scanner skips it (ASCII spaces, tabs and line ends).
size_t skipSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    return i;
}

template <class T> T readInteger(std::string_view text) {
    size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate negatively so that the minimum value fits.
    T value = 0;
    bool overflow = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = text[i] - '0';
        if (overflow) continue;
        // Tests before multiplying, as signed overflow is undefined. For int, -214748364 followed
        // by 8 passes and gives the minimum; followed by 9 the bound becomes -214748363 and the
        // number overflows.
        if (value < (std::numeric_limits<T>::min() + digit) / 10) {
            overflow = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (overflow) return negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    if (negative) return value;
    // The minimum has no positive counterpart, so "2147483648" read as int gives 2147483647
    // instead of overflowing in the negation.
    return value == std::numeric_limits<T>::min() ? std::numeric_limits<T>::max() : -value;
}

}  // namespace

namespace NSString {

int intValue(std::string_view text) { return readInteger<int>(text); }
NSInteger integerValue(std::string_view text) { return readInteger<NSInteger>(text); }
long long longLongValue(std::string_view text) { return readInteger<long long>(text); }

double doubleValue(std::string_view text) {
    size_t start = skipSpace(text), i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // At least one digit is required, so "-.", "inf" and "nan" all give 0 and never reach
    // from_chars.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent is taken only when a digit follows it: "2e+" reads as 2.
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            i = j;
        }
    }
    std::string_view number = text.substr(start, i - start);
    // from_chars accepts a leading minus but not a plus.
    if (!number.empty() && number[0] == '+') number.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value unmodified in this case, so without this branch "1e400" would read
    // as 0.
    if (result.ec == std::errc::result_out_of_range) {
        bool negative = !number.empty() && number[0] == '-';
        // Past the range: infinity for a large exponent, zero for a tiny one.
        bool tiny = number.find_first_of("eE") != std::string_view::npos &&
                    number.find('-', number.find_first_of("eE")) != std::string_view::npos;
        value = tiny ? 0.0 : HUGE_VAL;
        if (negative) value = -value;
    }
    return value;
}

float floatValue(std::string_view text) { return static_cast<float>(doubleValue(text)); }

// Sign and leading zeros are skipped and the next character decides: "007" and "yes" are true,
// "0.5" and "no" are false.
bool boolValue(std::string_view text) {
    size_t i = skipSpace(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i >= text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace NSString
