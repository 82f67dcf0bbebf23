// The alarm video page reads the user's recordings from the same user folder as every other reader of the
// album, and reads nothing for a user id that is no plain folder name. Against the local cloud service.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "PLXMacros/LVSystemCommon.h"
#include "account/SAUserInfoModel.h"
#include "app/messages/video/AlarmVideoPageTest.h"

namespace NimbravaTest {
namespace {

namespace fs = std::filesystem;

// Opens the alarm video page once for each pairing of profile id and stored id, and compares the
// clips it collected with those placed on disk beforehand. All four clips exist during every case,
// so an empty expectation means that the id was refused, not that its folder was bare. The
// profile's id wins, the stored one serves when the profile's is empty, and a bad profile id does
// not fall back to the stored one.
TEST_F(AlarmVideoPageTest, TheAlarmVideoPageCollectsOnlyTheUsersOwnClips) {
    const fs::path documents = lvPathDocument();
    const fs::path own = documents / "reader-u1" / "SASS_Video" / "20240517" / "own.mp4";
    const fs::path stored = documents / "reader-s1" / "SASS_Video" / "20240517" / "stored.mp4";
    const fs::path nested = documents / "reader-a" / "b" / "SASS_Video" / "20240517" / "nested.mp4";
    // Lies beside the documents folder, exactly where "../reader-x" leads from there, so a page
    // that followed that id would find a real clip.
    const fs::path outside = documents.parent_path() / "reader-x" / "SASS_Video" / "20240517" / "outside.mp4";
    for (const auto& path : {own, stored, nested, outside}) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    const struct {
        const char* profile;
        const char* stored;
        std::set<std::string> collected;
    } cases[] = {
        {"reader-u1", "reader-s1", {own.string()}},
        {"", "reader-s1", {stored.string()}},
        {"../reader-x", "reader-s1", {}},
        {"reader-a/b", "reader-s1", {}},
        {"", "../reader-x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " | " + c.stored);
        auto model = NSNew<SAUserInfoModel>();
        model->userId = c.profile;
        SAUserInfo::userInfo()->setUserInfoModel(model);
        NSUserDefaults::standardUserDefaults()->setObject(PlistValue(c.stored), "SA_USERID_KEY");
        openDevice(kGarden, "0", "Garden camera");
        settle();
        EXPECT_EQ(std::set<std::string>(page->downFiles.begin(), page->downFiles.end()), c.collected);
        navigation->popViewControllerAnimated(false);
        // Dropping the page makes the next case open a new one under its own pair of ids.
        page.reset();
        loop->advance(1);
    }
    for (const char* folder : {"reader-u1", "reader-s1", "reader-a"}) fs::remove_all(documents / folder);
    fs::remove_all(documents.parent_path() / "reader-x");
}

}  // namespace
}  // namespace NimbravaTest
