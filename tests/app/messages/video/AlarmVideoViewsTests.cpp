// The alarm video page's parts on their own: the row (clip length, placeholder, border, dot, check box and
// edit layout), the date header's count title and codes, the type selector's codes and highlight, the control
// bar's states and the panel's actions, and the album's clip list.
#include <gtest/gtest.h>

#include <fstream>

#include "Foundation/NSDispatch.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "media/SAPhotoOperationHelper.h"
#include "media/SAVideoSlider.h"
#include "messages/model/SAMessageTools.h"
#include "messages/video/SAMessagePanelView.h"
#include "messages/video/SAMessageVideoControlView.h"
#include "messages/video/SAMessageVideoDateHeaderView.h"
#include "messages/video/SAMessageVideoTypeCell.h"
#include "messages/video/SAMessageWarnVideoCell.h"
#include "messages/video/SAMessageWarnVideoTypeView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace NimbravaTest {
namespace {

std::string L(const char* key) { return NSLocalizedString(key, ""); }

// Builds single views by hand, without page or service. Cells are laid out at a width of 375, the
// number the margin checks below subtract from.
class AlarmVideoViewsTest : public KeyWindowTest<RunLoopTest> {
protected:
    SAMessageWarnVideoCell::Ptr cellFor(const SAMessageModel::Ptr& message, bool edit = false) {
        auto cell = NSNew<SAMessageWarnVideoCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, SAMessageWarnVideoCell::kIdentifier);
        cell->setFrame(CGRectMake(0, 0, 375, lvAdaptedWidth(90)));
        // Edit mode is set before the model and the layout, so the frames a test reads already
        // belong to the asked mode.
        cell->setIsEdit(edit);
        cell->setMsgModel(message);
        cell->layoutIfNeeded();
        return cell;
    }
    static SAMessageModel::Ptr message(const std::string& category, const std::string& start, const std::string& stop,
                                       const std::string& read = "UNREAD") {
        auto made = NSNew<SAMessageModel>();
        made->ID = 7;
        made->alarmCategory = category;
        made->alarmTime = start;
        made->stopTime = stop;
        made->readStatus = read;
        // Differs from any category name, which lets the row test tell that the label shows the
        // category and not the device.
        made->deviceName = "Yard";
        return made;
    }
    // Held for the whole test, so the Documents folder the album test fills belongs to a temporary
    // home.
    ScopedTemporaryHome home;
};

// Keeps each report as row and state, in the order of arrival, so a test can check both the
// content and the number of calls.
class Ticks : public SAMessageWarnVideoDelegate {
public:
    void selectItemIndex(const NSIndexPath& indexPath, bool state) override { seen.push_back({indexPath.row, state}); }
    std::vector<std::pair<NSInteger, bool>> seen;
};

TEST_F(AlarmVideoViewsTest, TheRowsClipLengthPictureAndDot) {
    // The shown length is stop minus start plus 5 s: 30 s gives 00:35, and 1:01:58 is 3718 s, so
    // 3723 s or 01:02:03, with hours only when needed. A missing start or a stop before the start
    // gives 00:00 and not a negative time, while the device alarm without a stop hides the label.
    // The dot needs exactly UNREAD; an empty read status shows none.
    const struct {
        std::string category, start, stop, read;
        std::string length;  // empty: hidden
        bool dot;
    } cases[] = {
        {"MOTION_DETECTION", "2026-12-01 10:00:00", "2026-12-01 10:00:30", "UNREAD", "00:35", true},
        {"PD_ALARM", "2026-12-01 10:00:00", "2026-12-01 11:01:58", "READ", "01:02:03", false},
        {"COVER_ALARM", "", "", "", "00:00", false},
        {"UNKNOWN_ALARM", "(null)", "", "UNREAD", "00:00", true},
        {"INTELLIGENCE", "2026-12-01 10:00:00", "2026-12-01 09:00:00", "", "00:00", false},
        {"DEVICE_ALARM", "2026-12-01 10:00:00", "", "UNREAD", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category + " " + c.start);
        auto cell = cellFor(message(c.category, c.start, c.stop, c.read));
        EXPECT_EQ(cell->timeLab()->isHidden(), c.length.empty());
        if (!c.length.empty()) {
            EXPECT_EQ(cell->timeLab()->text(), c.length);
        }
        EXPECT_EQ(cell->redDot()->isHidden(), !c.dot);
        EXPECT_EQ(cell->deviceLab()->text(), SAMessageTools::getNameWithAlarmCategory(c.category)) << "the category, not the device";
        // A full time such as 2026-12-01 10:00:00 has 19 characters, and from position 11 on it
        // reads 10:00:00. The empty and (null) starts are skipped, having no time of day to
        // compare.
        if (c.start.size() == 19) {
            EXPECT_EQ(cell->dateLab()->text(), c.start.substr(11));
        }
        EXPECT_EQ(cell->iconImageView()->superview(), cell) << "on the cell itself";
    }
    auto deviceAlarm = cellFor(message("DEVICE_ALARM", "2026-12-01 10:00:00", ""));
    // Compared as pointers, which holds only while imageNamed returns the same object for the same
    // name.
    EXPECT_EQ(deviceAlarm->warnImageView()->image(), UIImage::imageNamed("message_placholder_img"));
}

