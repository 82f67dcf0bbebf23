/*
 * Puts settings rows and the functions grid into a window as wide as the phone under test and
 * fails when the text checker reports a fault. Cells come from cellAt, which adds them straight to
 * the window without a table view, and are then filled from a model. A test ends its round in
 * expectReadable, which looks at the whole window, so cells added earlier count until they are
 * removed. The suite at the end runs the tests once for each phone size.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UIColor.h"
#include "common/cells/SASetingBaseModel.h"
#include "home/SAChannelModel.h"
#include "home/SAHomeDeviceConfig.h"
#include "settings/SALinkSetCell.h"
#include "settings/SALinkSetModel.h"
#include "settings/general/SADeviceAbilityCell.h"
#include "settings/general/SADeviceSetModel.h"
#include "settings/general/SASetTitleContentClickCell.h"
#include "settings/general/SASetTitleDetailClickCell.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TextFit.h"

namespace {

// The settings pages' rows and the functions grid on the narrow, the common and the wide phone: every text
// shows whole.
class SettingsTextFitTest : public NimbravaTest::PhoneSizeWindowTest {
protected:
    // Layout and a step of the loop come before the measuring, since the checker reads the window
    // as it stands. The width in the message tells which of the parameterised runs failed.
    void expectReadable(const std::string& what) {
        window->layoutIfNeeded();
        loop->advance(1);
        const auto faults = NimbravaTest::textFaults(window);
        EXPECT_TRUE(faults.empty()) << what << " at " << GetParam().width << " points:\n" << NimbravaTest::describe(faults);
    }
    CGFloat width() const { return window->bounds().size.width; }
    // The window keeps the cell as a subview, so a caller may drop the returned pointer, as the
    // flip row does.
    template <class Cell> std::shared_ptr<Cell> cellAt(CGFloat y, CGFloat height) {
        auto cell = NSNew<Cell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "cell");
        cell->setFrame(CGRectMake(0, y, width(), height));
        window->addSubview(cell);
        return cell;
    }
};

// Every function, eight (two lines of the grid) at a time, so that the grid fits the narrow phone's screen.
TEST_P(SettingsTextFitTest, EveryFunctionOfTheGrid) {
    const auto& names = SAHomeDeviceConfig::abilityNames();
    // The last batch may be shorter: ten names would give a batch of eight and one of two.
    for (size_t from = 0; from < names.size(); from += 8) {
        SCOPED_TRACE(names[from]);
        PlistValue::Array some;
        for (size_t i = from; i < std::min(names.size(), from + 8); ++i) some.emplace_back(names[i]);
        auto row = NSNew<SADeviceSetModel>();
        row->setDict({{"ability", PlistValue(some)}, {"channelAbility", PlistValue(some)}});
        // Adding 3 before the integer division rounds up to whole lines of four: eight names make
        // 2 lines and 342 points, two names make 1 line and 228.
        auto cell = cellAt<SADeviceAbilityCell>(20, CGFloat((some.size() + 3) / 4) * 114 + 114);
        cell->setModel(row);
        // The names go in as both ability and channelAbility, yet one label per name is expected.
        ASSERT_EQ(cell->labels().size(), some.size());
        for (const auto& label : cell->labels()) EXPECT_FALSE(label->text().empty());
        expectReadable("the functions grid");
        // The next batch is placed at the same y of 20, so this grid has to go first or the two
        // would overlap.
        cell->removeFromSuperview();
    }
}

// The rows of the second generation's advanced page, a long title beside an empty or a short content.
TEST_P(SettingsTextFitTest, AdvancedRowsWithLongTitles) {
    const std::pair<const char*, const char*> rows[] = {
        {"device_modifypassword", ""}, {"second_set_light_night_change", ""}, {"second_setting_playback_pic", ""},
        {"second_set_modificateIP", ""}, {"device_video_timing", ""}, {"devset_dev_name", ""}};
    CGFloat y = 20;
    for (const auto& [title, content] : rows) {
        auto model = NSNew<SASetingBaseModel>();
        model->title = NSLocalizedString(title, "");
        model->content = content;
        auto cell = cellAt<SASetTitleContentClickCell>(y, 48);
        cell->setModel(model);
        y += 48;
    }
    // Six rows of 48 from y 20 have brought y to 308, where this taller row with a second line of
    // text goes.
    auto flip = NSNew<SASetingBaseModel>();
    flip->title = NSLocalizedString("second_image_seting_turn", "");
    flip->detail = NSLocalizedString("second_image_seting_turn_detail", "");
    cellAt<SASetTitleDetailClickCell>(y, 58)->setModel(flip);
    expectReadable("the advanced rows");
}

TEST_P(SettingsTextFitTest, TheConnectionSettingsRows) {
    auto device = NSNew<SAChannelModel>();
    device->deviceSn = "NBV100000001";
    device->deviceName = "Front door";
    device->devicePwd = "secret-pass";
    CGFloat y = 20;
    // The sections are stacked without a gap, because y runs on from one to the next.
    for (const auto& section : SALinkSetModel::rowsForDevice(*device))
        for (const auto& model : section) {
            auto cell = cellAt<SALinkSetCell>(y, 48);
            cell->setContentWithModel(model);
            y += 48;
        }
    expectReadable("the connection settings");
}

INSTANTIATE_TEST_SUITE_P(Widths, SettingsTextFitTest, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
