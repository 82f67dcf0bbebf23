// The application's date formatter cache, and the frameworks' date text of a pattern, each beside a fresh ICU
// formatter for every text (goal: at least ten times faster), and the name check of the naming pages over 10,000 names beside a bare ICU
// regular expression compiled once and matched over the same names.

#include <benchmark/benchmark.h>

#include <unicode/regex.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "Foundation/NSDate.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "common/categories/NSString+Replace.h"
#include "common/tools/QZCDateFormatter.h"

namespace {

const char* const kPattern = "yyyy-MM-dd HH:mm:ss";

// A fresh ICU formatter for every text, as a formatter made per call pays.
void freshICUFormatterPerText(benchmark::State& state) {
    UDate when = 1765800000.0 * 1000;
    for (auto _ : state) {
        UErrorCode status = U_ZERO_ERROR;
        icu::SimpleDateFormat formatter(icu::UnicodeString(kPattern), icu::Locale("zh_CN"), status);
        formatter.adoptTimeZone(icu::TimeZone::createDefault());
        icu::UnicodeString text;
        formatter.format(when, text);
        std::string out;
        text.toUTF8String(out);
        benchmark::DoNotOptimize(out);
        when += 1000;
    }
}

void Bare_FormatDate(benchmark::State& state) { freshICUFormatterPerText(state); }

void Ours_FormatDate(benchmark::State& state) {
    NSDate when = NSDate::dateWithTimeIntervalSince1970(1765800000.0);
    auto cache = QZCDateFormatter::sharedInstance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache->formatterWithString(kPattern)->stringFromDate(when));
        when = when.dateByAddingTimeInterval(1);
    }
}

void Bare_DateStringWithDate(benchmark::State& state) { freshICUFormatterPerText(state); }

// The frameworks' date text (a formatter made per call, the text from one kept for the pattern).
void Ours_DateStringWithDate(benchmark::State& state) {
    NSDate when = NSDate::dateWithTimeIntervalSince1970(1765800000.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LVDate::lv_getDateStringWithDate(when, kPattern));
        when = when.dateByAddingTimeInterval(1);
    }
}

std::vector<std::string> names() {
    std::vector<std::string> list;
    const char* parts[] = {"客厅", "Front door", "二楼-卧室", "Garage #2", "仓库（北）", "Cam_07", "门口📷", "Office 3F"};
    for (int i = 0; i < 10000; ++i) list.push_back(std::string(parts[i % 8]) + " " + std::to_string(i));
    return list;
}

void Bare_ValidateNames(benchmark::State& state) {
    auto list = names();
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(
        "^[A-Za-z0-9\\s\u4e00-\u9fa5`~!@#$%^&*()-_=+|\\[\\]{};:'\u2019\",<.>/?]+$");
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(pattern, UREGEX_CASE_INSENSITIVE, status));
    for (auto _ : state) {
        int accepted = 0;
        for (const auto& name : list) {
            UErrorCode matchStatus = U_ZERO_ERROR;
            icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
            std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(text, matchStatus));
            if (matcher->find(matchStatus)) ++accepted;
        }
        benchmark::DoNotOptimize(accepted);
    }
}

void Ours_ValidateNames(benchmark::State& state) {
    auto list = names();
    for (auto _ : state) {
        int accepted = 0;
        for (const auto& name : list)
            if (Replace::matchAction(name)) ++accepted;
        benchmark::DoNotOptimize(accepted);
    }
}

}  // namespace

BENCHMARK(Bare_FormatDate);
BENCHMARK(Ours_FormatDate);
BENCHMARK(Bare_DateStringWithDate);
BENCHMARK(Ours_DateStringWithDate);
BENCHMARK(Bare_ValidateNames)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_ValidateNames)->Unit(benchmark::kMillisecond);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(FormatDate, 0.1);
NIMBRAVA_BENCH_GOAL(DateStringWithDate, 0.1);
