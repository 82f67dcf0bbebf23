// The personal messages' row cell, the to-do header and the two models: what a message or a to-do shows, the
// red dot, the dates in both modes, the selection box, the layout of both views, and models read leniently.

#include <gtest/gtest.h>

#include <vector>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIViewFinder.h"
#include "messagecenter/SAMessagePersonalCell.h"
#include "messagecenter/SAMessagePersonalModel.h"
#include "messagecenter/SAMessagePersonalTodoModel.h"
#include "messagecenter/SAMessagePersonalTopView.h"
#include "support/GeometryPrinters.h"
#include "support/Pixels.h"

namespace {

// Expected lengths go through the same lvAdaptedWidth as makeCell's default height, so a design
// length of 90 is compared after adaptation and holds on whatever screen width the tests run with.
CGFloat scaled(CGFloat value) { return lvAdaptedWidth(value); }

using NimbravaTest::hex;

// Each message gets the same ID, 41, so tests tell messages apart by pointer and not by ID.
// isSelect keeps its default, and a test that needs the mark sets it before handing the model to a
// cell.
SAMessagePersonalModel::Ptr message(const std::string& content, const std::string& time, const std::string& status) {
    auto made = NSNew<SAMessagePersonalModel>();
    made->ID = 41;
    made->msgContent = content;
    made->createTime = time;
    made->readStatus = status;
    return made;
}

// A cell as a table makes it, laid out at the row's size.
SAMessagePersonalCell::Ptr makeCell(CGFloat height = lvAdaptedWidth(90)) {
    auto cell = NSAlloc<SAMessagePersonalCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, SAMessagePersonalCell::reuseIdentifier);
    cell->setFrame(CGRectMake(0, 0, lvScreenWidth(), height));
    // The frames the tests read are worked out from the width and height set just above, so the
    // layout has to run after setFrame.
    cell->layoutIfNeeded();
    return cell;
}

// Keeps every call in order as a pair of index path and state, so a test can check how often the
// cell reported, for which row, and which way the box went.
class SelectionRecorder : public SAMessagePersonalCellDelegate {
public:
    void selectItemIndex(const NSIndexPath& indexPath, bool state) override { calls.push_back({indexPath, state}); }
    std::vector<std::pair<NSIndexPath, bool>> calls;
};

}  // namespace

TEST(SAMessagePersonalCellTest, AMessageShowsItsTextTimeAndADotOnlyWhileUnread) {
    // The dot needs exactly "UNREAD": lower case and an empty status both leave it hidden.
    // "2026-03-04 05:06:07" shows as "03/04 05:06:07" normally and as "05:06:07" in edit mode. A
    // time that does not parse in full, such as a bare date, gives an empty label and leaves the
    // dot alone.
    const struct {
        const char* status;
        bool edit;
        const char* time;
        bool dot;
        const char* date;
    } cases[] = {
        {"UNREAD", false, "2026-03-04 05:06:07", true, "03/04 05:06:07"},
        {"READ", false, "2026-03-04 05:06:07", false, "03/04 05:06:07"},
        {"", false, "2026-12-31 23:59:58", false, "12/31 23:59:58"},
        {"unread", false, "2026-03-04 05:06:07", false, "03/04 05:06:07"},
        {"UNREAD", true, "2026-03-04 05:06:07", true, "05:06:07"},
        {"READ", true, "2026-03-04", false, ""},
        {"UNREAD", false, "not a time", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.edit ? " edit " : " ") + c.time);
        // A new cell for each case keeps a dot or date left by the previous one from hiding a
        // setter that does nothing.
        auto cell = makeCell();
        // The mode is set before the model, so the date is already formed for that mode when
        // setMessageModel fills the label.
        cell->setIsEdit(c.edit);
        auto model = message("Ann shares \"Porch\" with you", c.time, c.status);
        cell->setMessageModel(model);
        EXPECT_EQ(cell->messageModel(), model);
        EXPECT_FALSE(cell->todoModel());
        EXPECT_EQ(cell->nameLab()->text(), "Ann shares \"Porch\" with you");
        EXPECT_EQ(cell->redDot()->isHidden(), !c.dot);
        EXPECT_EQ(cell->dateLab()->text(), c.date);
        EXPECT_EQ(cell->selectBtn()->isHidden(), !c.edit);
    }
}

