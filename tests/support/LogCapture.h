#pragma once
// Collects what the code under test logs, instead of letting it reach standard error.

#include <string>
#include <vector>

#include "Foundation/NSLog.h"

namespace NimbravaTest {

class ScopedLogCapture {
public:
    ScopedLogCapture() {
        NimbravaSetLogHandler([this](const std::string& text) { _lines.push_back(text); });
    }
    ~ScopedLogCapture() { NimbravaSetLogHandler({}); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    const std::vector<std::string>& lines() const { return _lines; }

private:
    std::vector<std::string> _lines;
};

}  // namespace NimbravaTest
