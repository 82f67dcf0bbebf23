#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "Foundation/PlistJSON.h"
#include "Foundation/NSUserDefaults.h"
#include "support/ChildProcesses.h"
#include "support/TestSupport.h"

namespace {

class NSUserDefaultsTest : public testing::Test {
protected:
    void SetUp() override {
        NSUserDefaults::resetStandardUserDefaults();
        NimbravaSetLogHandler([this](const std::string& text) { logged.push_back(text); });
    }
    void TearDown() override {
        NimbravaSetAtomicWriteInterruption(nullptr);
        NimbravaSetRenameFailure(nullptr);
        NimbravaSetLogHandler(nullptr);
        NSUserDefaults::resetStandardUserDefaults();
    }

    std::shared_ptr<NSUserDefaults> reloaded() {
        NSUserDefaults::resetStandardUserDefaults();
        return NSUserDefaults::standardUserDefaults();
    }
    std::string preferencesPath() const { return home.path() + "/Library/Preferences/preferences.json"; }
    // Saves "value" = "first" and returns the file, then cuts every later write before its rename.
    std::string savedThenCut(NSUserDefaults& defaults) {
        defaults.setObject("first", "value");
        EXPECT_TRUE(defaults.synchronizeAndWait());
        NimbravaSetAtomicWriteInterruption([](const std::string&) { return false; });
        return NimbravaTest::readFile(preferencesPath());
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(home.path() + "/Library/Preferences"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    NimbravaTest::ScopedTemporaryHome home;
    std::vector<std::string> logged;
};

TEST_F(NSUserDefaultsTest, TypedReadsWithThePlatformsConversions) {
    struct Case {
        const char* what;
        PlistValue stored;
        std::optional<std::string> string;
        NSInteger integer;
        double real;
        bool flag;
    } cases[] = {
        {"absent", PlistValue(), std::nullopt, 0, 0, false},
        {"text 42", "42", "42", 42, 42, true},
        {"text 12abc", "12abc", "12abc", 12, 12, true},
        {"text 2.5", " 2.5", " 2.5", 2, 2.5, true},
        {"text YES", "YES", "YES", 0, 0, true},
        {"text yes", "yes", "yes", 0, 0, true},
        {"text TRUE", "TRUE", "TRUE", 0, 0, true},
        {"text no", "no", "no", 0, 0, false},
        {"text Y", "Y", "Y", 0, 0, false},
        {"text 0", "0", "0", 0, 0, false},
        {"text abc", "abc", "abc", 0, 0, false},
        {"integer 7", 7, "7", 7, 7, true},
        {"integer 0", 0, "0", 0, 0, false},
        {"real 3.75", 3.75, "3.75", 3, 3.75, true},
        {"real 0.25", 0.25, "0.25", 0, 0.25, true},
        {"bool YES", true, "1", 1, 1, true},
        {"bool NO", false, "0", 0, 0, false},
        {"date", NSDate::dateWithTimeIntervalSince1970(100), std::nullopt, 0, 0, false},
        {"data", NSData::dataWithString("12"), std::nullopt, 0, 0, false},
        {"array", PlistValue::array({1}), std::nullopt, 0, 0, false},
        {"dictionary", PlistValue::dictionary({{"a", 1}}), std::nullopt, 0, 0, false},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        defaults->setObject(c.stored, "key");
        EXPECT_EQ(defaults->objectForKey("key"), c.stored) << c.what;
        EXPECT_EQ(defaults->stringForKey("key"), c.string) << c.what;
        EXPECT_EQ(defaults->integerForKey("key"), c.integer) << c.what;
        EXPECT_DOUBLE_EQ(defaults->doubleForKey("key"), c.real) << c.what;
        EXPECT_FLOAT_EQ(defaults->floatForKey("key"), static_cast<float>(c.real)) << c.what;
        EXPECT_EQ(defaults->boolForKey("key"), c.flag) << c.what;
        EXPECT_EQ(defaults->arrayForKey("key").has_value(), c.stored.isArray()) << c.what;
        EXPECT_EQ(defaults->dictionaryForKey("key").has_value(), c.stored.isDictionary()) << c.what;
        EXPECT_EQ(defaults->dataForKey("key").has_value(), c.stored.isData()) << c.what;
    }
    defaults->setObject(PlistValue::array({"a", 2}), "list");
    EXPECT_EQ(defaults->arrayForKey("list"), (NSArray{"a", 2}));
    defaults->setObject(NSData::dataWithString("bytes"), "blob");
    EXPECT_EQ(defaults->dataForKey("blob"), NSData::dataWithString("bytes"));
}

TEST_F(NSUserDefaultsTest, ValuesSurviveAReload) {
    const NSDictionary values = {
        {"text", "héllo/wörld"},
        {"integer", 9007199254740993LL},
        {"real", 2.0},
        {"fraction", 0.1},
        {"flag", true},
        {"date", NSDate::dateWithTimeIntervalSince1970(1781548200.125)},
        {"data", NSData(std::vector<uint8_t>{0, 0xff, 0x10})},
        {"nan", std::nan("")},
        {"infinity", -HUGE_VAL},
        {"list", PlistValue::array({1, PlistValue::dictionary({{"when", NSDate::dateWithTimeIntervalSince1970(7)}})})},
        {"looks tagged", PlistValue::dictionary({{"$date", 5}})},
        {"tagged inside", PlistValue::dictionary({{"$dict", PlistValue::dictionary({{"$data", "AA=="}})}})},
        {"empty", PlistValue::dictionary()},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& [key, value] : values) defaults->setObject(value, key);
    defaults->setInteger(-3, "setInteger");
    defaults->setBool(false, "setBool");
    defaults->setDouble(1.5, "setDouble");
    defaults->setFloat(0.5f, "setFloat");

    auto again = reloaded();
    ASSERT_NE(again, defaults);
    EXPECT_FALSE(again->lastLoadProblem());
    for (const auto& [key, value] : values) {
        auto read = again->objectForKey(key);
        if (key == "nan") {
            EXPECT_TRUE(read.isReal() && std::isnan(read.doubleValue()));
            continue;
        }
        EXPECT_EQ(read, value) << key;
        EXPECT_EQ(read.type(), value.type()) << key;
    }
    EXPECT_EQ(again->integerForKey("setInteger"), -3);
    EXPECT_TRUE(again->objectForKey("setBool").isBool());
    EXPECT_EQ(again->doubleForKey("setDouble"), 1.5);
    EXPECT_EQ(again->floatForKey("setFloat"), 0.5f);

    // The file is a plain JSON object that people and tools can read.
    auto file = NSJSONSerialization::JSONObjectWithData(NimbravaTest::readFile(preferencesPath()));
    EXPECT_EQ(file["text"], "héllo/wörld");
    EXPECT_EQ(file["date"], PlistValue::dictionary({{"$date", 1781548200.125}}));
    EXPECT_EQ(file["data"], PlistValue::dictionary({{"$data", "AP8Q"}}));
}

TEST_F(NSUserDefaultsTest, NullAndRemoveDeleteDurably) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject("a", "one");
    defaults->setObject("b", "two");
    defaults->setObject(PlistValue(), "one");
    defaults->removeObjectForKey("two");
    defaults->removeObjectForKey("never set");
    EXPECT_TRUE(defaults->objectForKey("one").isNull());
    auto again = reloaded();
    EXPECT_TRUE(again->dictionaryRepresentation().empty());
    EXPECT_TRUE(again->synchronize());
}

TEST_F(NSUserDefaultsTest, FileIsPrivate) {
    NSUserDefaults::standardUserDefaults()->setObject("token-like", "key");
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->synchronizeAndWait());
    struct stat info {};
    ASSERT_EQ(::stat(preferencesPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(NSUserDefaultsTest, AWriteCutBeforeTheRenameLeavesThePreviousFile) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    const std::string before = savedThenCut(*defaults);
    defaults->setObject("second", "value");
    defaults->setInteger(3, "other");
    EXPECT_FALSE(defaults->synchronizeAndWait());
    EXPECT_FALSE(defaults->synchronizeAndWait());

    EXPECT_EQ(NimbravaTest::readFile(preferencesPath()), before);
    EXPECT_EQ(logged.size(), 1u);  // the failure is reported once, not per write
    // The next launch after the crash (the reset's save is cut too) finds the previous file.
    auto again = reloaded();
    NimbravaSetAtomicWriteInterruption(nullptr);
    EXPECT_EQ(again->stringForKey("value"), "first");
    EXPECT_TRUE(again->objectForKey("other").isNull());
    // The stale temporary file is gone; the lock file stays for the next writer.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"preferences.json", "preferences.json.lock"}));
}

TEST_F(NSUserDefaultsTest, SynchronizeRetriesAFailedWrite) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    NimbravaSetAtomicWriteInterruption([](const std::string&) { return false; });
    defaults->setObject("kept", "value");
    EXPECT_FALSE(defaults->synchronizeAndWait());
    EXPECT_FALSE(defaults->synchronize());  // the failure is known
    NSDispatchWaitForBackgroundWork();
    NimbravaSetAtomicWriteInterruption(nullptr);
    EXPECT_TRUE(defaults->synchronizeAndWait());
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(reloaded()->stringForKey("value"), "kept");
}

TEST_F(NSUserDefaultsTest, ACorruptFileIsKeptAsideAndReportedOnce) {
    const std::string cases[] = {"not json {\"password\":\"hunter2\"", "[1,2]", "\"text\"", "", "{\"a\":1}}"};
    for (const auto& contents : cases) {
        NimbravaTest::ScopedTemporaryHome fresh;
        logged.clear();
        const std::string folder = fresh.path() + "/Library/Preferences/";
        NimbravaTest::writeFile(folder + "preferences.json.corrupt-1", "an earlier one");
        NimbravaTest::writeFile(folder + "preferences.json", contents);

        auto defaults = reloaded();
        EXPECT_TRUE(defaults->dictionaryRepresentation().empty()) << contents;
        ASSERT_TRUE(defaults->lastLoadProblem()) << contents;
        EXPECT_NE(defaults->lastLoadProblem()->find("preferences.json.corrupt-2"), std::string::npos);
        EXPECT_EQ(NimbravaTest::readFile(folder + "preferences.json.corrupt-2"), contents);
        EXPECT_EQ(NimbravaTest::readFile(folder + "preferences.json.corrupt-1"), "an earlier one");
        EXPECT_FALSE(std::filesystem::exists(folder + "preferences.json"));
        ASSERT_EQ(logged.size(), 1u) << contents;
        EXPECT_EQ(logged[0].find("hunter2"), std::string::npos);

        // New values start a new file; the kept one stays as it was, and nothing more is reported.
        defaults->setObject("fresh", "key");
        auto again = reloaded();
        EXPECT_FALSE(again->lastLoadProblem());
        EXPECT_EQ(again->stringForKey("key"), "fresh");
        EXPECT_EQ(NimbravaTest::readFile(folder + "preferences.json.corrupt-2"), contents);
        EXPECT_EQ(logged.size(), 1u);
    }
}

TEST_F(NSUserDefaultsTest, RegisteredDefaultsAreAFallbackNeverWritten) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->registerDefaults({{"volume", 5}, {"name", "guest"}});
    defaults->registerDefaults({{"volume", 7}});
    EXPECT_EQ(defaults->integerForKey("volume"), 7);
    EXPECT_EQ(defaults->stringForKey("name"), "guest");

