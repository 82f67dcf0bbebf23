// The rules of the alarm sound files: the device's rate and its mark, the folders of a mark and of an account,
// the cloud channel's 8 kHz flag, which entries of a folder are sounds and in which order, and the upload's
// size limit and Base64 text.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "Foundation/NSData.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "account/SAUserInfoModel.h"
#include "alarm/sounds/SAAlarmSoundFiles.h"
#include "common/tools/CommonFunc.h"
#include "network/SAUserInfo.h"
#include "support/TestSupport.h"

namespace {

// Fixture for the tests of SAAlarmSoundFiles. Each test runs under its own temporary home, and the
// folder the helpers write to is inside that home but is not made here, so a test has to make it
// before calling write(). The profile and the stored user id are reached through shared objects,
// so TearDown clears both; otherwise one test's account would name the cloud folder in the next.
class AlarmSoundFilesTest : public ::testing::Test {
protected:
    // GoogleTest calls this before the fixture's members are destroyed, so the stored id is
    // removed while the temporary home is still in place. It also runs after a failed ASSERT has
    // left the test body early.
    void TearDown() override {
        SAUserInfo::userInfo()->setUserInfoModel(nullptr);
        NSUserDefaults::standardUserDefaults()->removeObjectForKey("SA_USERID_KEY");
    }
    std::string folder() const { return home.path() + "/sounds"; }
    // Opening for output truncates a file that already exists, and a count of 0 leaves an empty
    // file. The folder has to exist already, since the stream does not make one.
    void write(const std::string& name, size_t bytes, char fill = 'x') {
        std::ofstream out(folder() + "/" + name, std::ios::binary);
        out << std::string(bytes, fill);
    }
    // A new file whose creation date is later than the one before: files made within one tick of the file
    // system's clock share their date, so the file is made again until the clock has moved on.
    void writeAfter(const std::string& name, double& previous) {
        auto files = NSFileManager::defaultManager();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (;;) {
            write(name, 10);
            const double made =
                PlistValue(files->attributesOfItemAtPath(folder() + "/" + name))[NSFileCreationDate].dateValue().timeIntervalSince1970();
            // The comparison is strict because equal dates would leave the listing order open.
            // With previous at 0 the first file is taken at once. After three seconds the file is
            // taken whatever its date, so the loop ends even if the clock does not move on.
            if (made > previous || std::chrono::steady_clock::now() > deadline) {
                previous = made;
                return;
            }
            // Removing the file makes the next round create a new one, where writing again would
            // only truncate the old one.
            files->removeItemAtPath(folder() + "/" + name);
        }
    }

