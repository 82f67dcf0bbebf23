#pragma once
// NSBundle(LVBundle): facts of the main bundle's info dictionary; the empty text when absent.

#include <string>

namespace LVBundle {

std::string lv_getBundleDisplayName();         // "CFBundleDisplayName"
std::string lv_getBundleShortVersionString();  // "CFBundleShortVersionString"
std::string lv_getBundleVersion();             // "CFBundleVersion"
std::string lv_getBundleIdentifier();

}  // namespace LVBundle
