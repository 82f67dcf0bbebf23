#pragma once
// General helpers: dispatch shortcuts, a recursive mutex initialiser, range conversions, a benchmark,
// the build time, a random number, emptiness tests, and readers and writers for bundle files, JSON and
// dictionaries.
//
// C linkage under their plain names (a program may bind them by name). Objects of the design ("id")
// are property-list values here: nil and the null object are both the null value. Texts that may be
// nil are optional texts. The readers answer nil (null, nullopt) for missing or malformed input and
// never fail; the writers store nothing rather than a nil or empty value.

#include <pthread.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/CFBase.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSRange.h"
#include "Foundation/PlistValue.h"

#include "Foundation/Forward.h"

extern "C" {

// ---- Dispatch and threads ----

// A dispatch time that many seconds from now (nanoseconds truncated).
dispatch_time_t dispatch_time_delay(NSTimeInterval seconds);
// A wall-clock dispatch time that many seconds from now, and one at a date.
dispatch_time_t dispatch_walltime_delay(NSTimeInterval seconds);
dispatch_time_t dispatch_walltime_date(NSDate date);
// Whether the caller runs on the main thread (the test is the thread, not the queue).
BOOL dispatch_is_main_queue(void);
// On the main thread the block runs at once, before the call returns; elsewhere it is queued on the
// main queue.
void dispatch_async_on_main_queue(dispatch_block_t block);
// On the main thread the block runs at once (so a block of the main queue calling this does not
// deadlock); elsewhere it runs on the main queue while the caller waits.
void dispatch_sync_on_main_queue(dispatch_block_t block);
// Initialises the mutex, recursive when asked. A null mutex, or a failure of the system calls, is a
// programming error: the process stops with an assertion message naming the function, this source
// and the failed condition, in every build.
void pthread_mutex_init_recursive(pthread_mutex_t* mutex, BOOL recursive);

// ---- Small conversions and tools ----

NSRange LVNSRangeFromCFRange(CFRange range);
CFRange LVCFRangeFromNSRange(NSRange range);
// Objects are shared: the reference handed back is what keeps the object alive, nothing is pooled.
CFTypeRef LVCFAutorelease(CFTypeRef object);
// Runs the block, then the completion with the wall time it took in milliseconds (the process clock,
// so the manual clock of tests measures what the block advanced).
void LVBenchmark(const std::function<void()>& block, const std::function<void(double milliseconds)>& complete);
// The date the compiler's date and time texts name ("Dec 15 2026", "21:30:05"; the space-padded day
// "Dec  5 2026" included), read in en_US in the local zone; nil when they do not fit.
std::optional<NSDate> _LVCompileTime(const char* date, const char* time);
// A uniformly drawn value in 0 ... n - 1; for 0 the raw 32-bit value.
uint32_t lvRandomNumber(uint32_t n);

// ---- Emptiness tests ----

BOOL lvStringIsEmpty(const PlistValue& object);  // null, or a text of length 0
BOOL lvStringIsBlank(const PlistValue& object);  // null, or a text of white space and line breaks only
BOOL lvArrayIsEmpty(const PlistValue& object);   // null, or an array without elements
BOOL lvDictIsEmpty(const PlistValue& object);    // null only: every dictionary counts, also one without keys
BOOL lvObjectIsEmpty(const PlistValue& object);  // null, a text or data of length 0, a container of count 0

// ---- Files and JSON ----

// The bytes of a resource of the main bundle; nil when missing.
std::optional<NSData> lvGetDataWithContentsOfFile(const std::string& name, const std::string& type);
// The value of JSON bytes (fragments allowed); null on error.
PlistValue lvGetDictionaryWithData(const NSData& data);
// The value of a JSON resource of the main bundle (fragments allowed); null when missing or malformed.
PlistValue lvGetDictionaryWithContentsOfFile(const std::string& name, const std::string& type);
// The value of a UTF-8 JSON text; null for nil and, with a log line that shows no part of the text,
// for malformed text.
PlistValue lvGetDictionaryWithJsonString(const std::optional<std::string>& jsonString);

// ---- Reading from dictionaries and arrays ----
// A first argument that is not a dictionary reads as nil.

// The value's text: a text as it is, a number's decimal text, any other non-empty value the empty
// text; nil when the value is empty or missing.
std::optional<std::string> lvDecodeObjectFromDic(const PlistValue& dic, const std::string& key);
// The value's text as above when the value is there and not empty, else the default.
std::optional<std::string> lvDecodeDefaultStrFromDic(const PlistValue& dic, const std::string& key,
                                                     const std::optional<std::string>& defaultStr);
// A text ("(null)" reads as the empty text) or a number's decimal text; else nil.
std::optional<std::string> lvDecodeStringFromDic(const PlistValue& dic, const std::string& key);
// A number as it is, a text as the number of its double value; else null.
PlistValue lvDecodeNumberFromDic(const PlistValue& dic, const std::string& key);
// The value when it is a dictionary (an array), else null.
PlistValue lvDecodeDicFromDic(const PlistValue& dic, const std::string& key);
PlistValue lvDecodeArrayFromDic(const PlistValue& dic, const std::string& key);
// The block's results for the elements of the array under the key, in order, nil results left out;
// nil when there is no array or it has no elements.
std::optional<std::vector<std::shared_ptr<NSObject>>> lvDecodeArrayFromDicUsingParseBlock(
    const PlistValue& dic, const std::string& key,
    const std::function<std::shared_ptr<NSObject>(const PlistValue& element)>& block);
// The element at the index; null for an empty array or an index past the end.
PlistValue lvDecodeSafeObjectAtIndex(const PlistValue& array, NSUInteger index);

// ---- Writing into dictionaries and arrays ----
// The container is a dictionary (an array) value; nil (nullptr), the null value and values of another
// kind are left alone. Keys are texts; an empty key stores nothing.

// Stores the text unless it is empty (lvStringIsEmpty).
void lvEncodeUnEmptyStrObjctToDic(PlistValue* dic, const PlistValue& text, const std::string& key);
// Stores the object unless it is empty (lvObjectIsEmpty).
void lvEncodeUnEmptyObjctToDic(PlistValue* dic, const PlistValue& object, const std::string& key);
// Stores the text, an empty one replaced by the default; nothing when that leaves nil.
void lvEncodeDefaultStrObjctToDic(PlistValue* dic, const PlistValue& text, const std::string& key,
                                  const PlistValue& defaultStr);
// Appends the object unless it is empty; an array without elements takes its first one.
void lvEncodeUnEmptyObjctToArray(PlistValue* array, const PlistValue& object);

}  // extern "C"

// The writers for plain containers (never nil), beside the C functions of the same names.
void lvEncodeUnEmptyStrObjctToDic(NSDictionary& dic, const PlistValue& text, const std::string& key);
void lvEncodeUnEmptyObjctToDic(NSDictionary& dic, const PlistValue& object, const std::string& key);
void lvEncodeDefaultStrObjctToDic(NSDictionary& dic, const PlistValue& text, const std::string& key,
                                  const PlistValue& defaultStr);
void lvEncodeUnEmptyObjctToArray(NSArray& array, const PlistValue& object);