    defaults->setInteger(9, "volume");
    EXPECT_EQ(defaults->integerForKey("volume"), 9);
    EXPECT_EQ(defaults->dictionaryRepresentation(), (NSDictionary{{"volume", 9}, {"name", "guest"}}));
    defaults->removeObjectForKey("volume");
    EXPECT_EQ(defaults->integerForKey("volume"), 7);

    defaults->setObject("stored", "other");
    ASSERT_TRUE(defaults->synchronizeAndWait());
    auto file = NSJSONSerialization::JSONObjectWithData(NimbravaTest::readFile(preferencesPath()));
    EXPECT_EQ(file, PlistValue::dictionary({{"other", "stored"}}));
    EXPECT_TRUE(reloaded()->objectForKey("name").isNull());
}

TEST_F(NSUserDefaultsTest, ConcurrentWritersLoseNothing) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([defaults, t] {
            for (int i = 0; i < 10; ++i) defaults->setInteger(i, "t" + std::to_string(t) + "-" + std::to_string(i));
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(reloaded()->dictionaryRepresentation().size(), 40u);
}

TEST_F(NSUserDefaultsTest, FollowsTheHomeAfterAReset) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "GYLand");
    {
        NimbravaTest::ScopedTemporaryHome other;
        auto defaults = reloaded();
        EXPECT_EQ(defaults->path(), other.path() + "/Library/Preferences/preferences.json");
        EXPECT_FALSE(defaults->boolForKey("GYLand"));
    }
    EXPECT_TRUE(reloaded()->boolForKey("GYLand"));
}