TEST(SAMessagePersonalCellTest, ItsLookAndLayoutFollowTheDesign) {
    auto cell = makeCell();
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
    // Checked before the comparison below, because two missing images would also compare equal.
    EXPECT_TRUE(cell->iconImageView()->image());
    EXPECT_EQ(cell->iconImageView()->image(), UIImage::imageNamed("msg_persional_icon"));
    EXPECT_EQ(cell->nameLab()->numberOfLines(), 2);
    EXPECT_DOUBLE_EQ(cell->nameLab()->font()->pointSize(), 16);
    EXPECT_EQ(hex(cell->nameLab()->textColor()), "#4A4B5B");
    EXPECT_DOUBLE_EQ(cell->dateLab()->font()->pointSize(), 12);
    EXPECT_EQ(hex(cell->dateLab()->textColor()), "#999999");
    EXPECT_EQ(hex(cell->redDot()->backgroundColor()), "#FE5C5C");
    EXPECT_DOUBLE_EQ(cell->redDot()->layer()->cornerRadius(), scaled(4));
    EXPECT_TRUE(cell->redDot()->clipsToBounds());
    EXPECT_DOUBLE_EQ(cell->redDot()->layer()->borderWidth(), 1);
    EXPECT_TRUE(cell->redDot()->isHidden()) << "hidden until a model says unread";
    EXPECT_TRUE(cell->selectBtn()->isHidden());
    EXPECT_EQ(cell->selectBtn()->imageForState(UIControlStateNormal), UIImage::imageNamed("inputbox_normal"));
    EXPECT_EQ(cell->selectBtn()->imageForState(UIControlStateSelected), UIImage::imageNamed("inputbox_selected"));
    // Negative insets enlarge the touch area. They are plain points, not adapted ones: a box 16
    // wide takes touches over 12 + 16 + 12 = 40.
    const UIEdgeInsets grown = LVButton::lv_touchAreaInsets(cell->selectBtn());
    EXPECT_EQ(grown, UIEdgeInsetsMake(-12, -12, -12, -12));

    // The text must be long enough to wrap, or the two-line height checks further down would fail
    // on a one-line label.
    cell->setMessageModel(message("A message long enough to need a second line of text in the row, and more words", "2026-03-04 05:06:07", "UNREAD"));
    cell->layoutIfNeeded();
    const CGFloat width = lvScreenWidth(), height = scaled(90);
    // With no scaling the icon is centred at y = (90 - 50) / 2 = 20, so it covers x 15 to 65 and y
    // 20 to 70. The dot, the name and the date are all placed from these edges.
    const CGRect icon = CGRectMake(scaled(15), (height - scaled(50)) / 2, scaled(50), scaled(50));
    EXPECT_EQ(cell->iconImageView()->frame(), icon);
    // Unscaled, the dot starts at x = 65 - 4 - 8 = 53 and y = 20 + 1 = 21, so it lies over the
    // icon's upper right corner with its right edge 4 inside.
    EXPECT_EQ(cell->redDot()->frame(), CGRectMake(CGRectGetMaxX(icon) - scaled(4) - scaled(8), CGRectGetMinY(icon) + scaled(1), scaled(8), scaled(8)));
    const CGRect name = cell->nameLab()->frame();
    EXPECT_DOUBLE_EQ(name.origin.x, CGRectGetMaxX(icon) + scaled(10));
    EXPECT_DOUBLE_EQ(name.origin.y, CGRectGetMinY(icon));
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(name), width - scaled(15));
    // The bounds of 1.5 and 2.5 line heights accept rounding in the text measurement while still
    // ruling out one line or three.
    EXPECT_GT(name.size.height, cell->nameLab()->font()->lineHeight() * 1.5) << "two lines";
    EXPECT_LT(name.size.height, cell->nameLab()->font()->lineHeight() * 2.5) << "no more than two";
    const CGRect date = cell->dateLab()->frame();
    EXPECT_DOUBLE_EQ(date.origin.x, CGRectGetMaxX(icon) + scaled(10));
    // The date hangs from the bottom of the name and not from the cell, so it moves with the
    // number of lines the name takes.
    EXPECT_DOUBLE_EQ(date.origin.y, CGRectGetMaxY(name) + scaled(6));
    EXPECT_GT(date.size.height, 0);
    // The box has its place even while hidden. Unscaled it starts 15 + 16 = 31 from the right
    // edge, at y = (90 - 16) / 2 = 37.
    EXPECT_EQ(cell->selectBtn()->frame(), CGRectMake(width - scaled(15) - scaled(16), (height - scaled(16)) / 2, scaled(16), scaled(16)));
    // The bottom hairline along the cell's foot.
    const auto lines = UIViewFinder::views(cell, false, [&](const UIView& view) {
        return view.superview() == cell && view.frame().size.height <= 1 && view.frame().size.width >= width - 1;
    });
    // The line is found by its shape among the cell's direct subviews. Exactly one may match, and
    // the count is asserted first because front() on an empty result is undefined.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(lines.front()->frame()), height);

    // In edit mode the text stops short of the box.
    cell->setIsEdit(true);
    // The name's frame depends on the mode, so the layout must run again before the two frames are
    // compared.
    cell->layoutIfNeeded();
    EXPECT_FALSE(cell->selectBtn()->isHidden());
    EXPECT_LE(CGRectGetMaxX(cell->nameLab()->frame()), CGRectGetMinX(cell->selectBtn()->frame()));
}

