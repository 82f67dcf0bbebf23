// The setting rows' cells: the three code-built ones laid out on two phone widths with their fonts, colours,
// pictures and line; the switch that flips before it tells the page; the offline help cell's styled text and the
// row height measured from the text it shows; the upgrade cell's versions and which note it shows.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"
#include "ViewChecks.h"
#include "common/cells/SASetingBaseModel.h"
#include "settings/general/SADeviceSetModel.h"
#include "settings/general/SADeviceUpgradeDetailCell.h"
#include "settings/general/SAOfflineHelpCell.h"
#include "settings/general/SASetTitleContentCell.h"
#include "settings/general/SASetTitleContentClickCell.h"
#include "settings/general/SATitleDetailButtonCell.h"
#include "support/DateTestSupport.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "support/TextFit.h"

namespace {

using SettingsTest::expectFrame;
using SettingsTest::sameColour;

// The buffer fits exactly "#", six digits and the terminating zero, so each part must lie in 0 to
// 255; a larger one would need more digits and snprintf would cut the text. For example 57, 57, 67
// gives "#393943".
std::string hex(int red, int green, int blue) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", red, green, blue);
    return text;
}

// Checks the font size, regular weight, colour and alignment together. The last argument names the
// label in a failure message, since several labels of one cell pass through here.
void expectLabel(const std::shared_ptr<UILabel>& label, CGFloat size, const std::string& colour,
                 NSTextAlignment alignment, const std::string& what) {
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), size) << what;
    EXPECT_EQ(label->font()->weight(), UIFontWeightRegular) << what;
    EXPECT_TRUE(sameColour(label->textColor(), colour)) << what;
    EXPECT_EQ(label->textAlignment(), alignment) << what;
}

// Fills only the members these cells show. The switch state defaults to off, which the rows
// without a switch leave as it is.
SASetingBaseModel::Ptr settingRow(const std::string& title, const std::string& content, const std::string& detail = "",
                                  bool on = false) {
    auto model = NSNew<SASetingBaseModel>();
    model->title = title;
    model->content = content;
    model->detail = detail;
    model->btnStatus = on;
    return model;
}

// Puts cells straight into the test window without a table view, so a test sets the model and runs
// the layout itself. The base classes supply the window, the input that taps and the loop that
// moves time on.
class CellsWindowTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // The cell is initialised before it gets its frame and its place in the window, and spans the
    // window's full width. Nothing is laid out yet: a test calls layoutIfNeeded after setting the
    // model and before it reads frames. The cell stays in the window until the test removes it.
    template <class Cell> std::shared_ptr<Cell> cellAt(CGFloat y, CGFloat height) {
        auto cell = NSNew<Cell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "cell");
        cell->setFrame(CGRectMake(0, y, window->bounds().size.width, height));
        window->addSubview(cell);
        return cell;
    }
    // Layout and rendering come first so that the snapshot shows the cells' current content.
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }
};

// --- the code-built cells ---

class CodeBuiltCellsTest : public CellsWindowTest, public testing::WithParamInterface<CGFloat> {
protected:
    // The screen size is set before the base class sets up, so that the window is made at the
    // width under test. The height keeps the proportions of 375 x 667: a width of 414 gives about
    // 736.4.
    void SetUp() override {
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(GetParam(), GetParam() * 667 / 375));
        CellsWindowTest::SetUp();
    }
    void TearDown() override {
        CellsWindowTest::TearDown();
        // The main screen is shared by all tests, so the usual size is put back for those that
        // follow.
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
    // The shorter screen side x 30 / 750.
    CGFloat margin() const { return GetParam() * 30 / 750; }
};

