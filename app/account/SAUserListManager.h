#pragma once
// The accounts the login page offers: the texts signed in with, newest first, in user defaults
// ("usrIdList"), five at most.

#include <string>
#include <vector>

class SAUserListManager {
public:
    SAUserListManager() = delete;

    // Does nothing for an empty text. Else, when five are stored the oldest is dropped first, then an
    // entry equal to the account is removed, then the account is put first.
    static void addAccount(const std::string& account);
    // The remembered accounts, newest first; texts only.
    static std::vector<std::string> accounts();
};