TEST(SAMessagePersonalCellTest, AToDoAlwaysShowsItsDot) {
    auto cell = makeCell();
    // Starting from a read message gives the to-do something to undo: a hidden dot and a message
    // model that has to be cleared.
    cell->setMessageModel(message("read", "2026-03-04 05:06:07", "READ"));
    auto todo = NSNew<SAMessagePersonalTodoModel>();
    todo->content = "Bo shares \"Gate\" with you";
    todo->createTime = "2026-11-02 08:09:10";
    // With edit mode on, a message with this time would show "08:09:10", so the full date expected
    // below proves that a to-do takes another path.
    cell->setIsEdit(true);
    cell->setTodoModel(todo);
    EXPECT_EQ(cell->todoModel(), todo);
    EXPECT_FALSE(cell->messageModel()) << "one or the other";
    EXPECT_EQ(cell->nameLab()->text(), todo->content);
    EXPECT_FALSE(cell->redDot()->isHidden());
    EXPECT_EQ(cell->dateLab()->text(), "11/02 08:09:10") << "a to-do's date ignores edit mode";
}

TEST(SAMessagePersonalCellTest, TheSelectionBoxFlipsTheMessageAndTellsTheDelegate) {
    auto cell = makeCell();
    auto recorder = std::make_shared<SelectionRecorder>();
    cell->setIsEdit(true);
    auto model = message("m", "2026-03-04 05:06:07", "UNREAD");
    // The box starts marked, so the four flips below take the model through false, true, false and
    // true.
    model->isSelect = true;
    cell->setMessageModel(model);
    EXPECT_TRUE(cell->selectBtn()->isSelected()) << "the model's mark shows";
    cell->setIndexPath(NSIndexPath::indexPathForRow(3, 2));
    cell->setDeleagete(recorder);
    EXPECT_EQ(cell->deleagete(), recorder);
    // The first flip goes through the control event and shows that the button is wired to its
    // action. The later ones call selButtonAction directly.
    cell->selectBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(cell->selectBtn()->isSelected());
    EXPECT_FALSE(model->isSelect);
    cell->selButtonAction(cell->selectBtn());
    EXPECT_TRUE(model->isSelect);
    // One report per flip, each carrying the state after the flip and the index path given to the
    // cell, here row 3 of section 2.
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[0].first, NSIndexPath::indexPathForRow(3, 2));
    EXPECT_FALSE(recorder->calls[0].second);
    EXPECT_TRUE(recorder->calls[1].second);
    // A delegate that has gone is not called; the flip still lands on the model.
    recorder.reset();
    // The test's owning pointer is gone by now, so a cell that kept a bare pointer to the recorder
    // would touch freed memory here.
    cell->selButtonAction(cell->selectBtn());
    EXPECT_FALSE(model->isSelect);
    // A delegate that keeps the default answer changes nothing but the mark.
    auto quiet = std::make_shared<SAMessagePersonalCellDelegate>();
    // The base delegate can be created as it is, so overriding selectItemIndex is optional and the
    // cell may call it without asking.
    cell->setDeleagete(quiet);
    cell->selButtonAction(cell->selectBtn());
    EXPECT_TRUE(model->isSelect);
}