TEST_F(AlarmVideoViewsTest, TheRowsBorderIsTheOpenAlarmNotTheCheck) {
    auto made = message("MOTION_DETECTION", "2026-12-01 10:00:00", "2026-12-01 10:00:30");
    auto cell = cellFor(made);
    // Reads the layer again at each call, so one lambda serves the checks before and after every
    // change.
    const auto border = [&] { return UIColor::colorWithCGColor(cell->warnImageView()->layer()->borderColor()); };
    EXPECT_TRUE(border()->isEqual(UIColor::whiteColor()));
    cell->setIsSelect(true);
    EXPECT_TRUE(border()->isEqual(LVColor::lv_colorWithHexString("#46B2FF")));
    // The open alarm's mark and the check box are separate states: marking the row must not tick
    // it for deletion or any other edit.
    EXPECT_FALSE(cell->selectBtn()->isSelected());
    cell->setIsSelect(false);
    // Unmarking gives the light grey, not the white of a row that was never marked, so the two are
    // told apart here.
    EXPECT_TRUE(border()->isEqual(LVColor::lv_colorWithHexString("#F1F2F5")));
}

TEST_F(AlarmVideoViewsTest, EditModeMovesThePictureAndTheCheckTellsItsDelegate) {
    auto made = message("MOTION_DETECTION", "2026-12-01 10:00:00", "2026-12-01 10:00:30");
    auto plain = cellFor(made), editing = cellFor(made, true);
    // The right margin grows from 15 to 45 adapted points, which makes room for the 16 wide check
    // box; outside edit mode that box has no width at all.
    EXPECT_DOUBLE_EQ(375 - CGRectGetMaxX(plain->imagecView()->frame()), lvAdaptedWidth(15));
    EXPECT_DOUBLE_EQ(375 - CGRectGetMaxX(editing->imagecView()->frame()), lvAdaptedWidth(45));
    EXPECT_DOUBLE_EQ(editing->selectBtn()->frame().size.width, lvAdaptedWidth(16));
    EXPECT_DOUBLE_EQ(plain->selectBtn()->frame().size.width, 0);
    // Without a delegate only the box and the model flip; with one it hears the row and the state.
    editing->selButtonAction();
    EXPECT_TRUE(made->isSelect);
    auto ticks = std::make_shared<Ticks>();
    editing->setDeleagete(ticks);
    // The reported row is taken from this index path, so it has to be set before the press.
    editing->setIndexPath(NSIndexPath::indexPathForRow(4, 0));
    editing->selButtonAction();
    EXPECT_FALSE(made->isSelect);
    // Only the second press is heard, as the first came before the delegate was set. It turned the
    // tick off again, hence row 4 with false.
    ASSERT_EQ(ticks->seen.size(), 1u);
    EXPECT_EQ(ticks->seen[0], (std::pair<NSInteger, bool>{4, false}));
}

