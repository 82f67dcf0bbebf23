#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Foundation/NSClock.h"
#include "support/TestSupport.h"

namespace {

// A long run's log is read from its end: each failure is printed again there, where or what it was, so that a
// failure seen once can be found without the whole output.
class FailuresAtTheEnd : public testing::EmptyTestEventListener {
public:
    // The test's name is taken when it starts: asking the unit test while a result is reported would wait on
    // the lock gtest holds then.
    void OnTestStart(const testing::TestInfo& test) override {
        _current = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestEnd(const testing::TestInfo&) override { _current = "(outside a test)"; }
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed()) return;
        std::string where = _current;
        where += std::string(" at ") + (result.file_name() ? result.file_name() : "?") + ":" +
                 std::to_string(result.line_number());
        std::string what = result.summary();
        constexpr size_t kMost = 1500;
        if (what.size() > kMost) what = what.substr(0, kMost) + " [...]";
        _failures.push_back(where + "\n" + what);
    }
    void OnTestProgramEnd(const testing::UnitTest&) override {
        if (_failures.empty()) return;
        std::printf("\nFailures, again:\n");
        for (const auto& failure : _failures) std::printf("%s\n", failure.c_str());
        std::fflush(stdout);
    }

private:
    std::string _current = "(outside a test)";
    std::vector<std::string> _failures;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FailuresAtTheEnd);
    // Tests never touch the developer's own home or the real clock.
    NimbravaTest::ScopedTemporaryHome home;
    NSClock::useManualClock();
    return RUN_ALL_TESTS();
}