TEST_F(NSUserDefaultsTest, AnUnreadableFileThatCannotBeMovedAsideIsNeverOverwritten) {
    NimbravaTest::writeFile(preferencesPath(), "{broken");
    const std::string path = preferencesPath();
    NimbravaSetRenameFailure([path](const std::string& source) { return source == path ? EPERM : 0; });
    auto defaults = reloaded();
    ASSERT_TRUE(defaults->lastLoadProblem());
    EXPECT_NE(defaults->lastLoadProblem()->find("could not be moved aside"), std::string::npos);

    defaults->setObject("in memory", "key");
    EXPECT_EQ(defaults->stringForKey("key"), "in memory");
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_FALSE(defaults->synchronizeAndWait());
    EXPECT_EQ(NimbravaTest::readFile(path), "{broken");

    // The next launch, able to move it, keeps it aside and starts afresh.
    NimbravaSetRenameFailure(nullptr);
    auto again = reloaded();
    EXPECT_NE(again->lastLoadProblem()->find("kept as preferences.json.corrupt-1"), std::string::npos);
    EXPECT_EQ(NimbravaTest::readFile(path + ".corrupt-1"), "{broken");
}

PlistValue nestedArrays(int depth) {
    PlistValue value = 1;
    for (int i = 0; i < depth; ++i) value = PlistValue::array({value});
    return value;
}

