#pragma once
// The one rule for names made from outside values (user ids, serials, channels, time texts, file and
// folder names) before they are joined to a path: a name that is empty, ".", or holds "..", "/",
// "\\" or NUL could leave the folder it is joined to, and is refused. It is Foundation's rule
// (NimbravaIsSafePathComponent), which the player SDK's file names follow too.

#include <string_view>

bool SAIsSafePathComponent(std::string_view component);

// A relative path of such names joined by "/": no NUL, no "\\" and no ".." component, so it stays
// inside the folder it is joined to (an absolute path is the caller's to refuse).
bool SAIsSafeRelativePath(std::string_view path);
