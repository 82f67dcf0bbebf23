#pragma once
// What is left on the main run loop, for tests: with recording on, each agenda item (timer, delayed block,
// UIKit's timed step) keeps the call stack that scheduled it, and NSRunLoopDescribePending() names every item
// still waiting: its due time from now and the functions that scheduled it. Items scheduled while recording
// was off are listed without a stack.

#include <string>

void NSRunLoopRecordOrigins(bool on);
std::string NSRunLoopDescribePending();