TEST_F(NSUserDefaultsTest, AValueNestedTooDeeplyIsRefusedAndTheRestKeepsBeingSaved) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The file's top object is one level: a value may nest one level less than JSON text may.
    defaults->setObject(nestedArrays(PlistJSONMaximumDepth - 1), "deepest kept");
    EXPECT_TRUE(logged.empty());
    defaults->setObject("kept", "before");
    defaults->setObject(nestedArrays(PlistJSONMaximumDepth), "too deep");
    defaults->setObject(PlistValue::dictionary({{"inner", nestedArrays(PlistJSONMaximumDepth)}}), "too deep inside");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("\"too deep\""), std::string::npos) << logged[0];
    EXPECT_TRUE(defaults->objectForKey("too deep").isNull());
    defaults->setObject("saved", "after");
    EXPECT_TRUE(defaults->synchronizeAndWait());

    auto again = reloaded();
    EXPECT_FALSE(again->lastLoadProblem());
    EXPECT_EQ(again->stringForKey("before"), "kept");
    EXPECT_EQ(again->stringForKey("after"), "saved");
    EXPECT_EQ(again->objectForKey("deepest kept"), nestedArrays(PlistJSONMaximumDepth - 1));
    EXPECT_TRUE(again->objectForKey("too deep").isNull());
}

TEST_F(NSUserDefaultsTest, TwoCopiesOfTheDefaultsKeepEachOthersKeys) {
    auto first = NSNew<NSUserDefaults>();
    auto second = NSNew<NSUserDefaults>();  // read the file before the first one wrote
    // Each change saved before the next, as two processes' saves interleave.
    auto set = [](const std::shared_ptr<NSUserDefaults>& defaults, const PlistValue& value, const std::string& key) {
        defaults->setObject(value, key);
        EXPECT_TRUE(defaults->synchronizeAndWait());
    };
    set(first, "first", "a");
    set(second, "second", "b");
    set(first, "first", "shared");
    set(second, "second", "shared");  // its own change wins
    set(second, PlistValue(), "a");
    EXPECT_TRUE(first->synchronizeAndWait());  // takes in the other's changes
    for (const auto& defaults : {first, second, reloaded()}) {
        EXPECT_TRUE(defaults->objectForKey("a").isNull());
        EXPECT_EQ(defaults->stringForKey("b"), "second");
        EXPECT_EQ(defaults->stringForKey("shared"), "second");
    }
}

TEST_F(NSUserDefaultsTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int perProcess = 20;
    auto codes = NimbravaTest::runInChildProcesses(2, [](int process) {
        auto defaults = NSNew<NSUserDefaults>();
        // A save per change, so that the two processes' saves interleave.
        for (int i = 0; i < perProcess; ++i) {
            defaults->setInteger(i, "p" + std::to_string(process) + "-" + std::to_string(i));
            if (!defaults->synchronizeAndWait()) return 1;
        }
        return 0;
    });
    ASSERT_EQ(codes, (std::vector<int>{0, 0}));
    auto values = reloaded()->dictionaryRepresentation();
    EXPECT_EQ(values.size(), 2u * perProcess);
    EXPECT_EQ(values["p1-19"].integerValue(), 19);
    EXPECT_TRUE(logged.empty());
}