TEST_F(AlarmVideoViewsTest, TheDateHeadersCountTitleAndCodes) {
    auto header = NSNew<SAMessageVideoDateHeaderView>();
    header->setFrame(CGRectMake(0, 0, 375, lvAdaptedWidth(44)));
    const auto title = [&] { return header->countBtn()->titleForState(UIControlStateNormal); };
    // The day goes in before the count, because setting the count is what writes the title.
    header->setCurrentDate(NSDate::date());
    header->setVideoRecordCount(1);
    EXPECT_EQ(title(), NSString::stringWithFormat(L("msg_record_count"), L("tvm_today"), 1L));
    header->setVideoRecordCount(0);
    EXPECT_EQ(title(), NSString::stringWithFormat(L("msg_record_none"), L("tvm_today")));
    // A count below zero reads as no recordings, just like zero.
    header->setVideoRecordCount(-3);
    EXPECT_EQ(title(), NSString::stringWithFormat(L("msg_record_none"), L("tvm_today")));
    // Three whole days back, 259200 s, so the day cannot be taken for today at whatever hour the
    // test runs.
    const NSDate earlier = NSDate::date().dateByAddingTimeInterval(-3 * 86400);
    header->setCurrentDate(earlier);
    EXPECT_EQ(title(), NSString::stringWithFormat(L("msg_record_none"), L("tvm_today"))) << "the day alone re-titles nothing";
    header->setVideoRecordCount(12);
    EXPECT_EQ(title(), NSString::stringWithFormat(L("msg_record_count"), LVDate::lv_getDateStringWithDate(earlier, "yyyy-MM-dd"), 12L));
    // Pressing before a block is set must do nothing rather than call an empty function.
    header->countAction();  // no block: nothing
    std::vector<NSInteger> codes;
    header->setMessageVideoDateViewBlock([&](NSInteger code) { codes.push_back(code); });
    for (const auto& button : {header->countBtn(), header->cloudBtn(), header->localBtn()})
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The codes follow the buttons pressed: count 0, cloud 1, local 2.
    EXPECT_EQ(codes, (std::vector<NSInteger>{0, 1, 2}));
    header->layoutIfNeeded();
    // The local button ends 8 adapted points from the right edge and the cloud button touches its
    // left side, so neither overlaps the other.
    EXPECT_DOUBLE_EQ(375 - CGRectGetMaxX(header->localBtn()->frame()), lvAdaptedWidth(8));
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(header->cloudBtn()->frame()), CGRectGetMinX(header->localBtn()->frame()));
}

TEST_F(AlarmVideoViewsTest, TheTypeSelectorsCodesAndHighlight) {
    auto sheet = NSNew<SAMessageWarnVideoTypeView>();
    std::vector<NSInteger> codes;
    sheet->setMessageWarnVideoTypeBlock([&](NSInteger code) { codes.push_back(code); });
    // Codes and tiles are shifted by one from the second tile on: code 2 lights row 1 and code 6
    // row 5. Codes 0 and 1 both light row 0, so a page holding 1 still shows a choice.
    const struct {
        NSInteger selected, highlighted;
    } highlights[] = {{0, 0}, {1, 0}, {2, 1}, {6, 5}};
    for (const auto& h : highlights) {
        sheet->setSelectIndex(h.selected);
        sheet->show();
        window->layoutIfNeeded();
        // The grid needs its own layout pass after the window's, as cellForItemAtIndexPath gives
        // null for a tile that has not been laid out.
        sheet->collectionView()->layoutIfNeeded();
        for (NSInteger row = 0; row < 6; ++row) {
            auto tile = std::dynamic_pointer_cast<SAMessageVideoTypeCell>(
                sheet->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(row, 0)));
            ASSERT_TRUE(tile);
            const bool lit = tile->nameLab()->textColor()->isEqual(LVColor::lv_colorWithHexString("#46B2FF"));
            // Checked for all six rows, so a second lit tile fails just as a missing one does.
            EXPECT_EQ(lit, row == h.highlighted) << h.selected << " row " << row;
        }
        if (h.selected == 2) {
            EXPECT_TRUE(window->renderToPNG(artifactPath("alarm-video-types.png"), 2));
        }
        sheet->dismiss();
    }
    // Shown anew for each row, since every pick closes the sheet. The handler is called directly,
    // without a touch.
    for (NSInteger row = 0; row < 6; ++row) {
        sheet->show();
        sheet->didSelectItemAtIndexPath(*sheet->collectionView(), NSIndexPath::indexPathForItem(row, 0));
        EXPECT_FALSE(sheet->superview()) << "a pick closes the sheet";
    }
    // The reverse of the highlight: row 0 reports 0 and any later row its number plus one, so row
    // 3 reports 4.
    EXPECT_EQ(codes, (std::vector<NSInteger>{0, 2, 3, 4, 5, 6})) << "1 is never reported";
    // The catcher above the grid closes it without a report.
    sheet->show();
    window->layoutIfNeeded();
    // The grid's frame is relative to its container, so both tops are added. The catcher ends
    // exactly there and cannot swallow a tap meant for a tile.
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(sheet->tapCatcher()->frame()),
                     CGRectGetMinY(sheet->containerView()->frame()) + CGRectGetMinY(sheet->collectionView()->frame()));
    // Half a second on the loop lets the sheet come to rest before the tap, and the same again
    // lets it leave before it is checked.
    loop->advance(0.5);
    input->tap(sheet->tapCatcher());
    loop->advance(0.5);
    EXPECT_FALSE(sheet->superview());
    EXPECT_EQ(codes.size(), 6u);
}

