#pragma once
// What the album folder tests share: a fresh home per test, the user defaults and the signed-in profile
// put back around each test, and a way to sign in a profile by user id and account.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "account/SAUserInfoModel.h"
#include "network/SAUserInfo.h"
#include "support/TestSupport.h"

class AlbumHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSUserDefaults::resetStandardUserDefaults();
        SAUserInfo::resetDefaultValue();
    }
    void TearDown() override {
        SAUserInfo::resetDefaultValue();
        NSUserDefaults::resetStandardUserDefaults();
    }
    static void signedIn(const std::string& user, const std::string& account = "") {
        auto model = NSNew<SAUserInfoModel>();
        model->userId = user;
        model->account = account;
        SAUserInfo::userInfo()->setUserInfoModel(model);
    }
    std::filesystem::path documents() const { return std::filesystem::path(lvPathDocument()); }
    // A file holding its own name, so that a moved file shows where it came from; its folders are made.
    static void put(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << path.filename().string();
    }
    // Every folder ("name/") and file below the root, relative to it; files with "=" and their content if asked.
    static std::set<std::string> tree(const std::filesystem::path& root, bool withContent = false) {
        namespace fs = std::filesystem;
        std::set<std::string> found;
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = fs::relative(it->path(), root).string();
            if (it->is_directory()) {
                found.insert(name + "/");
            } else if (withContent) {
                std::ifstream in(it->path());
                found.insert(name + "=" + std::string(std::istreambuf_iterator<char>(in), {}));
            } else {
                found.insert(name);
            }
        }
        return found;
    }

    NimbravaTest::ScopedTemporaryHome home;
};
