#pragma once
// The accounts the login page offers: the texts signed in with, newest first, in user defaults
// ("usrIdList"), five at most, no two equal. Main thread only; every write is synchronised.

#include <optional>
#include <string>
#include <vector>

class SAUserListManager {
public:
    SAUserListManager() = delete;

    // "usrIdList" when it holds at least one text; else "usrId" alone when that is set; else nothing.
    static std::vector<std::string> userList();
    static std::vector<std::string> accounts() { return userList(); }
    // The first of userList.
    static std::optional<std::string> firstUser();
    // Does nothing for an empty text. Else, when five are stored the oldest is dropped first, then an
    // entry equal to the account is removed, then the account is put first.
    static void addAccount(const std::string& account);
    // Forgets the account; "usrId" goes too when it names this account.
    static void deleteAccount(const std::string& account);
    // Writes the list (nothing: an empty one) and synchronises.
    static void updateList(const std::optional<std::vector<std::string>>& list);
};