    NimbravaTest::ScopedTemporaryHome home;
};

TEST_F(AlarmSoundFilesTest, TheRateComesFromTheAbilityRecordOfTheDeviceOrOfTheRecordersFirstChannel) {
    struct Case {
        const char* what;
        NSDictionary info;
        bool nvr;
        long rate;
        int mark;
    };
    // Used both as a camera's own record and as one channel inside a recorder's "all" list, so the
    // same value is tried at both levels.
    const NSDictionary channel8k{{"AlarmSoundSampleRate", PlistValue(8000)}};
    // Only a rate of 8000 gives mark 8. A rate of 44100 is returned as it is but still gets mark
    // 16, and a missing, zero, negative or non-numeric rate reads as 0, which also gives 16. With
    // nvr set only the first entry of "all" counts; without it only the top level does.
    const Case cases[] = {
        {"camera at 8 kHz", channel8k, false, 8000, 8},
        {"camera at 16 kHz", {{"AlarmSoundSampleRate", PlistValue(16000)}}, false, 16000, 16},
        {"a text", {{"AlarmSoundSampleRate", PlistValue("8000")}}, false, 8000, 8},
        {"another rate", {{"AlarmSoundSampleRate", PlistValue(44100)}}, false, 44100, 16},
        {"none", {}, false, 0, 16},
        {"zero", {{"AlarmSoundSampleRate", PlistValue(0)}}, false, 0, 16},
        {"negative", {{"AlarmSoundSampleRate", PlistValue(-8000)}}, false, 0, 16},
        {"a dictionary", {{"AlarmSoundSampleRate", PlistValue(channel8k)}}, false, 0, 16},
        {"recorder's first channel", {{"all", PlistValue(NSArray{PlistValue(channel8k), PlistValue(NSDictionary{})})}}, true, 8000, 8},
        {"recorder, empty all", {{"all", PlistValue(NSArray{})}}, true, 0, 16},
        {"recorder, top level ignored", channel8k, true, 0, 16},
        {"camera, all ignored", {{"all", PlistValue(NSArray{PlistValue(channel8k)})}}, false, 0, 16},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(SAAlarmSoundFiles::alarmSoundSampleRate(item.info, item.nvr), item.rate);
        // The mark is taken from the rate just read and not from the expected one, so the two
        // calls are checked as a chain, including the step from 0 to 16.
        EXPECT_EQ(SAAlarmSoundFiles::sampleRateMark(SAAlarmSoundFiles::alarmSoundSampleRate(item.info, item.nvr)), item.mark);
    }
}

TEST_F(AlarmSoundFilesTest, FoldersFollowTheMarkAndTheAccount) {
    const std::string documents = lvPathDocument();
    // rfind with position 0 can only match at the start, so this is a prefix test. It shows that
    // the folders lie under the temporary home and not in the real Documents.
    EXPECT_EQ(documents.rfind(home.path(), 0), 0u) << documents;
    EXPECT_EQ(SAAlarmSoundFiles::secondGenerationFolder(8), documents + "/NimbravaAlarmRecord8K");
    EXPECT_EQ(SAAlarmSoundFiles::secondGenerationFolder(16), documents + "/NimbravaAlarmRecord16K");

    // The session's profile first, else the stored id; no id names no folder.
    EXPECT_EQ(SAAlarmSoundFiles::accountUserId(), "");
    EXPECT_EQ(SAAlarmSoundFiles::cloudFolder(true), "");
    // With only the stored id present, that id names the folder. It stays stored below, so the
    // later checks show the profile winning over it.
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("stored-7"), "SA_USERID_KEY");
    EXPECT_EQ(SAAlarmSoundFiles::cloudFolder(true), documents + "/stored-7_NimbravaAlarmRecord");
    auto profile = NSNew<SAUserInfoModel>();
    profile->userId = "acct-2";
    SAUserInfo::userInfo()->setUserInfoModel(profile);
    EXPECT_EQ(SAAlarmSoundFiles::accountUserId(), "acct-2");
    EXPECT_EQ(SAAlarmSoundFiles::cloudFolder(true), documents + "/acct-2_NimbravaAlarmRecord");
    // The flag chooses the suffix: true gives none and false gives "16k". This k is small, unlike
    // the capital K of the second generation folders, which matters where file names are
    // case-sensitive.
    EXPECT_EQ(SAAlarmSoundFiles::cloudFolder(false), documents + "/acct-2_NimbravaAlarmRecord16k");
    // An id that would lead out of Documents names none.
    for (const char* bad : {"..", ".", "a/b", "../x"}) EXPECT_EQ(SAAlarmSoundFiles::cloudFolder(bad, false), "") << bad;
}

TEST_F(AlarmSoundFilesTest, TheCloudChannelIsAt8kOnlyWhenItsStoredRecordSaysSo) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The key joins the device id and the channel, so is8kAudio("CAM1", "0") looks up exactly this
    // record.
    const std::string key = "CAM1_sound_0";
    struct Case {
        const char* what;
        PlistValue stored;
        bool is8k;
    };
    const Case cases[] = {{"none", PlistValue(), false},
                          {"8000", PlistValue(NSDictionary{{"sampleRate", PlistValue(8000)}}), true},
                          {"text 8000", PlistValue(NSDictionary{{"sampleRate", PlistValue("8000")}}), true},
                          {"16000", PlistValue(NSDictionary{{"sampleRate", PlistValue(16000)}}), false},
                          {"no rate", PlistValue(NSDictionary{{"other", PlistValue(1)}}), false},
                          {"not a record", PlistValue("8000"), false}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        // A null value stands for no record, so the key is removed and what the previous case
        // stored cannot answer for this one.
        if (item.stored.isNull()) defaults->removeObjectForKey(key);
        else defaults->setObject(item.stored, key);
        EXPECT_EQ(SAAlarmSoundFiles::is8kAudio("CAM1", "0"), item.is8k);
        // Channel 1 has no record of its own and stays false even while channel 0 is at 8 kHz.
        EXPECT_FALSE(SAAlarmSoundFiles::is8kAudio("CAM1", "1"));
    }
    defaults->removeObjectForKey(key);
}

TEST_F(AlarmSoundFilesTest, AMissingFolderIsMadeAndListsNothing) {
    // The result tells whether the folder was there before the call. The first call makes both
    // levels and still returns false; the same call below then returns true. An empty path also
    // gives false, so false alone does not mean that a folder was made.
    EXPECT_FALSE(SAAlarmSoundFiles::ensureFolder(folder() + "/a/b"));
    bool isFolder = false;
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(folder() + "/a/b", &isFolder) && isFolder);
    EXPECT_TRUE(SAAlarmSoundFiles::ensureFolder(folder() + "/a/b"));
    EXPECT_TRUE(SAAlarmSoundFiles::listSounds(folder() + "/a/b").empty());
    EXPECT_TRUE(SAAlarmSoundFiles::listSounds(folder() + "/missing").empty());
    EXPECT_FALSE(SAAlarmSoundFiles::ensureFolder(""));
}