// MARK: - The held-back save

// Counts the saves that reach their rename, and those made on the main thread.
struct SaveCount {
    std::atomic<int> saves{0};
    std::atomic<int> onMainThread{0};
    void install() {
        NimbravaSetAtomicWriteInterruption([this](const std::string&) {
            ++saves;
            if (NSThread::isMainThread()) ++onMainThread;
            return true;
        });
    }
};

TEST_F(NSUserDefaultsTest, ChangesAreHeldBackAndSavedTogetherOffTheMainThread) {
    auto loop = NSRunLoop::mainRunLoop();
    auto defaults = NSUserDefaults::standardUserDefaults();
    SaveCount count;
    count.install();
    defaults->setObject("a", "one");
    loop->advance(NSUserDefaults::writeDelay / 2);
    defaults->setObject("b", "two");
    defaults->setInteger(3, "three");
    defaults->removeObjectForKey("one");
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(count.saves, 0);
    EXPECT_FALSE(std::filesystem::exists(preferencesPath()));
    EXPECT_EQ(defaults->stringForKey("two"), "b");  // reads see what is held back

    // The delay runs from the first change: later ones join its save, they do not put it off.
    loop->advance(NSUserDefaults::writeDelay / 2);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(count.saves, 1);
    EXPECT_EQ(count.onMainThread, 0);
    auto file = NSJSONSerialization::JSONObjectWithData(NimbravaTest::readFile(preferencesPath()));
    EXPECT_EQ(file, PlistValue::dictionary({{"two", "b"}, {"three", 3}}));

    // The next change starts a new delay.
    defaults->setBool(true, "four");
    loop->advance(NSUserDefaults::writeDelay);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(count.saves, 2);
    EXPECT_TRUE(NSNew<NSUserDefaults>()->boolForKey("four"));
    EXPECT_TRUE(logged.empty());
}

TEST_F(NSUserDefaultsTest, SynchronizeReturnsOnceTheFileIsOnDiskAndSaysWhetherItIs) {
    auto loop = NSRunLoop::mainRunLoop();
    auto defaults = NSUserDefaults::standardUserDefaults();
    const auto pendingBefore = loop->pendingCount();
    defaults->setObject("now", "key");
    EXPECT_EQ(loop->pendingCount(), pendingBefore + 1);
    SaveCount count;
    count.install();
    EXPECT_TRUE(defaults->synchronize());
    // No background work waited for: the file already holds the value.
    EXPECT_EQ(count.saves, 1);
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(NimbravaTest::readFile(preferencesPath())),
              PlistValue::dictionary({{"key", "now"}}));
    EXPECT_EQ(loop->pendingCount(), pendingBefore);  // the held-back save was taken over
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(count.saves, 1);

    // A write that fails is answered NO by the synchronize that made it, not by a later one.
    NimbravaSetAtomicWriteInterruption([](const std::string&) { return false; });
    defaults->setObject("later", "key");
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("key"), "now");
    NimbravaSetAtomicWriteInterruption(nullptr);
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("key"), "later");
}

// The launch's synchronize calls: held back as a change is, saved writeDelay later off the main thread.
TEST_F(NSUserDefaultsTest, UnderAHeldBackSynchronizeTheSaveComesWithTheHoldBackOffTheThread) {
    auto loop = NSRunLoop::mainRunLoop();
    auto defaults = NSUserDefaults::standardUserDefaults();
    SaveCount count;
    count.install();
    {
        NSUserDefaults::HeldBackSynchronize heldBack;
        defaults->setObject("launch", "key");
        EXPECT_TRUE(defaults->synchronize());
        NSDispatchWaitForBackgroundWork();
        EXPECT_EQ(count.saves, 0);
        EXPECT_FALSE(std::filesystem::exists(preferencesPath()));
    }
    loop->advance(NSUserDefaults::writeDelay);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(count.saves, 1);
    EXPECT_EQ(count.onMainThread, 0);
    EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("key"), "launch");

    // Another thread's synchronize still waits for the disk, and so does this one's once the hold-back ends.
    {
        NSUserDefaults::HeldBackSynchronize heldBack;
        defaults->setObject("worker", "key");
        bool saved = false;
        std::thread([&] { saved = defaults->synchronize(); }).join();
        EXPECT_TRUE(saved);
        EXPECT_EQ(count.saves, 2);
        EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("key"), "worker");
    }
    defaults->setObject("after", "key");
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(count.saves, 3);
    EXPECT_EQ(count.onMainThread, 1);
    EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("key"), "after");

    // A held-back save that fails: the next synchronize under the hold-back says so and the save is tried
    // again writeDelay later.
    NimbravaSetAtomicWriteInterruption([](const std::string&) { return false; });
    {
        NSUserDefaults::HeldBackSynchronize heldBack;
        defaults->setObject("retried", "key");
        EXPECT_TRUE(defaults->synchronize());
        loop->advance(NSUserDefaults::writeDelay);
        NSDispatchWaitForBackgroundWork();
        EXPECT_FALSE(defaults->synchronize());
        NimbravaSetAtomicWriteInterruption(nullptr);
    }
    EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("key"), "after");
    loop->advance(NSUserDefaults::writeDelay);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("key"), "retried");
    EXPECT_TRUE(defaults->synchronize());
}