TEST_P(CodeBuiltCellsTest, TheTitleContentRowFollowsTheLayoutTable) {
    const CGFloat W = GetParam(), H = 48, m = margin();
    auto cell = cellAt<SASetTitleContentCell>(20, H);
    cell->setModel(settingRow("Device name", "Garden"));
    window->layoutIfNeeded();
    EXPECT_EQ(cell->titleLabel()->text(), "Device name");
    EXPECT_EQ(cell->contentLabel()->text(), "Garden");
    // At a width of 375 the title runs from 15 to the middle at 187.5, and the content from there
    // to 363, which leaves 12 free on the right.
    expectFrame(cell->titleLabel(), CGRectMake(m, 0, W / 2 - m, H), "title");
    expectFrame(cell->contentLabel(), CGRectMake(W / 2, 0, W / 2 - 12, H), "content");
    // The line is 1 high, sits at the very bottom of the row and starts at the margin but runs to
    // the right edge.
    expectFrame(cell->lineView(), CGRectMake(m, H - 1, W - m, 1), "line");
    expectLabel(cell->titleLabel(), 15, hex(57, 57, 67), NSTextAlignmentLeft, "title");
    expectLabel(cell->contentLabel(), 14, hex(164, 164, 177), NSTextAlignmentRight, "content");
    EXPECT_TRUE(sameColour(cell->lineView()->backgroundColor(), "#F6F7FA"));
    EXPECT_FALSE(cell->lineView()->isHidden());
    cell->setIsHiddenLion(true);
    EXPECT_TRUE(cell->lineView()->isHidden());
    EXPECT_TRUE(cell->isHiddenLion());
}

TEST_P(CodeBuiltCellsTest, TheRowThatOpensSomethingEndsItsContentBeforeTheArrow) {
    const CGFloat W = GetParam(), H = 48, m = margin();
    auto cell = cellAt<SASetTitleContentClickCell>(20, H);
    cell->setModel(settingRow("Recording", "All day"));
    window->layoutIfNeeded();
    EXPECT_NEAR(cell->titleLabel()->frame().origin.x, m, 1e-6);
    EXPECT_GE(cell->titleLabel()->frame().size.width, W / 2 - m) << "at least the left half";
    // At a width of 375 the content ends at 339 and the arrow covers 351 to 363, so 12 lies
    // between them.
    EXPECT_NEAR(CGRectGetMaxX(cell->contentLabel()->frame()), W - 36, 1e-6) << "right-aligned up to the arrow";
    // The content is right-aligned, so its text fills only the end of its label. The text's left
    // edge is the label's right edge less the fitted width, and the title has to end before that
    // point even if the two frames overlap.
    EXPECT_LE(CGRectGetMaxX(cell->titleLabel()->frame()),
              CGRectGetMaxX(cell->contentLabel()->frame()) - cell->contentLabel()->sizeThatFits(CGSizeMake(W, H)).width)
        << "the title never runs under the content's text";
    expectFrame(cell->markImageV(), CGRectMake(W - 24, (H - 12) / 2, 12, 12), "arrow");
    // Compares the image objects themselves, which relies on imageNamed giving the same object for
    // the same name.
    EXPECT_EQ(cell->markImageV()->image(), UIImage::imageNamed("home_enter"));
    expectFrame(cell->lineView(), CGRectMake(m, H - 1, W - m, 1), "line");
    expectLabel(cell->titleLabel(), 16, hex(25, 31, 37), NSTextAlignmentLeft, "title");
    expectLabel(cell->contentLabel(), 14, hex(153, 153, 153), NSTextAlignmentRight, "content");
    EXPECT_TRUE(sameColour(cell->lineView()->backgroundColor(), "#F6F7FA"));
}

TEST_P(CodeBuiltCellsTest, TheSwitchRowFollowsTheLayoutTable) {
    const CGFloat W = GetParam(), H = 58, m = margin();
    auto cell = cellAt<SATitleDetailButtonCell>(20, H);
    cell->setModel(settingRow("Flip picture", "", "Upside-down mounting", true));
    window->layoutIfNeeded();
    EXPECT_EQ(cell->titleLabel()->text(), "Flip picture");
    EXPECT_EQ(cell->detailLabel()->text(), "Upside-down mounting");
    EXPECT_TRUE(cell->clickButton()->isSelected());
    // At a width of 375 both labels run from 15 to 313, where the switch area begins. In a row of
    // 58 the title's frame covers 10 to 39 and the detail's 29 to 58; the frames overlap, but a
    // label centres its text vertically, which puts the two lines around 24.5 and 43.5.
    expectFrame(cell->titleLabel(), CGRectMake(m, 10, W - m - 62, H / 2), "title");
    expectFrame(cell->detailLabel(), CGRectMake(m, H / 2, W - m - 62, H / 2), "detail");
    expectFrame(cell->clickButton(), CGRectMake(W - 62, 0, 62, H), "switch");
    expectFrame(cell->lineView(), CGRectMake(m, H - 1, W - m, 1), "line");
    expectLabel(cell->titleLabel(), 15, hex(57, 57, 67), NSTextAlignmentLeft, "title");
    expectLabel(cell->detailLabel(), 12, hex(164, 164, 177), NSTextAlignmentLeft, "detail");
    const auto off = UIImage::imageNamed("device_off"), on = UIImage::imageNamed("device_on");
    // Without this check two missing pictures would both be null and the comparisons below could
    // pass without showing anything.
    ASSERT_TRUE(off && on);
    const auto& button = *cell->clickButton();
    EXPECT_EQ(button.imageForState(UIControlStateNormal), off);
    // The pictures for the highlighted states match the plain ones, so the switch does not change
    // its look while a finger is down, only when its state flips.
    EXPECT_EQ(button.imageForState(UIControlStateHighlighted), off);
    EXPECT_EQ(button.imageForState(UIControlStateSelected), on);
    EXPECT_EQ(button.imageForState(UIControlStateSelected | UIControlStateHighlighted), on);
}

