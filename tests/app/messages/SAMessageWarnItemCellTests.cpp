// The alarm list's row on its own: what each kind of message shows, the clip length, the name, the dot, the
// check box with and without a delegate, edit mode's layout, and the device-picture file's path.
#include <gtest/gtest.h>

#include "Foundation/NSFileManager.h"
#include "PLXMacros/LVCGCommon.h"
#include "messages/list/SAMessageWarnItemCell.h"
#include "messages/model/SAMessageTools.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace NimbravaTest {
namespace {

// Builds single alarm rows outside a table and reads their subviews once layout has been forced.
// message() makes the model and cellFor() hands it to a fresh cell, after which the tests compare
// label texts, hidden flags, images and frames. Giving the same cell its changed model again, or
// switching its edit mode, covers what a reused row must refresh. The fixture holds a temporary
// home, and since gtest makes a new fixture for each test, one test's picture folder does not
// reach the next.
class SAMessageWarnItemCellTest : public RunLoopTest {
protected:
    // Layout comes last, after frame, edit flag and model, so that the returned cell's frames can
    // be read at once.
    SAMessageWarnItemCell::Ptr cellFor(const SAMessageModel::Ptr& message, bool edit = false) {
        auto cell = NSNew<SAMessageWarnItemCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "SAMessageWarnItemCell");
        cell->setFrame(CGRectMake(0, 0, 375, lvAdaptedWidth(90)));
        cell->setIsEdit(edit);
        cell->setMsgModel(message);
        cell->layoutIfNeeded();
        return cell;
    }
    static SAMessageModel::Ptr message(const std::string& category, const std::string& start, const std::string& stop) {
        auto made = NSNew<SAMessageModel>();
        made->ID = 7;
        made->alarmCategory = category;
        // A device alarm gets a type unlike its category, so a test can tell which of the two
        // fields a label was filled from.
        made->alarmType = category == "DEVICE_ALARM" ? "DEVICE_OFFLINE" : category;
        made->alarmTime = start;
        made->stopTime = stop;
        made->deviceName = "Yard";
        made->accessProtocol = "PUBLICCLOUD";
        return made;
    }
    ScopedTemporaryHome home;
};

TEST_F(SAMessageWarnItemCellTest, ClipLengthsStartFiveSecondsEarly) {
    // The shown length is stop minus start plus five seconds: 25 + 5 gives 00:30, and 3600 + 5
    // gives 01:00:05, with an hour part once it is needed. A stop ten seconds before the start
    // gives -10 + 5 = -5, which is held at 00:00; an empty start gives 00:00 as well.
    const struct {
        std::string start, stop, shown;
    } cases[] = {{"2024-01-02 10:00:00", "2024-01-02 10:00:25", "00:30"},
                 {"2024-01-02 10:00:00", "2024-01-02 09:59:50", "00:00"},
                 {"2024-01-02 10:00:00", "2024-01-02 11:00:00", "01:00:05"},
                 {"", "2024-01-02 10:00:25", "00:00"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.start + " " + item.stop);
        auto cell = cellFor(message("MOTION_DETECTION", item.start, item.stop));
        EXPECT_EQ(cell->timeLab()->text(), item.shown);
        EXPECT_FALSE(cell->timeLab()->isHidden());
        EXPECT_FALSE(cell->warnImageView()->isHidden());
    }
    // The date label holds just the time of day, and a missing stop time does not disturb it.
    EXPECT_EQ(cellFor(message("PD_ALARM", "2024-01-02 10:00:00", ""))->dateLab()->text(), "10:00:00");
}

TEST_F(SAMessageWarnItemCellTest, ADeviceAlarmShowsItsTypeAndTimeAndNoPicture) {
    auto cell = cellFor(message("DEVICE_ALARM", "2024-01-02 03:04:05", ""));
    EXPECT_TRUE(cell->warnImageView()->isHidden());
    EXPECT_TRUE(cell->blurView()->isHidden());
    // The labels change roles for a device alarm: the date label takes the type's text and the
    // time label the time of day instead of a clip length.
    EXPECT_EQ(cell->dateLab()->text(), SAMessageTools::getAlarmTypeString("DEVICE_OFFLINE"));
    EXPECT_EQ(cell->timeLab()->text(), "03:04:05");
    EXPECT_EQ(cell->timeLab()->font()->pointSize(), 14);
    EXPECT_FALSE(cell->timeLab()->isHidden());
}