// MARK: - Processes cut off

// The writer program (defaults_writer) on this test's home, held until released, its output read line by line.
class DefaultsWriter {
public:
    explicit DefaultsWriter(const std::vector<std::string>& arguments) {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        std::vector<std::string> words = {NIMBRAVA_DEFAULTS_WRITER};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        _release = input[1];
        _output = output[0];
    }
    ~DefaultsWriter() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            wait();
        }
        if (_release >= 0) ::close(_release);
        if (_output >= 0) ::close(_output);
    }
    bool started() const { return _pid > 0; }
    void release() {
        ssize_t written = ::write(_release, "go\n", 3);
        (void)written;
    }
    // The next line, without its end; nothing at the end of the output or after 30 s without one.
    std::optional<std::string> readLine() {
        for (;;) {
            if (auto end = _buffer.find('\n'); end != std::string::npos) {
                std::string line = _buffer.substr(0, end);
                _buffer.erase(0, end + 1);
                return line;
            }
            pollfd ready{_output, POLLIN, 0};
            char bytes[4096];
            if (::poll(&ready, 1, 30000) != 1) return std::nullopt;
            ssize_t n = ::read(_output, bytes, sizeof bytes);
            if (n <= 0) return std::nullopt;
            _buffer.append(bytes, size_t(n));
        }
    }
    void kill() { ::kill(_pid, SIGKILL); }
    // The signal that ended it (0: it exited).
    int wait() {
        int status = 0;
        if (_pid <= 0 || ::waitpid(_pid, &status, 0) != _pid) return -1;
        _pid = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    pid_t _pid = -1;
    int _release = -1;
    int _output = -1;
    std::string _buffer;
};

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

TEST_F(NSUserDefaultsTest, TwoProcessesKilledRightAfterSynchronizeKeepAllTheirKeys) {
    constexpr int perProcess = 50;
    DefaultsWriter first({"synchronize", "first", std::to_string(perProcess)});
    DefaultsWriter second({"synchronize", "second", std::to_string(perProcess)});
    ASSERT_TRUE(first.started() && second.started());
    first.release();
    second.release();
    for (auto* writer : {&first, &second}) {
        EXPECT_EQ(writer->readLine(), "synchronized 1");
        EXPECT_EQ(writer->wait(), SIGKILL);
    }
    auto values = reloaded()->dictionaryRepresentation();
    for (const std::string prefix : {"first", "second"})
        for (int i = 0; i < perProcess; ++i) {
            const std::string key = prefix + "-" + std::to_string(i);
            EXPECT_TRUE(values[key] == PlistValue(i)) << key << " lost";
        }
}

// A process killed once the hold-back has passed after its launch-time synchronize keeps every key.
TEST_F(NSUserDefaultsTest, AProcessKilledAfterTheHoldBackOfAHeldBackSynchronizeKeepsItsKeys) {
    constexpr int count = 40;
    DefaultsWriter writer({"held-back", "launch", std::to_string(count)});
    ASSERT_TRUE(writer.started());
    writer.release();
    EXPECT_EQ(writer.readLine(), "synchronized 1");
    EXPECT_EQ(writer.readLine(), "saved");
    EXPECT_EQ(writer.wait(), SIGKILL);
    auto values = reloaded()->dictionaryRepresentation();
    for (int i = 0; i < count; ++i) EXPECT_TRUE(values["launch-" + std::to_string(i)] == PlistValue(i)) << i << " lost";
}