TEST(SAMessagePersonalTopViewTest, TitleRowsAndTheNoneLineFollowTheDesign) {
    auto top = NSAlloc<SAMessagePersonalTopView>();
    const CGFloat width = lvScreenWidth();
    // The height is one title block and two rows, unscaled 50 + 180 = 230. The table's bottom is
    // expected to reach exactly that.
    top->initWithFrame(CGRectMake(0, 0, width, scaled(50) + 2 * scaled(90)));
    top->layoutIfNeeded();
    EXPECT_EQ(hex(top->backgroundColor()), "#FFFFFF");
    EXPECT_EQ(top->titleLab()->text(), NSLocalizedString("msg_pers_section_title", ""));
    EXPECT_DOUBLE_EQ(top->titleLab()->font()->pointSize(), 16);
    EXPECT_EQ(hex(top->titleLab()->textColor()), "#46B2FF");
    EXPECT_DOUBLE_EQ(top->titleLab()->frame().origin.x, scaled(15));
    EXPECT_DOUBLE_EQ(top->titleLab()->frame().origin.y, scaled(10) + scaled(12));
    EXPECT_DOUBLE_EQ(top->titleLab()->frame().size.height, scaled(20));
    const CGRect container = top->containerView()->frame();
    // Unscaled the table starts at 10 + 12 + 20 + 8 + 1 = 51: the strip, the gap, the title, the
    // gap under it and the line.
    EXPECT_DOUBLE_EQ(container.origin.y, scaled(10) + scaled(12) + scaled(20) + scaled(8) + scaled(1));
    EXPECT_DOUBLE_EQ(container.origin.x, 0);
    EXPECT_DOUBLE_EQ(container.size.width, width);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(container), scaled(50) + 2 * scaled(90));
    EXPECT_EQ(top->containerView()->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(top->containerView()->style(), UITableViewStylePlain);
    // The grey strip over the title and the line under it.
    const auto grey = UIViewFinder::views(top, false, [&](const UIView& view) {
        // Views without a background are passed over before hex reads the colour.
        return view.superview() == top && view.backgroundColor() && hex(view.backgroundColor()) == "#F7F7F8";
    });
    ASSERT_EQ(grey.size(), 2u);
    EXPECT_EQ(grey[0]->frame(), CGRectMake(0, 0, width, scaled(10)));
    EXPECT_EQ(grey[1]->frame(), CGRectMake(0, CGRectGetMaxY(top->titleLab()->frame()) + scaled(8), width, scaled(1)));
    // One top hairline on the rows, however often the header lays out.
    const size_t before = top->containerView()->subviews().size();
    // Without marking the view first, layoutIfNeeded would have nothing to do and a hairline added
    // on every pass would go unnoticed.
    top->setNeedsLayout();
    top->layoutIfNeeded();
    EXPECT_EQ(top->containerView()->subviews().size(), before);

    top->setDataSource({});
    EXPECT_EQ(top->tipsLab()->superview(), top);
    EXPECT_EQ(top->tipsLab()->text(), NSLocalizedString("msg_pers_nodata", ""));
    // No layout runs between setDataSource and this check, so the setter must place the label
    // itself. The x of 14 is a plain number, while the other lengths are adapted.
    EXPECT_EQ(top->tipsLab()->frame(), CGRectMake(14, scaled(82), width - scaled(48), scaled(20)));
    EXPECT_EQ(top->tipsLab()->textAlignment(), NSTextAlignmentCenter);
    EXPECT_EQ(hex(top->tipsLab()->textColor()), "#999999");
    EXPECT_EQ(top->containerView()->numberOfRowsInSection(0), 0);

    std::vector<SAMessagePersonalTodoModel::Ptr> todos;
    for (int i = 0; i < 2; ++i) {
        auto todo = NSNew<SAMessagePersonalTodoModel>();
        todo->content = "offer " + std::to_string(i);
        todo->createTime = "2026-03-0" + std::to_string(i + 1) + " 10:00:00";
        todos.push_back(todo);
    }
    top->setDataSource(todos);
    // The label is taken out of the view and not just hidden, so its superview tells whether the
    // empty line shows.
    EXPECT_FALSE(top->tipsLab()->superview());
    ASSERT_EQ(top->containerView()->numberOfRowsInSection(0), 2);
    // A table hands out cells for rows it has laid out, so the layout must run before
    // cellForRowAtIndexPath.
    top->layoutIfNeeded();
    for (NSInteger row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<SAMessagePersonalCell>(
            top->containerView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->todoModel(), todos[size_t(row)]);
        EXPECT_FALSE(cell->redDot()->isHidden());
        EXPECT_DOUBLE_EQ(cell->frame().size.height, scaled(90));
    }
    // Any row runs the block; without one a tap does nothing.
    top->didSelectRowAtIndexPath(*top->containerView(), NSIndexPath::indexPathForRow(1, 0));
    int taps = 0;
    top->setMessagePersonalTopBlock([&] { ++taps; });
    top->didSelectRowAtIndexPath(*top->containerView(), NSIndexPath::indexPathForRow(1, 0));
    top->didSelectRowAtIndexPath(*top->containerView(), NSIndexPath::indexPathForRow(0, 0));
    // The tap made before the block was set is not made up for later: two taps with a block give
    // two runs.
    EXPECT_EQ(taps, 2);
    top->setDataSource({});
    EXPECT_EQ(top->tipsLab()->superview(), top);
}

