/*
 * Hands out date formatters from one shared instance. A request runs through formatterWithString,
 * which looks the pattern up in a fixed table, takes the formatter held for that entry or the
 * general one, and sets it up before returning it. Formatters are made on first need and then
 * reused, so two callers with the same pattern get the same object.
 */
#include "common/tools/QZCDateFormatter.h"

#include <mutex>

#include "Foundation/NSTimeZone.h"

std::shared_ptr<QZCDateFormatter> QZCDateFormatter::sharedInstance() {
    static std::once_flag once;
    static std::shared_ptr<QZCDateFormatter> shared;
    std::call_once(once, [] { shared = std::make_shared<QZCDateFormatter>(Token{}); });
    return shared;
}

template <> std::shared_ptr<QZCDateFormatter> NSAlloc<QZCDateFormatter>() { return QZCDateFormatter::sharedInstance(); }
template <> std::shared_ptr<QZCDateFormatter> NSNew<QZCDateFormatter>() { return QZCDateFormatter::sharedInstance(); }

const std::array<std::string, 12>& QZCDateFormatter::ownPatterns() {
    static const std::array<std::string, 12> patterns{
        "yyyy-MM-dd'T'HH:mm:ss.SSSZ", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd'T'HH:mm:ssXXX", "HH:mm:ss",
        "yyyyMMddHHmmss",             "yyyyMMdd",            "yyyyMMddHHmmssSSSS",       "yyyy-MM-dd",
        "yyyy-MM-dd'T'HH:mm:ss.sssXXX", "HH:mm",             "MM/dd HH:mm:ss",           "MM/dd",
    };
    return patterns;
}

std::shared_ptr<NSDateFormatter> QZCDateFormatter::dateFormatter() {
    if (!_dateFormatter) _dateFormatter = NSNew<NSDateFormatter>();
    return _dateFormatter;
}

void QZCDateFormatter::setDateFormatter(std::shared_ptr<NSDateFormatter> formatter) {
    _dateFormatter = std::move(formatter);
}

std::shared_ptr<NSDateFormatter> QZCDateFormatter::dateFormatterAt(int number) {
    // A number outside 1 to 12 falls back to the general formatter, while the setter ignores such
    // a number. Number 1 sits in slot 0.
    if (number < 1 || number > 12) return dateFormatter();
    auto& slot = _numbered[number - 1];
    if (!slot) slot = NSNew<NSDateFormatter>();
    return slot;
}

void QZCDateFormatter::setDateFormatterAt(int number, std::shared_ptr<NSDateFormatter> formatter) {
    if (number < 1 || number > 12) return;
    _numbered[number - 1] = std::move(formatter);
}

std::shared_ptr<NSDateFormatter> QZCDateFormatter::formatterWithString(const std::string& pattern) {
    const auto& patterns = ownPatterns();
    std::shared_ptr<NSDateFormatter> formatter;
    for (size_t i = 0; i < patterns.size(); ++i) {
        // The text must match exactly. "HH:mm" is found at index 9 and so uses number 10; "HH:mm "
        // with a space would get the general formatter.
        if (patterns[i] == pattern) {
            formatter = dateFormatterAt(static_cast<int>(i) + 1);
            break;
        }
    }
    if (!formatter) formatter = dateFormatter();
    // Set on each request, because the general formatter may still carry the previous caller's
    // pattern and the default time zone may have changed since.
    formatter->setDateFormat(pattern);
    formatter->setTimeZone(NSTimeZone::defaultTimeZone());
    return formatter;
}
