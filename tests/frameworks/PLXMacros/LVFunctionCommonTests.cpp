/*
 * Checks the general helper functions: main-queue dispatch and times, mutex set-up, small
 * conversions, emptiness tests, JSON reading, and typed access to dictionaries and arrays. Tests
 * that depend on time or the main queue share a run-loop fixture, where posted work waits until
 * the test runs or advances the loop. The JSON file tests point an environment variable at a
 * temporary folder and put it back afterwards. The emptiness tests lay down which values count as
 * empty, and the reading and writing tests show what happens to such values in containers.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <thread>

#include "Foundation/NSClock.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "PLXMacros/LVFunctionCommon.h"
#include "support/LogCapture.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::RunLoopTest;

// ---- Main-queue dispatch ----

class MainQueueDispatch : public RunLoopTest {};

// On the main thread both helpers call the block directly, so it finishes before the next line.
// The recorded order shows it, and the pending count of zero shows that no copy was queued as
// well.
TEST_F(MainQueueDispatch, OnTheMainThreadBlocksRunAtOnce) {
    ASSERT_TRUE(dispatch_is_main_queue());
    std::vector<std::string> order;
    dispatch_async_on_main_queue([&] { order.push_back("async"); });
    order.push_back("after async");
    dispatch_sync_on_main_queue([&] { order.push_back("sync"); });
    order.push_back("after sync");
    EXPECT_EQ(order, (std::vector<std::string>{"async", "after async", "sync", "after sync"}));
    EXPECT_EQ(loop->pendingCount(), 0u) << "nothing was queued";

    // A block already running on the main queue may ask for a synchronous one without a deadlock.
    bool inner = false;
    // The outer block is queued, so the inner call happens while the main queue is busy. Queuing
    // the inner block and waiting for it would then never end.
    dispatch_async(dispatch_get_main_queue(), [&] { dispatch_sync_on_main_queue([&] { inner = true; }); });
    loop->runUntilIdle();
    EXPECT_TRUE(inner);
    // A null block is accepted by both helpers and nothing is run.
    dispatch_async_on_main_queue(nullptr);
    dispatch_sync_on_main_queue(nullptr);
}

TEST_F(MainQueueDispatch, FromAnotherThreadAsyncQueuesOnTheMainQueue) {
    std::atomic<bool> ranOnMain{false};
    // Starts as true, so the check below fails unless the worker has really written false.
    bool callerSawMain = true;
    std::thread worker([&] {
        callerSawMain = dispatch_is_main_queue();
        dispatch_async_on_main_queue([&] { ranOnMain = NSThread::isMainThread(); });
    });
    // The worker has ended and the loop has not run yet, so the block must still be waiting.
    // Joining first makes that a firm result and not a question of timing.
    worker.join();
    EXPECT_FALSE(callerSawMain);
    EXPECT_FALSE(ranOnMain) << "queued, not run by the caller";
    loop->runUntilIdle();
    EXPECT_TRUE(ranOnMain);
}

TEST_F(MainQueueDispatch, FromAnotherThreadSyncWaitsForTheMainQueue) {
    bool ranOnMain = false;
    bool doneBeforeReturn = false;
    std::thread worker([&] {
        // The block writes to this local of the worker by reference. That works because the
        // synchronous call does not return before the block has run, and copying the value right
        // afterwards proves it.
        bool done = false;
        dispatch_sync_on_main_queue([&] {
            ranOnMain = NSThread::isMainThread();
            done = true;
        });
        doneBeforeReturn = done;
        // Ends the run() below. The worker must do this after its synchronous call, since the
        // block needs the loop to be running.
        loop->stop();
    });
    // The main thread has to run the loop before it joins. Joining first would leave each thread
    // waiting for the other.
    loop->run();  // runs posted work until the worker stops it
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(doneBeforeReturn);
}

// ---- Dispatch times ----

class DispatchTimes : public RunLoopTest {};

TEST_F(DispatchTimes, DelaysAndDatesOnTheManualClock) {
    // 1.5 seconds are 1,500,000,000 nanoseconds. Two separate calls can be compared for equality
    // because the clock stands still until the test advances it.
    EXPECT_EQ(dispatch_time_delay(1.5), dispatch_time(DISPATCH_TIME_NOW, 1500000000));
    // 0.9e-9 seconds are 0.9 nanoseconds, which are cut to 0 and not rounded to 1.
    EXPECT_EQ(dispatch_time_delay(0.9e-9), dispatch_time(DISPATCH_TIME_NOW, 0)) << "nanoseconds truncated";

    std::vector<std::pair<std::string, double>> fired;
    // Makes a block that notes its name and the time at which it ran. The name is copied into the
    // block, because the parameter is gone by the time the block fires.
    auto record = [&](std::string name) { return [&, name] { fired.emplace_back(name, elapsed()); }; };
    dispatch_after(dispatch_time_delay(1.5), dispatch_get_main_queue(), record("delay"));
    dispatch_after(dispatch_walltime_delay(2), dispatch_get_main_queue(), record("wall delay"));
    dispatch_after(dispatch_walltime_date(NSDate::dateWithTimeIntervalSinceNow(0.75)), dispatch_get_main_queue(),
                   record("date"));
    dispatch_after(dispatch_walltime_date(NSDate::dateWithTimeIntervalSinceNow(-30)), dispatch_get_main_queue(),
                   record("past date"));
    // Three seconds are enough for all four blocks. They must come out in order of time, not in
    // the order of their scheduling, and the date 30 seconds in the past fires at once, at 0.
    loop->advance(3);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{
                         {"past date", 0}, {"date", 0.75}, {"delay", 1.5}, {"wall delay", 2}}));
}

TEST_F(DispatchTimes, DatesFarOffOrBefore1970) {
    // A delay of 1e9 seconds is about 31 years, and the distant future must lie beyond it without
    // overflowing into a smaller value.
    EXPECT_EQ(dispatch_walltime_date(NSDate::distantFuture()) > dispatch_time_delay(1e9), true);
    // A date before 1970 counts as now, an infinite one as forever, and a delay that is not a
    // number as no delay.
    EXPECT_EQ(dispatch_walltime_date(NSDate::dateWithTimeIntervalSince1970(-0.5)), DISPATCH_TIME_NOW);
    EXPECT_EQ(dispatch_walltime_date(NSDate::dateWithTimeIntervalSince1970(INFINITY)), DISPATCH_TIME_FOREVER);
    EXPECT_EQ(dispatch_time_delay(NAN), dispatch_time(DISPATCH_TIME_NOW, 0));
}

// ---- Recursive mutex ----

TEST(PthreadMutexInitRecursive, RecursiveOrPlain) {
    pthread_mutex_t recursive;
    pthread_mutex_init_recursive(&recursive, true);
    ASSERT_EQ(pthread_mutex_lock(&recursive), 0);
    EXPECT_EQ(pthread_mutex_lock(&recursive), 0) << "the owner may lock again";
    int otherThread = 0;
    // The attempt needs a thread of its own, because the owner would simply get the lock once
    // more. The temporary thread is joined at once, so its result can be read on the next line.
    std::thread([&] { otherThread = pthread_mutex_trylock(&recursive); }).join();
    EXPECT_EQ(otherThread, EBUSY);
    // The mutex was locked twice, so it takes two unlocks until another thread can have it.
    EXPECT_EQ(pthread_mutex_unlock(&recursive), 0);
    EXPECT_EQ(pthread_mutex_unlock(&recursive), 0);
    std::thread([&] {
        otherThread = pthread_mutex_trylock(&recursive);
        // A lock gained here has to be released by the same thread, and before the mutex is
        // destroyed below.
        if (otherThread == 0) pthread_mutex_unlock(&recursive);
    }).join();
    EXPECT_EQ(otherThread, 0) << "free after as many unlocks as locks";
    pthread_mutex_destroy(&recursive);

    pthread_mutex_t plain;
    pthread_mutex_init_recursive(&plain, false);
    ASSERT_EQ(pthread_mutex_lock(&plain), 0);
    // trylock is used because a plain lock by the owner could block the test for good.
    EXPECT_EQ(pthread_mutex_trylock(&plain), EBUSY) << "not recursive";
    pthread_mutex_unlock(&plain);
    pthread_mutex_destroy(&plain);
}

TEST(PthreadMutexInitRecursiveDeathTest, NullMutexStopsTheProcess) {
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which matters in a program whose tests start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text is a regular expression, hence the escaped brackets. It stops before the
    // end of the file name.
    EXPECT_DEATH(pthread_mutex_init_recursive(nullptr, true),
                 "Assertion failed: \\(mutex != NULL\\), function pthread_mutex_init_recursive, file LVFunctionCommon");
    // The check comes for either kind of mutex.
    EXPECT_DEATH(pthread_mutex_init_recursive(nullptr, false), "mutex != NULL");
}

// ---- Small conversions and tools ----

TEST(LVRanges, SameLocationAndLength) {
    EXPECT_EQ(LVNSRangeFromCFRange(CFRangeMake(3, 7)), NSMakeRange(3, 7));
    EXPECT_EQ(LVCFRangeFromNSRange(NSMakeRange(0, 12)), CFRangeMake(0, 12));
    // Converting there and back must change nothing.
    EXPECT_EQ(LVCFRangeFromNSRange(LVNSRangeFromCFRange(CFRangeMake(41, 2))), CFRangeMake(41, 2));
}

TEST(LVCFAutorelease, HandsTheSameObjectBack) {
    auto object = std::make_shared<int>(7);
    CFTypeRef handed = LVCFAutorelease(object);
    // Compares addresses: a copy that also held 7 would fail.
    EXPECT_EQ(handed.get(), object.get());
    EXPECT_EQ(LVCFAutorelease(nullptr), nullptr);
}

class Benchmark : public RunLoopTest {};

TEST_F(Benchmark, MeasuresTheBlockInMilliseconds) {
    double measured = -1;
    // The block moves the clock itself by 0.2505 seconds, so the result is 250.5 milliseconds
    // without real waiting.
    LVBenchmark([&] { loop->advance(0.2505); }, [&](double ms) { measured = ms; });
    EXPECT_NEAR(measured, 250.5, 1e-3);
    // A null block still reports, and its 0 replaces the 250.5 left from the first call. A null
    // receiver, as in the last call, is accepted too.
    LVBenchmark(nullptr, [&](double ms) { measured = ms; });
    EXPECT_EQ(measured, 0);
    LVBenchmark([] {}, nullptr);
}

TEST(LVCompileTime, ReadsTheCompilersDateAndTime) {
    auto formatter = NSNew<NSDateFormatter>();
    // Turns each parsed date back into text, so that it can be compared with a readable value.
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    struct Case {
        const char* date;
        const char* time;
        const char* expected;  // nullptr: nil
    } cases[] = {
        {"Dec 15 2026", "21:30:05", "2026-12-15 21:30:05"},
        {"Dec  5 2026", "08:00:00", "2026-12-05 08:00:00"},  // the compiler pads days below 10 with a space
        {"Feb 29 2024", "23:59:59", "2024-02-29 23:59:59"},
        {"Feb 30 2026", "12:00:00", nullptr},
        {"2026-12-15", "21:30:05", nullptr},
        {"Dec 15 2026", "", nullptr},
        {"", "", nullptr},
    };
    for (const auto& c : cases) {
        auto date = _LVCompileTime(c.date, c.time);
        if (!c.expected) {
            EXPECT_FALSE(date.has_value()) << c.date << " " << c.time;
            // Leaves before the date is dereferenced, as there is none in these rows.
            continue;
        }
        ASSERT_TRUE(date.has_value()) << c.date << " " << c.time;
        EXPECT_EQ(formatter->stringFromDate(*date), c.expected);
    }
    EXPECT_FALSE(_LVCompileTime(nullptr, "21:30:05").has_value());
    // Feeds in the real macros, so the accepted format is also tied to the compiler that builds
    // the test.
    EXPECT_TRUE(_LVCompileTime(__DATE__, __TIME__).has_value());
}

// The result lies from 0 to one below the bound. With 2000 draws from 6 values, an even generator
// misses one of them with a vanishingly small chance.
TEST(LVRandomNumber, StaysBelowTheBound) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        uint32_t value = lvRandomNumber(6);
        ASSERT_LT(value, 6u);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 6u) << "every value comes up";
    // A bound of 1 leaves 0 as the one possible result.
    EXPECT_EQ(lvRandomNumber(1), 0u);
    std::set<uint32_t> raw;
    // A bound of 0 must not divide by zero or return a constant. Eight draws have to show at least
    // two different numbers.
    for (int i = 0; i < 8; ++i) raw.insert(lvRandomNumber(0));
    EXPECT_GT(raw.size(), 1u);
}

// ---- Emptiness tests ----

TEST(LVEmptiness, EveryKindOfValue) {
    // The five flags are the expected answers of the five functions, in the order of the checks
    // below. Null is empty for all of them. An empty container or empty data counts for
    // lvObjectIsEmpty, but an empty dictionary does not count for lvDictIsEmpty. Zero and false
    // are real values and are empty for none.
    struct Case {
        const char* name;
        PlistValue value;
        bool string, blank, array, dict, object;
    } cases[] = {
        {"nil / null", PlistValue(), true, true, true, true, true},
        {"empty text", "", true, true, false, false, true},
        {"space, line break, tab", " \n\t", false, true, false, false, false},
        {"ideographic space", "\u3000", false, true, false, false, false},
        {"letter between spaces", " a ", false, false, false, false, false},
        {"text", "abc", false, false, false, false, false},
        {"zero", 0, false, false, false, false, false},
        {"NO", false, false, false, false, false, false},
        {"empty array", PlistValue::array(), false, false, true, false, true},
        {"array", PlistValue::array({"a"}), false, false, false, false, false},
        {"empty dictionary", PlistValue::dictionary(), false, false, false, false, true},
        {"dictionary", PlistValue::dictionary({{"k", 1}}), false, false, false, false, false},
        {"empty data", NSData(), false, false, false, false, true},
        {"data", NSData::dataWithString("x"), false, false, false, false, false},
        {"date", NSDate(), false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lvStringIsEmpty(c.value), c.string);
        EXPECT_EQ(lvStringIsBlank(c.value), c.blank);
        EXPECT_EQ(lvArrayIsEmpty(c.value), c.array);
        EXPECT_EQ(lvDictIsEmpty(c.value), c.dict);
        EXPECT_EQ(lvObjectIsEmpty(c.value), c.object);
    }
    EXPECT_TRUE(lvStringIsEmpty(nullptr));
    // Text outside ASCII is not taken for empty.
    EXPECT_FALSE(lvStringIsEmpty(std::string("设备")));
}

// ---- Files and JSON ----

class BundleFiles : public testing::Test {
protected:
    // Fills a temporary folder with good and bad JSON files and makes it the resource folder. The
    // old value of the variable is copied first, since setenv would overwrite it.
    void SetUp() override {
        _path = NimbravaTest::makeTemporaryDirectory("nimbrava-macros-json-");
        if (const char* previous = getenv("NIMBRAVA_RESOURCES")) _previous = previous;
        NimbravaTest::writeFile(_path + "/Info.json", "{}");
        NimbravaTest::writeFile(_path + "/config.json", R"({"host": "api.example.com", "ports": [443, 8443]})");
        NimbravaTest::writeFile(_path + "/count.json", "42");
        // Stops after a comma, so the object is not closed.
        NimbravaTest::writeFile(_path + "/broken.json", R"({"host": "api.example.com", )");
        NimbravaTest::writeFile(_path + "/empty.json", "");
        // The length is given because the bytes include a zero, at which the string would
        // otherwise end.
        NimbravaTest::writeFile(_path + "/binary.json", std::string("\xff\xfe\x00\x01", 4));
        setenv("NIMBRAVA_RESOURCES", _path.c_str(), 1);
    }
    // An empty _previous stands for a variable that was not set, so it is removed again and not
    // set to an empty text.
    void TearDown() override {
        if (_previous.empty())
            unsetenv("NIMBRAVA_RESOURCES");
        else
            setenv("NIMBRAVA_RESOURCES", _previous.c_str(), 1);
    }
    std::string _path, _previous;
};

TEST_F(BundleFiles, ResourceBytesAndJSON) {
    auto bytes = lvGetDataWithContentsOfFile("count", "json");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->length(), 2u);
    // The name and the extension may also come together in the first argument.
    EXPECT_TRUE(lvGetDataWithContentsOfFile("count.json", "").has_value());
    EXPECT_FALSE(lvGetDataWithContentsOfFile("missing", "json").has_value());
    EXPECT_FALSE(lvGetDataWithContentsOfFile("../etc/passwd", "").has_value()) << "never leaves the bundle";

    PlistValue config = lvGetDictionaryWithContentsOfFile("config", "json");
    EXPECT_EQ(config["host"].stringValue(), "api.example.com");
    EXPECT_EQ(config["ports"][1].intValue(), 8443);
    EXPECT_EQ(lvGetDictionaryWithContentsOfFile("count", "json"), PlistValue(42)) << "fragments allowed";
    // Broken, empty, binary and missing files all give null, so a caller cannot tell them apart by
    // the result.
    for (const char* bad : {"broken", "empty", "binary", "missing"})
        EXPECT_TRUE(lvGetDictionaryWithContentsOfFile(bad, "json").isNull()) << bad;
}

TEST(LVJSON, DataAndTextWithBadInput) {
    // Reading from data accepts any JSON value at the top, also a bare string. Reading from text,
    // further down, is stricter and turns down a lone number.
    EXPECT_EQ(lvGetDictionaryWithData(NSData::dataWithString(R"(["a", 1])")), PlistValue::array({"a", 1}));
    EXPECT_EQ(lvGetDictionaryWithData(NSData::dataWithString("\"text\"")), PlistValue("text"));
    EXPECT_TRUE(lvGetDictionaryWithData(NSData()).isNull());
    EXPECT_TRUE(lvGetDictionaryWithData(NSData::dataWithString("{\"a\":")).isNull());

    // Capturing starts after the failures from data, so the line count below belongs to the text
    // function alone.
    NimbravaTest::ScopedLogCapture log;
    EXPECT_EQ(lvGetDictionaryWithJsonString(std::string(R"({"code": 1000, "data": {"list": []}})"))["code"].intValue(), 1000);
    EXPECT_TRUE(lvGetDictionaryWithJsonString(std::nullopt).isNull());
    EXPECT_TRUE(log.lines().empty()) << "nil text is no parse error";

    EXPECT_TRUE(lvGetDictionaryWithJsonString(std::string(R"({"token": "s3cr3t-t0ken", )")).isNull());
    EXPECT_TRUE(lvGetDictionaryWithJsonString(std::string("42")).isNull()) << "a text must hold an array or object";
    // One line for the broken text and one for the lone number. The missing text before them
    // logged nothing.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "json 解析失败：(null)");
    // The message must not repeat the text that failed to parse, because such text may hold a
    // token.
    EXPECT_EQ(log.lines()[0].find("s3cr3t"), std::string::npos);
}

// ---- Reading from dictionaries and arrays ----

const PlistValue& sample() {
    // Built on the first call and then shared by the tests. It is constant, so no test can change
    // what another one reads.
    static const PlistValue dic = PlistValue::dictionary({
        {"text", "abc"},
        {"empty", ""},
        {"null", PlistValue()},
        {"real", 3.5},
        {"integer", 7},
        {"bool", true},
        {"nullText", "(null)"},
        {"numericText", "12.5kg"},
        {"array", PlistValue::array({1, 2})},
        {"emptyArray", PlistValue::array()},
        {"dict", PlistValue::dictionary({{"a", 1}})},
        {"emptyDict", PlistValue::dictionary()},
    });
    return dic;
}

TEST(LVDecodeFromDic, ValuesByKind) {
    using Text = std::optional<std::string>;
    // object and string are the results of two different text readers. The first gives nothing for
    // empty text, keeps "(null)" as it is and answers a filled container with an empty text. The
    // second keeps empty text, turns "(null)" into an empty one and gives nothing for containers.
    // number takes the leading digits of a text, so "12.5kg" gives 12.5 and "abc" gives 0.
    struct Case {
        const char* key;
        Text object, string;
        PlistValue number;
    } cases[] = {
        {"text", "abc", "abc", 0.0},
        {"empty", std::nullopt, "", 0.0},
        {"null", std::nullopt, std::nullopt, PlistValue()},
        {"missing", std::nullopt, std::nullopt, PlistValue()},
        {"real", "3.5", "3.5", 3.5},
        {"integer", "7", "7", 7},
        {"bool", "1", "1", true},
        {"nullText", "(null)", "", 0.0},
        {"numericText", "12.5kg", "12.5kg", 12.5},
        {"array", "", std::nullopt, PlistValue()},
        {"emptyArray", std::nullopt, std::nullopt, PlistValue()},
        {"dict", "", std::nullopt, PlistValue()},
        {"emptyDict", std::nullopt, std::nullopt, PlistValue()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(lvDecodeObjectFromDic(sample(), c.key), c.object);
        EXPECT_EQ(lvDecodeStringFromDic(sample(), c.key), c.string);
        EXPECT_EQ(lvDecodeNumberFromDic(sample(), c.key), c.number);
        // The default steps in just where the object reader has no result. A filled array
        // therefore gives the empty text and not "-".
        EXPECT_EQ(lvDecodeDefaultStrFromDic(sample(), c.key, "-"), c.object ? c.object : Text("-"));
    }
    // A missing default is passed on as no value.
    EXPECT_EQ(lvDecodeDefaultStrFromDic(sample(), "missing", std::nullopt), std::nullopt);
    EXPECT_EQ(lvDecodeDicFromDic(sample(), "dict"), PlistValue::dictionary({{"a", 1}}));
    // A value of the wrong kind reads as null and is not converted.
    EXPECT_TRUE(lvDecodeDicFromDic(sample(), "array").isNull());
    EXPECT_EQ(lvDecodeArrayFromDic(sample(), "array"), PlistValue::array({1, 2}));
    EXPECT_TRUE(lvDecodeArrayFromDic(sample(), "dict").isNull());
    EXPECT_TRUE(lvDecodeArrayFromDic(sample(), "text").isNull());
}

TEST(LVDecodeFromDic, FirstArgumentThatIsNoDictionaryReadsAsNil) {
    for (const PlistValue& notADictionary : {PlistValue(), PlistValue("text"), PlistValue::array({1}), PlistValue(5)}) {
        SCOPED_TRACE(notADictionary.description());
        EXPECT_EQ(lvDecodeObjectFromDic(notADictionary, "text"), std::nullopt);
        // The default is not used here: it replaces a missing value in a dictionary, not a missing
        // dictionary.
        EXPECT_EQ(lvDecodeDefaultStrFromDic(notADictionary, "text", "-"), std::nullopt);
        EXPECT_EQ(lvDecodeStringFromDic(notADictionary, "text"), std::nullopt);
        EXPECT_TRUE(lvDecodeNumberFromDic(notADictionary, "real").isNull());
        EXPECT_TRUE(lvDecodeDicFromDic(notADictionary, "dict").isNull());
        EXPECT_TRUE(lvDecodeArrayFromDic(notADictionary, "array").isNull());
        EXPECT_FALSE(lvDecodeArrayFromDicUsingParseBlock(notADictionary, "array", nullptr).has_value());
    }
}

// A minimal object for the parse block to produce. It derives from NSObject because the block
// returns that type.
struct Channel : NSObject {
    std::string name;
};

TEST(LVDecodeFromDic, ArrayThroughAParseBlock) {
    PlistValue reply = PlistValue::dictionary({
        {"list", PlistValue::array({PlistValue::dictionary({{"name", "Door"}}), PlistValue::dictionary({{"name", ""}}),
                                    PlistValue::dictionary({{"name", "Yard"}})})},
        {"none", PlistValue::array()},
    });
    // The return type is spelled out because the two return statements have different types, a
    // null pointer and a pointer to Channel.
    auto parse = [](const PlistValue& element) -> std::shared_ptr<NSObject> {
        // The second element has an empty name and is dropped here, so three elements give two
        // channels in their original order.
        if (lvStringIsEmpty(element["name"])) return nullptr;
        auto channel = NSNew<Channel>();
        channel->name = element["name"].stringValue();
        return channel;
    };
    auto channels = lvDecodeArrayFromDicUsingParseBlock(reply, "list", parse);
    ASSERT_TRUE(channels.has_value());
    ASSERT_EQ(channels->size(), 2u) << "nil results left out";
    // The cast back needs no check, as the block above creates nothing but Channel objects.
    EXPECT_EQ(std::static_pointer_cast<Channel>((*channels)[0])->name, "Door");
    EXPECT_EQ(std::static_pointer_cast<Channel>((*channels)[1])->name, "Yard");

    // An empty list and a missing key both give no value, unlike the call below, whose list has
    // elements and so gives an empty result.
    EXPECT_FALSE(lvDecodeArrayFromDicUsingParseBlock(reply, "none", parse).has_value());
    EXPECT_FALSE(lvDecodeArrayFromDicUsingParseBlock(reply, "missing", parse).has_value());
    auto nothing = lvDecodeArrayFromDicUsingParseBlock(reply, "list", [](const PlistValue&) { return nullptr; });
    ASSERT_TRUE(nothing.has_value()) << "an array of elements gives an array, even when every result is nil";
    EXPECT_TRUE(nothing->empty());
}

TEST(LVDecodeSafeObjectAtIndex, NilPastTheEnd) {
    PlistValue array = PlistValue::array({"a", "b"});
    EXPECT_EQ(lvDecodeSafeObjectAtIndex(array, 0), PlistValue("a"));
    EXPECT_EQ(lvDecodeSafeObjectAtIndex(array, 1), PlistValue("b"));
    EXPECT_TRUE(lvDecodeSafeObjectAtIndex(array, 2).isNull()) << "index equal to the count";
    // -1 becomes the largest unsigned number. A test of the form index + 1 <= count would wrap to
    // 0 and let it through.
    EXPECT_TRUE(lvDecodeSafeObjectAtIndex(array, NSUInteger(-1)).isNull());
    EXPECT_TRUE(lvDecodeSafeObjectAtIndex(PlistValue::array(), 0).isNull());
    EXPECT_TRUE(lvDecodeSafeObjectAtIndex(PlistValue(), 0).isNull());
    // A dictionary is not read by position, even if it has a key that looks like the index.
    EXPECT_TRUE(lvDecodeSafeObjectAtIndex(PlistValue::dictionary({{"0", 1}}), 0).isNull());
}

// ---- Writing into dictionaries and arrays ----

TEST(LVEncodeToDic, StoresOnlyWhatIsThere) {
    // Each row wraps one call as a function of its target, so the same call can be run on a new
    // dictionary, a null pointer, a null value and an array.
    struct Case {
        const char* name;
        std::function<void(PlistValue*)> write;
        PlistValue stored;  // under "k"; null: nothing stored
    } cases[] = {
        {"text", [](PlistValue* d) { lvEncodeUnEmptyStrObjctToDic(d, "x", "k"); }, "x"},
        {"empty text", [](PlistValue* d) { lvEncodeUnEmptyStrObjctToDic(d, "", "k"); }, PlistValue()},
        {"nil text", [](PlistValue* d) { lvEncodeUnEmptyStrObjctToDic(d, PlistValue(), "k"); }, PlistValue()},
        {"number as text", [](PlistValue* d) { lvEncodeUnEmptyStrObjctToDic(d, 5, "k"); }, 5},
        {"object", [](PlistValue* d) { lvEncodeUnEmptyObjctToDic(d, PlistValue::array({1}), "k"); }, PlistValue::array({1})},
        {"zero", [](PlistValue* d) { lvEncodeUnEmptyObjctToDic(d, 0, "k"); }, 0},
        {"empty array", [](PlistValue* d) { lvEncodeUnEmptyObjctToDic(d, PlistValue::array(), "k"); }, PlistValue()},
        {"nil object", [](PlistValue* d) { lvEncodeUnEmptyObjctToDic(d, PlistValue(), "k"); }, PlistValue()},
        {"default for empty", [](PlistValue* d) { lvEncodeDefaultStrObjctToDic(d, "", "k", "-"); }, "-"},
        {"default for nil", [](PlistValue* d) { lvEncodeDefaultStrObjctToDic(d, PlistValue(), "k", "-"); }, "-"},
        {"text over default", [](PlistValue* d) { lvEncodeDefaultStrObjctToDic(d, "x", "k", "-"); }, "x"},
        {"empty default", [](PlistValue* d) { lvEncodeDefaultStrObjctToDic(d, PlistValue(), "k", ""); }, ""},
        {"both nil", [](PlistValue* d) { lvEncodeDefaultStrObjctToDic(d, PlistValue(), "k", PlistValue()); }, PlistValue()},
        {"empty text, nil default", [](PlistValue* d) { lvEncodeDefaultStrObjctToDic(d, "", "k", PlistValue()); }, PlistValue()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty dictionary is not "empty" to the writers: it takes the value.
        PlistValue dic = PlistValue::dictionary();
        c.write(&dic);
        // Reads through the constant subscript, which cannot add the key before the entries are
        // counted.
        EXPECT_EQ(std::as_const(dic)["k"], c.stored);
        // The count is needed as well: a null stored under the key would read just like a key that
        // is absent.
        EXPECT_EQ(dic.count(), c.stored.isNull() ? 0u : 1u);
        c.write(nullptr);
        PlistValue null;
        c.write(&null);
        EXPECT_TRUE(null.isNull()) << "a null value stays null";
        PlistValue array = PlistValue::array({1});
        c.write(&array);
        EXPECT_EQ(array, PlistValue::array({1})) << "another kind is left alone";
    }
}

TEST(LVEncodeToDic, PlainContainers) {
    // The writers also take plain containers directly, without a pointer. Of the six calls below
    // three store something: the empty text, the empty array and the empty text with a null
    // default leave no key behind.
    NSDictionary parameters;
    lvEncodeUnEmptyStrObjctToDic(parameters, "SN123", "deviceSn");
    lvEncodeUnEmptyStrObjctToDic(parameters, "", "channel");
    lvEncodeUnEmptyObjctToDic(parameters, 1, "page");
    lvEncodeUnEmptyObjctToDic(parameters, PlistValue::array(), "list");
    lvEncodeDefaultStrObjctToDic(parameters, PlistValue(), "name", "Camera");
    lvEncodeDefaultStrObjctToDic(parameters, "", "remark", PlistValue());
    EXPECT_EQ(PlistValue(parameters), PlistValue::dictionary({{"deviceSn", "SN123"}, {"page", 1}, {"name", "Camera"}}));

    NSArray list;
    lvEncodeUnEmptyObjctToArray(list, "a");
    lvEncodeUnEmptyObjctToArray(list, "");
    EXPECT_EQ(PlistValue(list), PlistValue::array({"a"}));
}

// An empty key is refused even when the value is good or a default is at hand, and the entry
// already there is kept.
TEST(LVEncodeToDic, EmptyKeyStoresNothing) {
    PlistValue dic = PlistValue::dictionary({{"kept", 1}});
    lvEncodeUnEmptyStrObjctToDic(&dic, "x", "");
    lvEncodeUnEmptyObjctToDic(&dic, "x", "");
    lvEncodeDefaultStrObjctToDic(&dic, "x", "", "-");
    EXPECT_EQ(dic, PlistValue::dictionary({{"kept", 1}}));
}

TEST(LVEncodeToArray, AppendsWhatIsNotEmpty) {
    PlistValue array = PlistValue::array();
    lvEncodeUnEmptyObjctToArray(&array, "a");
    EXPECT_EQ(array, PlistValue::array({"a"})) << "a new empty array takes its first element";
    lvEncodeUnEmptyObjctToArray(&array, "");
    lvEncodeUnEmptyObjctToArray(&array, PlistValue());
    lvEncodeUnEmptyObjctToArray(&array, PlistValue::dictionary());
    // Zero is a value and is appended, while the empty text, the null and the empty dictionary
    // before it were skipped.
    lvEncodeUnEmptyObjctToArray(&array, 0);
    EXPECT_EQ(array, PlistValue::array({"a", 0}));

    // The remaining targets are not arrays. A null pointer is ignored, a null value does not
    // become an array, and a dictionary stays as it was.
    lvEncodeUnEmptyObjctToArray(nullptr, "a");
    PlistValue null;
    lvEncodeUnEmptyObjctToArray(&null, "a");
    EXPECT_TRUE(null.isNull());
    PlistValue dic = PlistValue::dictionary();
    lvEncodeUnEmptyObjctToArray(&dic, "a");
    EXPECT_EQ(dic, PlistValue::dictionary());
}

}  // namespace