TEST_F(SAMessageWarnItemCellTest, NameDotIconAndFirstGenerationPictures) {
    auto item = message("MOTION_DETECTION", "2024-01-02 03:04:05", "");
    // The literal text "(null)" counts as no channel name, so the row falls back to the device
    // name; "Gate" further down replaces it.
    item->channelName = "(null)";
    item->readStatus = "UNREAD";
    item->accessProtocol = "REDERIRE1";
    item->deviceSn = "SN1";
    item->alarmUuid = "U1";
    auto cell = cellFor(item);
    EXPECT_EQ(cell->deviceLab()->text(), "Yard");
    EXPECT_FALSE(cell->redDot()->isHidden());
    EXPECT_TRUE(cell->timeLab()->isHidden()) << "no clip length for the first two generations";
    // This compares pointers, so it relies on imageNamed giving the same image object for the same
    // name.
    EXPECT_EQ(cell->warnImageView()->image(), UIImage::imageNamed("alarm_defaut_icon")) << "no file yet";
    item->channelName = "Gate";
    item->readStatus = "READ";
    // The model was changed in place; the cell shows the new name and read state once it is given
    // the model again.
    cell->setMsgModel(item);
    EXPECT_EQ(cell->deviceLab()->text(), "Gate");
    EXPECT_TRUE(cell->redDot()->isHidden());
    EXPECT_EQ(cell->iconImageView()->image(), UIImage::imageNamed("msg_warn_icon2"));
}

TEST_F(SAMessageWarnItemCellTest, TheDevicePictureFileIsNamedFromTheMessageInItsFolderOnly) {
    // The file name is serial, uuid and time run together, with the colons of the time turned into
    // hyphens: "S", "U" and 03:04:05 give SU2024-01-02 03-04-05.jpg.
    const std::string path = SAMessageWarnItemCell::getRandomPicLocalPath("2024-01-02 03:04:05", "U", "S");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.ends_with("/NimbravaAlarmImage/SU2024-01-02 03-04-05.jpg")) << path;
    bool folder = false;
    // Asking for the path also makes the folder, so a caller can write the picture straight away.
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(path.substr(0, path.rfind('/')), &folder) && folder);
    // Values from the service that would leave the folder name no file at all.
    for (const auto& [uuid, serial] : {std::pair<std::string, std::string>{"/../../x", "S"}, {"U", "../"}, {"a/b", "S"}})
        EXPECT_EQ(SAMessageWarnItemCell::getRandomPicLocalPath("2024-01-02 03:04:05", uuid, serial), "") << uuid << serial;
}

// Keeps the calls in order, so a test can check how many came as well as what they said.
struct Checks : MessageWarnItemCellDelegate {
    std::vector<std::pair<NSIndexPath, bool>> told;
    void selectItemIndex(const NSIndexPath& indexPath, bool state) override { told.push_back({indexPath, state}); }
};

TEST_F(SAMessageWarnItemCellTest, TheCheckBoxFlipsTheMessageAndTellsTheDelegate) {
    auto item = message("MOTION_DETECTION", "2024-01-02 03:04:05", "");
    auto cell = cellFor(item, true);
    EXPECT_EQ(cell->selectBtn()->frame().size.width, lvAdaptedWidth(16));
    // The content ends 45 adapted units from the right edge in edit mode and 15 outside it.
    EXPECT_NEAR(CGRectGetMaxX(cell->imagecView()->frame()), 375 - lvAdaptedWidth(45), 0.01);
    cell->selButtonAction();
    EXPECT_TRUE(item->isSelect) << "without a delegate too";
    auto checks = std::make_shared<Checks>();
    cell->setDeleagete(checks);
    cell->setIndexPath(NSIndexPath::indexPathForRow(3, 1));
    cell->selButtonAction();
    EXPECT_FALSE(item->isSelect);
    // One call, not two: the first press came before the delegate was set. The state passed on is
    // the one after the flip.
    ASSERT_EQ(checks->told.size(), 1u);
    EXPECT_EQ(checks->told[0].first.row, 3);
    EXPECT_FALSE(checks->told[0].second);
    cell->setIsEdit(false);
    // Changing the edit flag alone does not prove the frames; they are read after a new layout
    // pass.
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->selectBtn()->frame().size.width, 0);
    EXPECT_NEAR(CGRectGetMaxX(cell->imagecView()->frame()), 375 - lvAdaptedWidth(15), 0.01);
}

}  // namespace
}  // namespace NimbravaTest
