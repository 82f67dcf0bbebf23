/*
 * Provides helpers for dispatch times and queues, mutex set-up, timing, random numbers, emptiness
 * tests, JSON loading and access to property-list values. The dictionary decoders go through
 * valueInDictionary(), then choose by the type of the value found. The encoders share small store
 * functions that make the checks: the C-linkage versions first turn a PlistValue pointer into a
 * writable container, while the C++ overloads pass their container directly. The loaders form a
 * chain from resource path to bytes to parsed value, and an absent result ends it early.
 */
#include "PLXMacros/LVFunctionCommon.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "Foundation/NSBundle.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSError.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"

namespace {

// The mutex initialiser's checks stay on in every build: going on with a mutex that was never set up
// would fail later and far from the cause.
[[noreturn]] void mutexAssertionFailed(const char* condition) {
    std::fprintf(stderr, "Assertion failed: (%s), function pthread_mutex_init_recursive, file LVFunctionCommon.cpp.\n",
                 condition);
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}
// The condition is evaluated in every build, unlike that of assert(), and must be, because one use
// below makes the pthread_mutex_init() call inside it. The do-while form makes the macro a single
// statement, and #condition puts the tested expression into the message.
#define LV_MUTEX_ASSERT(condition) \
    do {                           \
        if (!(condition)) mutexAssertionFailed(#condition); \
    } while (0)

// Seconds as whole nanoseconds, truncated, clamped to the signed range (not a number: 0).
int64_t truncatedNanoseconds(NSTimeInterval seconds) {
    double nanoseconds = seconds * double(NSEC_PER_SEC);
    // Not-a-number must be caught first, since it would pass both range tests and reach the cast.
    // The limits of 9.2e18 lie just inside the int64_t range of about 9.223e18, because casting a
    // value outside it is undefined.
    if (std::isnan(nanoseconds)) return 0;
    if (nanoseconds >= 9.2e18) return INT64_MAX;
    if (nanoseconds <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(nanoseconds);
}

struct WallTime {
    long long seconds;
    long long microseconds;
};

// Splits one clock reading into whole seconds and the rest in microseconds. Rounding can make the
// rest 1000000 without a carry; the difference in LVBenchmark() still comes out right.
WallTime wallTimeNow() {
    double now = NSClock::now();
    double seconds = std::floor(now);
    return {static_cast<long long>(seconds), std::llround((now - seconds) * 1e6)};
}

bool isTextValue(const PlistValue& value) { return value.isString(); }

// A null result means only that dic is no dictionary; the callers test the type of the value
// themselves. The pointer comes from a reference given by dic, so it must not be kept beyond it.
const PlistValue* valueInDictionary(const PlistValue& dic, const std::string& key) {
    if (!dic.isDictionary()) return nullptr;
    return &dic[key];
}

NSDictionary* writableDictionary(PlistValue* dic) {
    // The type is tested before the mutable dictionary is requested, and the null result makes the
    // store functions do nothing.
    if (!dic || !dic->isDictionary()) return nullptr;
    return &dic->mutableDictionary();
}

void storeUnEmptyText(NSDictionary* target, const PlistValue& text, const std::string& key) {
    // A refused write leaves the target as it was, including an earlier value under the same key.
    // Only null and the empty string count as empty here, so a number passes and is stored.
    if (!target || lvStringIsEmpty(text) || key.empty()) return;
    (*target)[key] = text;
}

void storeUnEmptyObject(NSDictionary* target, const PlistValue& object, const std::string& key) {
    // Stricter than the text version: empty arrays, dictionaries and data are dropped as well.
    if (!target || lvObjectIsEmpty(object) || key.empty()) return;
    (*target)[key] = object;
}

void storeTextOrDefault(NSDictionary* target, const PlistValue& text, const std::string& key,
                        const PlistValue& defaultStr) {
    if (!target || key.empty()) return;
    const PlistValue& value = lvStringIsEmpty(text) ? defaultStr : text;
    // Only the default can be null at this point, since a null text counts as empty. An empty
    // string given as the default is stored.
    if (value.isNull()) return;
    (*target)[key] = value;
}

void appendUnEmptyObject(NSArray* target, const PlistValue& object) {
    if (!target || lvObjectIsEmpty(object)) return;
    target->push_back(object);
}

}  // namespace

extern "C" {

// ---- Dispatch and threads ----

dispatch_time_t dispatch_time_delay(NSTimeInterval seconds) {
    return dispatch_time(DISPATCH_TIME_NOW, truncatedNanoseconds(seconds));
}

dispatch_time_t dispatch_walltime_delay(NSTimeInterval seconds) {
    // A null base means the current wall-clock time, so this deadline follows changes of the
    // system clock, which one from dispatch_time() does not.
    return dispatch_walltime(nullptr, truncatedNanoseconds(seconds));
}

dispatch_time_t dispatch_walltime_date(NSDate date) {
    NSTimeInterval interval = date.timeIntervalSince1970();
    // An infinite or undefined interval cannot be converted to time_t: positive infinity waits
    // forever, while negative infinity and not-a-number are due at once.
    if (!std::isfinite(interval)) return interval > 0 ? DISPATCH_TIME_FOREVER : DISPATCH_TIME_NOW;
    // Whole seconds rounded down, so that the nanoseconds stay in 0 ... 10^9 - 1 before 1970 too.
    double seconds = std::floor(interval);
    struct timespec when {};
    when.tv_sec = static_cast<time_t>(seconds);
    // For -1.25 the floor is -2 and the remainder 0.75, which gives 750000000 nanoseconds;
    // truncating to -1 would leave a negative remainder.
    when.tv_nsec = static_cast<long>((interval - seconds) * double(NSEC_PER_SEC));
    return dispatch_walltime(&when, 0);
}

// Tests the thread, not the queue: a block of another queue that happens to run on the main thread
// also gets true.
BOOL dispatch_is_main_queue(void) { return NSThread::isMainThread(); }

void dispatch_async_on_main_queue(dispatch_block_t block) {
    if (!block) return;
    // On the main thread the block has finished when this returns; from another thread it may run
    // later, so a caller must not count on its effects yet.
    if (NSThread::isMainThread())
        block();
    else
        dispatch_async(dispatch_get_main_queue(), std::move(block));
}

void dispatch_sync_on_main_queue(dispatch_block_t block) {
    if (!block) return;
    // dispatch_sync() to the main queue from the main thread would wait for itself forever, hence
    // the direct call. Another thread blocks until the block is done, so it must not hold a lock
    // that the main thread needs.
    if (NSThread::isMainThread())
        block();
    else
        dispatch_sync(dispatch_get_main_queue(), block);
}

void pthread_mutex_init_recursive(pthread_mutex_t* mutex, BOOL recursive) {
    LV_MUTEX_ASSERT(mutex != NULL);
    if (!recursive) {
        LV_MUTEX_ASSERT(pthread_mutex_init(mutex, NULL) == 0);
        return;
    }
    pthread_mutexattr_t attr;
    int res = pthread_mutexattr_init(&attr);
    LV_MUTEX_ASSERT(res == 0);
    // A recursive mutex can be locked again by the thread that holds it, and is free only after as
    // many unlocks.
    res = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    LV_MUTEX_ASSERT(res == 0);
    res = pthread_mutex_init(mutex, &attr);
    LV_MUTEX_ASSERT(res == 0);
    // The attributes matter only while the mutex is initialised, so they can be destroyed without
    // affecting it.
    res = pthread_mutexattr_destroy(&attr);
    LV_MUTEX_ASSERT(res == 0);
}

// ---- Small conversions and tools ----

NSRange LVNSRangeFromCFRange(CFRange range) {
    // A location of -1 becomes the largest NSUInteger, and LVCFRangeFromNSRange() turns it back
    // into -1.
    return NSMakeRange(static_cast<NSUInteger>(range.location), static_cast<NSUInteger>(range.length));
}

CFRange LVCFRangeFromNSRange(NSRange range) {
    return CFRangeMake(static_cast<CFIndex>(range.location), static_cast<CFIndex>(range.length));
}

CFTypeRef LVCFAutorelease(CFTypeRef object) { return object; }

void LVBenchmark(const std::function<void()>& block, const std::function<void(double milliseconds)>& complete) {
    WallTime start = wallTimeNow();
    if (block) block();
    WallTime end = wallTimeNow();
    // The microsecond difference may be negative and then corrects the seconds: from 10 s 900000
    // to 12 s 100000 is 2000 - 800 = 1200 milliseconds.
    double milliseconds = double(end.seconds - start.seconds) * 1000 + double(end.microseconds - start.microseconds) * 0.001;
    // Runs on the caller's thread before the function returns, even when there was no block to
    // measure.
    if (complete) complete(milliseconds);
}

std::optional<NSDate> _LVCompileTime(const char* date, const char* time) {
    if (!date || !time) return std::nullopt;
    // The compiler pads a day below 10 with a space ("Dec  5 2026"), which the two-digit day of the
    // pattern would refuse: the day gets its leading zero instead.
    std::vector<std::string> fields;
    for (const char* part : {date, time}) {
        // The double space before a one-digit day yields an empty field; dropping it keeps the day
        // at index 1.
        for (const std::string& field : NSString::componentsSeparatedByString(part, " "))
            if (!field.empty()) fields.push_back(field);
    }
    if (fields.size() > 1 && fields[1].size() == 1) fields[1].insert(0, "0");
    std::string joined = NSString::componentsJoinedByString(fields, " ");
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("MMM dd yyyy HH:mm:ss");
    // The compiler writes English month names, so the locale is fixed instead of following the
    // user's.
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("en_US"));
    return formatter->dateFromString(joined);
}

// A bound of 0 selects the full 32-bit range, since arc4random_uniform(0) gives just 0. Any other
// n gives 0 to n - 1 without modulo bias.
uint32_t lvRandomNumber(uint32_t n) { return n == 0 ? arc4random() : arc4random_uniform(n); }

// ---- Emptiness tests ----

BOOL lvStringIsEmpty(const PlistValue& object) {
    return object.isNull() || (isTextValue(object) && object.stringValue().empty());
}

BOOL lvStringIsBlank(const PlistValue& object) {
    if (object.isNull()) return true;
    if (!isTextValue(object)) return false;
    static const NSCharacterSet blank = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    // Trimming both ends leaves nothing exactly when the text is all whitespace and newlines, so a
    // single space is blank here but not empty to lvStringIsEmpty().
    return NSString::stringByTrimmingCharactersInSet(object.stringValue(), blank).empty();
}

// A value of another type is not empty, so a false result does not prove that the value is an
// array.
BOOL lvArrayIsEmpty(const PlistValue& object) { return object.isNull() || (object.isArray() && object.count() == 0); }

BOOL lvDictIsEmpty(const PlistValue& object) { return object.isNull(); }

BOOL lvObjectIsEmpty(const PlistValue& object) {
    switch (object.type()) {
        case PlistValue::Type::Null: return true;
        case PlistValue::Type::String: return object.stringValue().empty();
        case PlistValue::Type::Data: return object.dataValue().length() == 0;
        case PlistValue::Type::Array:
        case PlistValue::Type::Dictionary: return object.count() == 0;
        // Numbers end here, so a 0 is not empty and is kept by the encoders.
        default: return false;
    }
}

// ---- Files and JSON ----

std::optional<NSData> lvGetDataWithContentsOfFile(const std::string& name, const std::string& type) {
    std::string path = NSBundle::mainBundle()->pathForResource(name, type);
    if (path.empty()) return std::nullopt;
    return NSFileManager::defaultManager()->contentsAtPath(path);
}

PlistValue lvGetDictionaryWithData(const NSData& data) {
    NSError error;
    // Allowing fragments lets a bare string or number parse at the top level, so the result need
    // not be a dictionary and callers must test its type.
    PlistValue value = NSJSONSerialization::JSONObjectWithData(data, NSJSONReadingFragmentsAllowed, &error);
    if (error.code != 0) return nullptr;
    return value;
}

PlistValue lvGetDictionaryWithContentsOfFile(const std::string& name, const std::string& type) {
    auto data = lvGetDataWithContentsOfFile(name, type);
    if (!data) return nullptr;
    return lvGetDictionaryWithData(*data);
}

PlistValue lvGetDictionaryWithJsonString(const std::optional<std::string>& jsonString) {
    if (!jsonString) return nullptr;
    NSError error;
    // Fragments are not allowed here, so a bare string or number is an error, unlike in
    // lvGetDictionaryWithData().
    PlistValue value = NSJSONSerialization::JSONObjectWithData(std::string_view(*jsonString),
                                                               NSJSONReadingMutableContainers, &error);
    if (error.code != 0) {
        // The parse result only: the text may carry tokens and must not reach the log.
        NSLog("json 解析失败：%@", nullptr);
        return nullptr;
    }
    return value;
}

// ---- Reading from dictionaries and arrays ----

std::optional<std::string> lvDecodeObjectFromDic(const PlistValue& dic, const std::string& key) {
    const PlistValue* value = valueInDictionary(dic, key);
    if (!value || lvObjectIsEmpty(*value)) return std::nullopt;
    if (value->isString() || value->isNumber()) return value->stringValue();
    // A non-empty value of another type, such as an array, gives an empty string rather than no
    // value, so lvDecodeDefaultStrFromDic() does not replace it with the default.
    return std::string();
}

std::optional<std::string> lvDecodeDefaultStrFromDic(const PlistValue& dic, const std::string& key,
                                                     const std::optional<std::string>& defaultStr) {
    // The default stands in only for a null or empty value inside a real dictionary; without a
    // dictionary there is no result at all.
    if (!dic.isDictionary()) return std::nullopt;
    auto text = lvDecodeObjectFromDic(dic, key);
    return text ? text : defaultStr;
}

std::optional<std::string> lvDecodeStringFromDic(const PlistValue& dic, const std::string& key) {
    const PlistValue* value = valueInDictionary(dic, key);
    if (!value) return std::nullopt;
    if (value->isString()) {
        std::string text = value->stringValue();
        // Formatting a nil object with NSString yields the text "(null)", which is treated as
        // empty. An empty string is returned as such, where lvDecodeObjectFromDic() gives no
        // value.
        return text == "(null)" ? std::string() : text;
    }
    if (value->isNumber()) return value->stringValue();
    return std::nullopt;
}

PlistValue lvDecodeNumberFromDic(const PlistValue& dic, const std::string& key) {
    const PlistValue* value = valueInDictionary(dic, key);
    if (!value) return nullptr;
    if (value->isNumber()) return *value;
    // Text is parsed as NSString does it: "12.5" gives 12.5, and text that does not begin with a
    // number gives 0, not null.
    if (value->isString()) return PlistValue(NSString::doubleValue(value->stringValue()));
    return nullptr;
}

PlistValue lvDecodeDicFromDic(const PlistValue& dic, const std::string& key) {
    const PlistValue* value = valueInDictionary(dic, key);
    // An empty dictionary is still returned as a dictionary; null stands for a value of another
    // type or a dic that is no dictionary.
    return value && value->isDictionary() ? *value : PlistValue();
}

PlistValue lvDecodeArrayFromDic(const PlistValue& dic, const std::string& key) {
    const PlistValue* value = valueInDictionary(dic, key);
    return value && value->isArray() ? *value : PlistValue();
}

std::optional<std::vector<std::shared_ptr<NSObject>>> lvDecodeArrayFromDicUsingParseBlock(
    const PlistValue& dic, const std::string& key,
    const std::function<std::shared_ptr<NSObject>(const PlistValue& element)>& block) {
    const PlistValue* value = valueInDictionary(dic, key);
    // No result means there was no array with elements; an empty vector means there was one, but
    // the block was missing or returned null for every element.
    if (!value || !value->isArray() || value->count() == 0) return std::nullopt;
    std::vector<std::shared_ptr<NSObject>> results;
    if (!block) return results;
    // Elements for which the block returns null are left out, so positions in the results may not
    // match those in the array.
    for (const PlistValue& element : value->arrayValue())
        if (auto result = block(element)) results.push_back(std::move(result));
    return results;
}

PlistValue lvDecodeSafeObjectAtIndex(const PlistValue& array, NSUInteger index) {
    // isArray() is tested separately because lvArrayIsEmpty() is false for other types, and the
    // index is checked before it is used.
    if (lvArrayIsEmpty(array) || !array.isArray() || index >= array.count()) return nullptr;
    return array[size_t(index)];
}

// ---- Writing into dictionaries and arrays ----

void lvEncodeUnEmptyStrObjctToDic(PlistValue* dic, const PlistValue& text, const std::string& key) {
    storeUnEmptyText(writableDictionary(dic), text, key);
}

void lvEncodeUnEmptyObjctToDic(PlistValue* dic, const PlistValue& object, const std::string& key) {
    storeUnEmptyObject(writableDictionary(dic), object, key);
}

void lvEncodeDefaultStrObjctToDic(PlistValue* dic, const PlistValue& text, const std::string& key,
                                  const PlistValue& defaultStr) {
    storeTextOrDefault(writableDictionary(dic), text, key, defaultStr);
}

void lvEncodeUnEmptyObjctToArray(PlistValue* array, const PlistValue& object) {
    if (!array || !array->isArray()) return;
    appendUnEmptyObject(&array->mutableArray(), object);
}

}  // extern "C"

// These overloads stand outside the extern "C" block because C linkage allows only one function of
// each name.
void lvEncodeUnEmptyStrObjctToDic(NSDictionary& dic, const PlistValue& text, const std::string& key) {
    storeUnEmptyText(&dic, text, key);
}

void lvEncodeUnEmptyObjctToDic(NSDictionary& dic, const PlistValue& object, const std::string& key) {
    storeUnEmptyObject(&dic, object, key);
}

void lvEncodeDefaultStrObjctToDic(NSDictionary& dic, const PlistValue& text, const std::string& key,
                                  const PlistValue& defaultStr) {
    storeTextOrDefault(&dic, text, key, defaultStr);
}

// A reference cannot be null, so only the emptiness of the object decides whether it is appended.
void lvEncodeUnEmptyObjctToArray(NSArray& array, const PlistValue& object) { appendUnEmptyObject(&array, object); }