// The width is cast to int because to_string would otherwise give "375.000000", and a test name
// may not contain a dot.
INSTANTIATE_TEST_SUITE_P(Widths, CodeBuiltCellsTest, testing::Values(CGFloat(375), CGFloat(414)),
                         [](const testing::TestParamInfo<CGFloat>& info) { return std::to_string(int(info.param)); });

TEST_F(CellsWindowTest, BothTitleContentRowsShowAnEmptyValueForARowWithoutContent) {
    auto plain = cellAt<SASetTitleContentCell>(20, 48);
    auto click = cellAt<SASetTitleContentClickCell>(70, 48);
    // The same two cells take both models in turn, as reused table cells would, so the empty
    // content has to replace "UTC+8".
    for (const auto& model : {settingRow("Time zone", "UTC+8"), settingRow("Time zone", "")}) {
        plain->setModel(model);
        click->setModel(model);
        EXPECT_EQ(plain->contentLabel()->text(), model->content);
        EXPECT_EQ(click->contentLabel()->text(), model->content) << "the previous row's value never stays";
    }
    // A null model is accepted and clears the title.
    plain->setModel(nullptr);
    EXPECT_EQ(plain->titleLabel()->text(), "");
}

// A page that records what the switch told it and the switch's state at that moment.
class SwitchPage : public CellButtonClickDelegate {
public:
    // Reads the button at the moment of the call, which shows whether the flip came before or
    // after it. If the cell is already gone, the state is recorded as not selected.
    void cellButtonClickCallBackIndexPath(const NSIndexPath& indexPath, bool btnStatus) override {
        auto cell = watched.lock();
        told.push_back({indexPath, btnStatus, cell && cell->clickButton()->isSelected()});
    }
    struct Told {
        NSIndexPath indexPath;
        bool status, selectedThen;
    };
    std::vector<Told> told;
    // Held weakly so that the page does not keep the cell alive.
    std::weak_ptr<SATitleDetailButtonCell> watched;
};

TEST_F(CellsWindowTest, TheSwitchFlipsFirstThenTellsItsNewStateToTheDelegate) {
    auto cell = cellAt<SATitleDetailButtonCell>(20, 58);
    auto model = settingRow("Flip picture", "", "", false);
    // Row 2 of section 1: two different numbers, so a mix-up of row and section would show.
    cell->setIndexPath(NSIndexPath::indexPathForRow(2, 1));
    cell->setModel(model);
    auto page = std::make_shared<SwitchPage>();
    page->watched = cell;
    cell->setClickDelegate(page);
    window->layoutIfNeeded();

    for (bool expected : {true, false, true}) {
        input->tap(cell->clickButton());
        loop->advance(0.6);  // past the repeat-tap guard of plain buttons
        // Stops the test if the tap told nothing, since back() on an empty vector is undefined.
        ASSERT_FALSE(page->told.empty());
        const auto& last = page->told.back();
        EXPECT_EQ(last.indexPath, NSIndexPath::indexPathForRow(2, 1));
        EXPECT_EQ(last.status, expected);
        EXPECT_EQ(last.selectedThen, expected) << "the button had flipped before the page heard it";
    }
    // Three taps led to exactly three calls.
    EXPECT_EQ(page->told.size(), 3u);
    // The cell flips its button only; the model it was given keeps the value it started with.
    EXPECT_FALSE(model->btnStatus) << "the page decides what the row holds";

    // Once the page is gone the switch only flips.
    page.reset();
    // The third tap left the switch on, so this one has to turn it off with no page there to hear
    // it.
    input->tap(cell->clickButton());
    EXPECT_FALSE(cell->clickButton()->isSelected());
}

