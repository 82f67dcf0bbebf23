#pragma once
// The process-wide cache of date formatters: one per frequently used pattern, one shared formatter for
// every other pattern. A formatter it returns is shared: use it at once, do not keep it. Main thread.

#include <array>
#include <memory>
#include <string>

#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSObject.h"

class QZCDateFormatter : public NSObject {
    struct Token {};

public:
    // Allocating (NSAlloc, NSNew) or copying the class yields this same instance; nothing else makes one.
    static std::shared_ptr<QZCDateFormatter> sharedInstance();
    explicit QZCDateFormatter(Token) {}
    std::shared_ptr<QZCDateFormatter> copy() { return sharedInstance(); }

    // The formatter for the pattern, with that pattern and the default time zone of the moment set anew.
    std::shared_ptr<NSDateFormatter> formatterWithString(const std::string& pattern);

    // Each made on first read and kept; dateFormatter serves the patterns outside the table.
    std::shared_ptr<NSDateFormatter> dateFormatter();
    void setDateFormatter(std::shared_ptr<NSDateFormatter> formatter);
    // dateFormatter1 ... dateFormatter12, by number (1 to 12).
    std::shared_ptr<NSDateFormatter> dateFormatterAt(int number);
    void setDateFormatterAt(int number, std::shared_ptr<NSDateFormatter> formatter);
    std::shared_ptr<NSDateFormatter> dateFormatter1() { return dateFormatterAt(1); }
    std::shared_ptr<NSDateFormatter> dateFormatter2() { return dateFormatterAt(2); }
    std::shared_ptr<NSDateFormatter> dateFormatter3() { return dateFormatterAt(3); }
    std::shared_ptr<NSDateFormatter> dateFormatter4() { return dateFormatterAt(4); }
    std::shared_ptr<NSDateFormatter> dateFormatter5() { return dateFormatterAt(5); }
    std::shared_ptr<NSDateFormatter> dateFormatter6() { return dateFormatterAt(6); }
    std::shared_ptr<NSDateFormatter> dateFormatter7() { return dateFormatterAt(7); }
    std::shared_ptr<NSDateFormatter> dateFormatter8() { return dateFormatterAt(8); }
    std::shared_ptr<NSDateFormatter> dateFormatter9() { return dateFormatterAt(9); }
    std::shared_ptr<NSDateFormatter> dateFormatter10() { return dateFormatterAt(10); }
    std::shared_ptr<NSDateFormatter> dateFormatter11() { return dateFormatterAt(11); }
    std::shared_ptr<NSDateFormatter> dateFormatter12() { return dateFormatterAt(12); }

    // The patterns with a formatter of their own, in the order they are compared (index 0 is number 1).
    static const std::array<std::string, 12>& ownPatterns();

private:
    std::shared_ptr<NSDateFormatter> _dateFormatter;
    std::array<std::shared_ptr<NSDateFormatter>, 12> _numbered;
};

template <> std::shared_ptr<QZCDateFormatter> NSAlloc<QZCDateFormatter>();
template <> std::shared_ptr<QZCDateFormatter> NSNew<QZCDateFormatter>();
