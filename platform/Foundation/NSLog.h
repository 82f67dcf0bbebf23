#pragma once
// The process log, as the platform's NSLog: one line on standard error,
// "2026-12-15 18:30:00.000 NimbravaPro[pid:tid] text", local time. Never pass secrets (tokens,
// passwords, stored user values) to it. Safe from any thread; each line is written whole.

#include <functional>
#include <string>

#include "Foundation/NSString.h"

void NSLogMessage(const std::string& text);

// The platform's NSLog: the format and its arguments as stringWithFormat reads them.
template <class... Args> void NSLog(std::string_view format, const Args&... args) {
    NSLogMessage(NSString::stringWithFormat(format, args...));
}

// Tests only: while set, each message's text (without the prefix) goes to the handler instead of
// standard error. An empty function restores standard error.
void NimbravaSetLogHandler(std::function<void(const std::string& text)> handler);