TEST(SAMessagePersonalModelTest, ModelsReadTheirMembersLeniently) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an ID read by way of floating
    // point would come out one lower. Text "77" becomes a number and the number 5 becomes text,
    // while arrays, objects and nulls leave the defaults.
    const struct {
        const char* name;
        const char* json;
        int64_t id;
        const char* content;
        const char* status;
        const char* detail;
    } cases[] = {
        {"as the service writes it",
         R"({"id": 9007199254740993, "msgContent": "hi", "createTime": "2026-03-04 05:06:07", "readStatus": "UNREAD",
             "shareDetail": "{\"shareStatus\":\"INIT\"}", "msgUuid": "u-1"})",
         9007199254740993LL, "hi", "UNREAD", "{\"shareStatus\":\"INIT\"}"},
        {"an id as text, no status", R"({"id": "77", "msgContent": "x"})", 77, "x", "", ""},
        {"nulls keep the defaults", R"({"id": null, "msgContent": null, "readStatus": null})", 0, "", "", ""},
        {"members of the wrong kind", R"({"id": [1], "msgContent": {"a": 1}, "readStatus": 5})", 0, "", "5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = mj_objectWithKeyValues<SAMessagePersonalModel>(PlistValue(std::string(c.json)));
        ASSERT_TRUE(model);
        EXPECT_EQ(model->ID, c.id);
        EXPECT_EQ(model->msgContent, c.content);
        EXPECT_EQ(model->readStatus, c.status);
        EXPECT_EQ(model->shareDetail, c.detail);
        EXPECT_FALSE(model->isSelect) << "never read from a reply";
    }
    auto todos = mj_objectArrayWithKeyValuesArray<SAMessagePersonalTodoModel>(PlistValue(std::string(
        R"([{"content": "offer", "createTime": "2026-03-04 05:06:07", "shareNumber": "S1"}, 4, "x", {}])")));
    // Of the four elements the 4 and the "x" are dropped, but the empty object counts and gives a
    // to-do with default members.
    ASSERT_EQ(todos.size(), 2u) << "what is not an object is left out";
    EXPECT_EQ(todos[0]->content, "offer");
    EXPECT_EQ(todos[0]->createTime, "2026-03-04 05:06:07");
    EXPECT_EQ(todos[1]->content, "");
    // A reply of the wrong shape at the top gives no model at all, unlike a wrong member, so
    // callers have to check for null.
    EXPECT_FALSE(mj_objectWithKeyValues<SAMessagePersonalModel>(PlistValue(std::string("[1, 2]"))));
}
