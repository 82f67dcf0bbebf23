/*
 * Reads a whole number from the start of a text field without ever failing.
 */
#include "mine/SASeverModel.h"

#include <algorithm>
#include <cctype>

long long SASeverModel_item::integerOf(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    long long value = 0;
    // Capped so that a long run of digits cannot overflow.
    constexpr long long kCap = 1'000'000'000'000LL;
    // "12ab" gives 12 and "-" gives 0. Once the cap is reached, further digits leave the value
    // there.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min(kCap, value * 10 + (text[at] - '0'));
    return negative ? -value : value;
}