TEST_F(NSUserDefaultsTest, AKillLosesAtMostTheLastHeldBackChangesNeverEarlierOnesNorTheFile) {
    // Beyond the hold-back, the time a save may take on a loaded machine.
    constexpr double kept = NSUserDefaults::writeDelay + 1.0;
    for (long long killAfter : {150, 700, 1500}) {
        SCOPED_TRACE("killed after change " + std::to_string(killAfter));
        std::filesystem::remove_all(home.path() + "/Library/Preferences");
        DefaultsWriter writer({"stream"});
        ASSERT_TRUE(writer.started());
        writer.release();
        std::vector<long long> setAt;  // monotonic nanoseconds of each change
        while (setAt.size() <= size_t(killAfter)) {
            auto line = writer.readLine();
            ASSERT_TRUE(line);
            long long index = -1, time = 0;
            ASSERT_EQ(std::sscanf(line->c_str(), "%lld %lld", &index, &time), 2);
            ASSERT_EQ(index, (long long)setAt.size());
            setAt.push_back(time);
        }
        const long long killedAt = monotonicNanoseconds();
        writer.kill();
        EXPECT_EQ(writer.wait(), SIGKILL);

        // The file reads, and holds the changes from the first on, without a gap.
        auto file = NSJSONSerialization::JSONObjectWithData(NimbravaTest::readFile(preferencesPath()));
        ASSERT_TRUE(file.isDictionary());
        const auto& values = file.dictionaryValue();
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(file["k" + std::to_string(i)] == PlistValue((long long)i)) << "change " << i << " lost";
        for (size_t i = 0; i < setAt.size(); ++i)
            if (double(killedAt - setAt[i]) / 1e9 > kept) {
                EXPECT_LT(i, values.size()) << "change " << i << " lost";
            }
    }
}

TEST_F(NSUserDefaultsTest, AFailedHeldBackSaveKeepsTheOldFileAndTheValues) {
    auto loop = NSRunLoop::mainRunLoop();
    auto defaults = NSUserDefaults::standardUserDefaults();
    const std::string before = savedThenCut(*defaults);
    defaults->setObject("second", "value");
    loop->advance(NSUserDefaults::writeDelay);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(NimbravaTest::readFile(preferencesPath()), before);
    EXPECT_EQ(defaults->stringForKey("value"), "second");
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_FALSE(defaults->synchronize());  // the failure is known; the save is tried again
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(logged.size(), 1u);  // and not reported again

    NimbravaSetAtomicWriteInterruption(nullptr);
    defaults->setObject("third", "other");
    loop->advance(NSUserDefaults::writeDelay);
    NSDispatchWaitForBackgroundWork();
    EXPECT_TRUE(defaults->synchronize());
    auto file = NSJSONSerialization::JSONObjectWithData(NimbravaTest::readFile(preferencesPath()));
    EXPECT_EQ(file, PlistValue::dictionary({{"value", "second"}, {"other", "third"}}));
}

TEST_F(NSUserDefaultsTest, WhatIsHeldBackIsSavedWhenTheDefaultsGoAway) {
    auto loop = NSRunLoop::mainRunLoop();
    const auto pendingBefore = loop->pendingCount();
    NSNew<NSUserDefaults>()->setObject("destroyed", "own");
    EXPECT_EQ(loop->pendingCount(), pendingBefore);  // its scheduled save went with it, done
    EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("own"), "destroyed");

    NSUserDefaults::standardUserDefaults()->setObject("saved", "shared");
    EXPECT_TRUE(NSUserDefaults::saveStandardUserDefaults());
    EXPECT_EQ(loop->pendingCount(), pendingBefore);
    EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("shared"), "saved");

    NSUserDefaults::standardUserDefaults()->setObject("reset", "shared");
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(NSNew<NSUserDefaults>()->stringForKey("shared"), "reset");
}

TEST_F(NSUserDefaultsTest, ANormalExitSavesWhatIsHeldBack) {
    auto codes = NimbravaTest::runInChildProcesses(1, [](int) -> int {
        NSUserDefaults::standardUserDefaults()->setObject("at exit", "key");
        std::exit(0);
    });
    ASSERT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(reloaded()->stringForKey("key"), "at exit");
}

}  // namespace