// Stands in for both delegates at once but keeps two lists, so a bar action cannot pass for a
// panel action with the same number.
class BarActions : public SAVideoPreviewControlDeleagte, public SAVideoPreviewPanelDeleagte {
public:
    void saClickVideoControlWithAction(NSInteger action, bool select) override { bar.push_back({action, select}); }
    void saClickVideoPanlWithAction(NSInteger action, bool select) override { panel.push_back({action, select}); }
    std::vector<std::pair<NSInteger, bool>> bar, panel;
};

TEST_F(AlarmVideoViewsTest, TheControlBarsStates) {
    auto bar = NSNew<SAMessageVideoControlView>();
    auto actions = std::make_shared<BarActions>();
    bar->setDelegate(actions);
    auto snapshot = bar->getControlBtnWithTag(0), record = bar->getControlBtnWithTag(1), download = bar->getControlBtnWithTag(2);
    // The lookup takes 0, 1 and 2, which are not the buttons' own tags: the one found under 0
    // carries 10086.
    EXPECT_EQ(snapshot->tag(), 10086);
    EXPECT_EQ(bar->currentState(), 1);
    EXPECT_FALSE(snapshot->isEnabled());
    EXPECT_FALSE(download->isEnabled());
    bar->isDownloade = true;
    EXPECT_FALSE(download->isEnabled()) << "shown at the next state";
    // The download flag is a plain field that is read when the state is set. Setting the state it
    // already has must therefore still refresh the buttons and not return early.
    bar->setCurrentState(1);
    EXPECT_TRUE(download->isEnabled()) << "state 1: only a downloaded clip";
    EXPECT_FALSE(record->isEnabled());
    int opened = 0;
    bar->seeDownloadVideoBlock = [&] { ++opened; };
    bar->buttonClicked(download);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(actions->bar.empty()) << "a downloaded clip opens and reports nothing";
    // Cleared so that the bar is back to a clip not yet downloaded; state 0 then makes the record
    // and snapshot presses below count.
    bar->isDownloade = false;
    bar->setCurrentState(0);
    bar->buttonClicked(record);
    EXPECT_EQ(bar->currentState(), 4);
    bar->buttonClicked(snapshot);
    EXPECT_EQ(bar->currentState(), 3);
    EXPECT_TRUE(record->isSelected()) << "the snapshot leaves the record selection";
    // Both presses report, each with its button number and true, although the snapshot moved the
    // state from 4 to 3 in between.
    EXPECT_EQ(actions->bar, (std::vector<std::pair<NSInteger, bool>>{{1, true}, {0, true}}));
    bar->isRecording = true;
    // Changing state normally drops the selections, as the snapshot shows; isRecording exempts the
    // record button, so a running recording stays visible.
    bar->setCurrentState(2);
    EXPECT_FALSE(snapshot->isSelected());
    EXPECT_TRUE(record->isSelected()) << "kept while recording";
    // Set before the state for the same reason as above. It wins even in state 0.
    bar->disDownloade = true;
    bar->setCurrentState(0);
    EXPECT_FALSE(download->isEnabled()) << "no source";
}