// --- the offline help cell ---

// The help text of the style the cell gives it, for a comparison.
CGFloat textHeight(const NSAttributedString& text, CGFloat width) {
    auto label = NSNew<UILabel>();
    // Zero lines means no limit. With the default of one line the label would measure a single
    // line instead of the wrapped text.
    label->setNumberOfLines(0);
    label->setAttributedText(text);
    return label->sizeThatFits(CGSizeMake(width, 0)).height;
}

TEST_F(CellsWindowTest, TheOfflineHelpCellStylesItsWholeHelpText) {
    // A width other than 375 makes the scale differ from 1, so the font size shows whether it was
    // scaled: 16 becomes 17.664.
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(414, 736));
    struct Restore {
        // Runs when the test ends in whatever way, including the early return of a failed ASSERT,
        // so the shared screen gets its usual size back.
        ~Restore() { UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667)); }
    } restore;
    auto cell = NSNew<SAOfflineHelpCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "SAOfflineHelpCell");
    EXPECT_EQ(cell->titleLabel()->text(), NSLocalizedString("connect_code_1006", ""));
    const NSAttributedString& help = cell->tipsLab()->attributedText();
    EXPECT_EQ(help.string(), NSLocalizedString("device_offLine_help1", ""));
    // Ranges count UTF-16 units, as NSString does, not the bytes of the std::string; the two
    // differ as soon as the text is not plain ASCII.
    const NSUInteger length = NSString::length(help.string());
    ASSERT_GT(length, 0u);

    NSRange font{}, colour{}, paragraph{};
    // Each lookup at position 0 also gives the range over which the value holds. The cast gives
    // null if the attribute is missing or of another type, which the ASSERT below catches.
    auto fontValue = std::dynamic_pointer_cast<UIFont>(help.attribute(NSFontAttributeName, 0, &font).object());
    auto colourValue =
        std::dynamic_pointer_cast<UIColor>(help.attribute(NSForegroundColorAttributeName, 0, &colour).object());
    auto style = std::dynamic_pointer_cast<NSParagraphStyle>(
        help.attribute(NSParagraphStyleAttributeName, 0, &paragraph).object());
    ASSERT_TRUE(fontValue && colourValue && style);
    for (const NSRange& range : {font, colour, paragraph}) {
        EXPECT_EQ(range.location, 0u);
        EXPECT_EQ(range.length, length) << "over the whole text";
    }
    EXPECT_NEAR(fontValue->pointSize(), 414.0 / 375 * 16, 1e-6) << "16 on the shorter side's scale";
    EXPECT_EQ(fontValue->weight(), UIFontWeightRegular);
    EXPECT_TRUE(sameColour(colourValue, "#4A4B5B"));
    EXPECT_DOUBLE_EQ(style->lineSpacing(), 10);
    EXPECT_EQ(style->lineBreakMode(), NSLineBreakByTruncatingTail);
    // The cell has no frame here, so its height comes from the screen's width: 414 - 30 = 384.
    EXPECT_DOUBLE_EQ(cell->getAttrbutedHeight(), textHeight(help, 414 - 30)) << "at the screen's width - 30";
}

TEST_F(CellsWindowTest, TheOfflineHelpCellShowsWhenTheDeviceWentOffline) {
    auto cell = cellAt<SAOfflineHelpCell>(20, 300);
    const struct {
        PlistValue time;
        std::string shown;
    } cases[] = {{PlistValue("2026-12-17 08:15:02"), "2026-12-17 08:15:02"},
                 {PlistValue(int64_t(1765958102)), "1765958102"},
                 {PlistValue(), ""}};
    // One cell takes all three rows in turn, so the last one also shows that a missing time clears
    // the one before. A number is shown as its digits, not turned into a date.
    for (const auto& c : cases) {
        auto model = NSNew<SADeviceSetModel>();
        NSDictionary facts{{"deviceSn", PlistValue("NBV100000001")}};
        // A null case leaves the key out altogether instead of storing a null under it.
        if (!c.time.isNull()) facts["offlineTime"] = c.time;
        model->setDict(facts);
        cell->setModel(model);
        EXPECT_EQ(cell->offLineTimeLab()->text(), c.shown);
    }
}