TEST_F(AlarmSoundFilesTest, OnlyRegularAacFilesWithANameAreListedOldestFirst) {
    // The first call returns false when it has just made the folder, and the second then returns
    // true, so the assertion holds whether or not the folder existed.
    ASSERT_TRUE(SAAlarmSoundFiles::ensureFolder(folder()) || SAAlarmSoundFiles::ensureFolder(folder()));
    double made = 0;
    // Made in this order; the names' order is the other way round, so the dates decide.
    writeAfter("zulu.aac", made);
    writeAfter("mike.aac", made);
    writeAfter("alpha.aac", made);
    // These names miss the rule one by one: no stem, another extension, capitals, a further
    // extension, and no dot at all.
    write(".aac", 10);
    write("notes.txt", 10);
    write("tone.AAC", 10);
    write("tone.aac.bak", 10);
    write("aac", 10);
    // A folder and a link with fitting names must be left out too. The link points to a sound that
    // is listed itself, so following it would show up as a fourth entry.
    ASSERT_EQ(mkdir((folder() + "/folder.aac").c_str(), 0700), 0);
    ASSERT_EQ(symlink((folder() + "/zulu.aac").c_str(), (folder() + "/link.aac").c_str()), 0);
    EXPECT_EQ(SAAlarmSoundFiles::listSounds(folder()), (std::vector<std::string>{"zulu.aac", "mike.aac", "alpha.aac"}));
}

TEST_F(AlarmSoundFilesTest, StemsAreTheEntryWithoutItsExtension) {
    struct Case {
        const char* entry;
        const char* stem;
    };
    // Only the last ".aac" is cut, so "b.aac.aac" keeps "b.aac", and another extension gives an
    // empty stem, not "x". An entry counts as a sound exactly when its stem is not empty.
    for (const Case& item : {Case{"tone.aac", "tone"}, Case{"a.aac", "a"}, Case{"警戒音-1-16K.aac", "警戒音-1-16K"},
                             Case{".aac", ""}, Case{"aac", ""}, Case{"x.wav", ""}, Case{"", ""}, Case{"b.aac.aac", "b.aac"}}) {
        EXPECT_EQ(SAAlarmSoundFiles::stem(item.entry), item.stem) << item.entry;
        EXPECT_EQ(SAAlarmSoundFiles::isSoundEntry(item.entry), std::string(item.stem) != "") << item.entry;
    }
}

TEST_F(AlarmSoundFilesTest, UploadsAreReadWholeUpTo256KiBAndRefusedAbove) {
    ASSERT_TRUE(SAAlarmSoundFiles::ensureFolder(folder()) || SAAlarmSoundFiles::ensureFolder(folder()));
    const size_t limit = SAAlarmSoundFiles::kMaxSoundFileBytes;
    // The limit is inclusive: a file of 262144 bytes is read and one of 262145 is refused.
    EXPECT_EQ(limit, 262144u);
    write("full.aac", limit, 'a');
    write("over.aac", limit + 1, 'a');
    write("small.aac", 5, 'b');
    write("empty.aac", 0);
    const auto full = SAAlarmSoundFiles::readSoundForUpload(folder() + "/full.aac");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->length(), limit);
    EXPECT_FALSE(SAAlarmSoundFiles::readSoundForUpload(folder() + "/over.aac"));
    EXPECT_FALSE(SAAlarmSoundFiles::base64ForUpload(folder() + "/over.aac"));
    // Five bytes are one group of three and one of two, so the text has eight characters, the last
    // a padding sign.
    EXPECT_EQ(SAAlarmSoundFiles::base64ForUpload(folder() + "/small.aac"), std::optional<std::string>("YmJiYmI="));
    // An empty file gives an empty text, which differs from the empty optional of a refused or
    // unreadable file.
    EXPECT_EQ(SAAlarmSoundFiles::base64ForUpload(folder() + "/empty.aac"), std::optional<std::string>(""));
    const auto text = SAAlarmSoundFiles::base64ForUpload(folder() + "/full.aac");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, CommonFunc::base64EncodedStringFrom(*full));
    // The full file encodes to 349528 characters, long enough for an encoder that wraps lines to
    // show it.
    EXPECT_EQ(text->find('\n'), std::string::npos);
    // Nothing to read: a folder, a missing file, no path.
    EXPECT_FALSE(SAAlarmSoundFiles::readSoundForUpload(folder()));
    EXPECT_FALSE(SAAlarmSoundFiles::readSoundForUpload(folder() + "/missing.aac"));
    EXPECT_FALSE(SAAlarmSoundFiles::readSoundForUpload(""));
}

}  // namespace