TEST_F(AlarmVideoViewsTest, ThePanelsActionsAndLandscape) {
    auto panel = NSNew<SAMessagePanelView>();
    auto actions = std::make_shared<BarActions>();
    panel->setDelegate(actions);
    panel->setFrame(CGRectMake(0, 0, 375, lvAdaptedWidth(75)));
    panel->layoutIfNeeded();
    EXPECT_EQ(panel->curtimeLab()->text(), "00:00");
    // A new panel has no clip length to seek in, so the slider ignores touches at first.
    EXPECT_FALSE(panel->slider()->isUserInteractionEnabled());
    panel->controlView()->playBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    panel->controlView()->pre15Btn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    panel->controlView()->next15Btn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    panel->soundBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Selected beforehand, as otherwise the check that the press clears it would pass without
    // anything having happened.
    panel->fullBtn()->setSelected(true);
    panel->fullBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(actions->panel.size(), 5u);
    std::vector<NSInteger> codes;
    for (const auto& [code, selected] : actions->panel) codes.push_back(code);
    // Only the codes and their order are compared: play 0, back 7, forward 8, sound 1, full screen
    // 4. The selected values are left out.
    EXPECT_EQ(codes, (std::vector<NSInteger>{0, 7, 8, 1, 4}));
    EXPECT_FALSE(panel->fullBtn()->isSelected()) << "unselected after it reported";
    panel->remakeVideoPreviewHandleViewConstraintsWithLan(true);
    EXPECT_TRUE(panel->soundBtn()->isHidden());
    EXPECT_TRUE(panel->fullBtn()->isHidden());
    // No layout is asked for here, so the remake itself must have brought the frames up to date by
    // the time it returns.
    EXPECT_DOUBLE_EQ(panel->blurView()->frame().size.height, lvAdaptedWidth(128));
    panel->remakeVideoPreviewHandleViewConstraintsWithLan(false);
    EXPECT_FALSE(panel->soundBtn()->isHidden());
    // Back in portrait the height is again the 75 the panel was framed with, so turning twice
    // leaves nothing of the landscape layout behind.
    EXPECT_DOUBLE_EQ(panel->blurView()->frame().size.height, lvAdaptedWidth(75));
    // The slider's own track: 4 high.
    EXPECT_DOUBLE_EQ(panel->slider()->trackRectForBounds(CGRectMake(0, 0, 200, 20)).size.height, 4);
}

TEST_F(AlarmVideoViewsTest, TheAlbumsClipsAreListedDepthFirst) {
    const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true).front();
    auto files = NSFileManager::defaultManager();
    // Only a.mp4 and c.mp4 may be found. The extension is matched by case, which leaves out b.MP4;
    // d.jpg is no clip, and e.mp4 lies in the capture folder beside the one asked for.
    for (const char* path : {"u1/SASS_Video/20261201/a.mp4", "u1/SASS_Video/20261201/b.MP4", "u1/SASS_Video/20261202/c.mp4",
                             "u1/SASS_Video/20261202/d.jpg", "u1/SASS_Capture/20261202/e.mp4"}) {
        const std::string full = documents + "/" + path;
        // The folder comes first, since an output stream creates a file but no directories. The
        // path is cut at its last slash.
        files->createDirectoryAtPath(full.substr(0, full.rfind('/')), true, {}, nullptr);
        std::ofstream(full) << "x";
    }
    // Starts with an entry to show that results are appended and the caller's list is not emptied.
    std::vector<std::string> found{"kept"};
    SAPhotoOperationHelper::getAccountCaptureFilesWithPath("u1/SASS_Video", found);
    // The path goes in relative to Documents, but full paths come out, with the earlier day's
    // folder finished before the next.
    EXPECT_EQ(found, (std::vector<std::string>{"kept", documents + "/u1/SASS_Video/20261201/a.mp4",
                                               documents + "/u1/SASS_Video/20261202/c.mp4"}));
    // None of these may list anything: an empty path, an absolute one, one climbing from u1 to the
    // parent of Documents, and a folder that does not exist.
    for (const char* refused : {"", "/etc", "u1/../..", "missing"}) {
        std::vector<std::string> none;
        SAPhotoOperationHelper::getAccountCaptureFilesWithPath(refused, none);
        EXPECT_TRUE(none.empty()) << refused;
    }
}

}  // namespace
}  // namespace NimbravaTest