// A resources folder whose two help texts differ: the short one of the two is the one not shown.
class OfflineHelpTextsTest : public CellsWindowTest {
protected:
    void SetUp() override {
        CellsWindowTest::SetUp();
        folder = NimbravaTest::makeTemporaryDirectory();
        // The real folder's Info.json is copied while the environment still points there; the
        // switch to the new folder comes last.
        NimbravaTest::writeFile(folder + "/Info.json",
                                NimbravaTest::readFile(NimbravaResourcesDirectory() + "/Info.json"));
        // The doubled backslash writes a backslash and an n into the file, which the strings
        // format reads as a line break. The first help text has five steps and the second a single
        // short line, so a height measured from the wrong one would be clearly too small.
        const std::string table =
            "\"connect_code_1006\" = \"The device is offline\";\n"
            "\"device_offLine_help1\" = \"1. Check that the device is powered on and its light is on.\\n"
            "2. Check that the router the device uses is working and connected to the internet.\\n"
            "3. If the router or its Wi-Fi password changed, bring the device onto the network again.\\n"
            "4. Move the device closer to the router if the signal is weak.\\n"
            "5. Restart the router and wait a few minutes for the device to come back.\";\n"
            "\"device_offLine_help2\" = \"Check the power.\";\n";
        // Both languages get the same table, so the result does not depend on which of them is in
        // use.
        for (const char* language : {"en", "zh-Hans"})
            NimbravaTest::writeFile(folder + "/" + language + ".lproj/Localizable.strings", table);
        // Set only once the folder is complete, and before any test body makes a cell, because the
        // cell takes its texts when it is initialised.
        resources.emplace("NIMBRAVA_RESOURCES", folder);
    }
    void TearDown() override {
        // Ends the changed environment before the base class tears down, the reverse of the order
        // in SetUp.
        resources.reset();
        CellsWindowTest::TearDown();
    }
    std::string folder;
    // Optional, so that the change can begin and end at chosen points of SetUp and TearDown and
    // not with the object's own lifetime.
    std::optional<DateTest::ScopedEnvironment> resources;
};

TEST_F(OfflineHelpTextsTest, TheHelpRowIsMeasuredFromTheTextItShows) {
    auto cell = NSNew<SAOfflineHelpCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "SAOfflineHelpCell");
    // Confirms that the long text from the temporary folder is in place; with any other text the
    // measurements below would prove little.
    ASSERT_NE(cell->tipsLab()->text().find("5. Restart"), std::string::npos) << "the folder's texts are the ones read";
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width - 30;
    const CGFloat shown = textHeight(cell->tipsLab()->attributedText(), width);
    EXPECT_DOUBLE_EQ(cell->getAttrbutedHeight(), shown);

    // At the height the offline help page gives the row, the whole text fits its label.
    cell->setFrame(CGRectMake(0, 20, window->bounds().size.width, cell->getAttrbutedHeight() + 70));
    window->addSubview(cell);
    window->layoutIfNeeded();
    EXPECT_GE(cell->tipsLab()->frame().size.height, shown) << "no line of the help is cut off";
}

// --- the upgrade cell ---

TEST_F(CellsWindowTest, TheUpgradeCellShowsBothVersionsAndOneNote) {
    // The full-width colon, which the cell puts between caption and version without a space,
    // whatever the language.
    const std::string colon = "\uFF1A";
    // An empty optional leaves the key out, which has to read as not due. The texts "1" and "0"
    // have to count like true and false.
    const struct Case {
        const char* name;
        std::optional<PlistValue> due;
        bool tipsShown;
    } cases[] = {{"due", PlistValue(true), true},
                 {"not due", PlistValue(false), false},
                 {"missing", std::nullopt, false},
                 {"due as text", PlistValue("1"), true},
                 {"not due as text", PlistValue("0"), false}};
    const CGFloat width = window->bounds().size.width;
    // At a width of 375 the height is 345 * 152 / 345 + 156 = 308; only the first part grows with
    // the width.
    auto cell = cellAt<SADeviceUpgradeDetailCell>(20, (width - 30) * 152 / 345 + 156);
    EXPECT_EQ(cell->versionTipsLab()->text(), NSLocalizedString("device_get_new_version", ""));
    EXPECT_EQ(cell->alnVersionLab()->text(), NSLocalizedString("device_already_new_version", ""));
    // The same cell goes through all cases, from due to not due and back, so each new model has to
    // set both notes again and not just hide one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSDictionary facts{{"currentVersion", PlistValue("V1.2.0")}, {"latestVersion", PlistValue("V1.3.1")}};
        if (c.due) facts["isNeedUpgrade"] = *c.due;
        auto model = NSNew<SADeviceSetModel>();
        model->setDict(facts);
        cell->setModel(model);
        EXPECT_EQ(cell->curversionLab()->text(), NSLocalizedString("device_current_version", "") + colon + "V1.2.0");
        EXPECT_EQ(cell->lastVersionLab()->text(), NSLocalizedString("device_new_version", "") + colon + "V1.3.1");
        EXPECT_EQ(cell->imgView()->image(), UIImage::imageNamed("device_new_version"));
        // The two notes are opposites: for each case exactly one of them is visible.
        EXPECT_EQ(cell->tipsLab()->isHidden(), !c.tipsShown);
        EXPECT_EQ(cell->lastLab()->isHidden(), c.tipsShown);
        EXPECT_EQ(SADeviceUpgradeDetailCell::isNeedUpgrade(*model), c.tipsShown);
    }

    // Versions the row lacks read as empty after the colon.
    auto bare = NSNew<SADeviceSetModel>();
    // The cell still shows the versions of the last case, so this also checks that they are
    // cleared and not left standing.
    bare->setDict({{"deviceSn", PlistValue("NBV100000001")}});
    cell->setModel(bare);
    EXPECT_EQ(cell->curversionLab()->text(), NSLocalizedString("device_current_version", "") + colon);
    EXPECT_EQ(cell->lastVersionLab()->text(), NSLocalizedString("device_new_version", "") + colon);
}

TEST_F(CellsWindowTest, PicturesOfTheHelpAndUpgradeCells) {
    const CGFloat width = window->bounds().size.width;
    auto help = NSNew<SAOfflineHelpCell>();
    help->initWithStyle(UITableViewCellStyleDefault, "SAOfflineHelpCell");
    // The help text is set when the cell is initialised, so its height can be measured before the
    // cell has a model or a place in the window.
    help->setFrame(CGRectMake(0, 20, width, help->getAttrbutedHeight() + 70));
    auto offline = NSNew<SADeviceSetModel>();
    offline->setDict({{"offlineTime", PlistValue("2026-12-17 08:15:02")}});
    help->setModel(offline);
    window->addSubview(help);
    window->layoutIfNeeded();
    const auto faults = NimbravaTest::textFaults(window);
    EXPECT_TRUE(faults.empty()) << NimbravaTest::describe(faults);
    picture("settings-cell-offline-help.png");
    // The fault check and the snapshot take in the whole window, so this cell has to go before the
    // upgrade cells are put in the same place.
    help->removeFromSuperview();

    for (const auto& [due, name] :
         {std::pair{true, "settings-cell-upgrade-due.png"}, std::pair{false, "settings-cell-upgrade-latest.png"}}) {
        auto cell = cellAt<SADeviceUpgradeDetailCell>(20, (width - 30) * 152 / 345 + 156);
        auto model = NSNew<SADeviceSetModel>();
        // For the row that is not due both versions are the same, so the picture shows a device
        // that is up to date.
        model->setDict({{"currentVersion", PlistValue("V1.2.0")},
                        {"latestVersion", PlistValue(due ? "V1.3.1" : "V1.2.0")},
                        {"isNeedUpgrade", PlistValue(due)}});
        cell->setModel(model);
        window->layoutIfNeeded();
        const auto faults = NimbravaTest::textFaults(window);
        EXPECT_TRUE(faults.empty()) << name << "\n" << NimbravaTest::describe(faults);
        picture(name);
        // Clears the place for the next pass, which puts its cell at the same position.
        cell->removeFromSuperview();
    }
}

}  // namespace
