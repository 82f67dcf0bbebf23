#pragma once
// The string picker: a bottom sheet over the key window with a title bar (cancel, title, done) above a wheel
// picker of texts, either one column (StringPickerModeSingle: dataSourceArr, selectIndex, resultModelBlock)
// or several (StringPickerModeMulti: columns, selectIndexs, resultModelArrayBlock). Done hands the selection
// over and closes; cancel and a tap on the dimmed backdrop only close. Selections are held inside their
// columns: an index past a column's rows is taken as its last row, a negative one as its first; an empty
// column answers index -1 and an empty text. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIView.h"

enum StringPickerMode { StringPickerModeSingle = 0, StringPickerModeMulti = 1 };

// The sheet's look; nil members keep the defaults.
struct StringPickerStyle {
    UIColor::Ptr separatorColor;  // the selection band's lines
    UIColor::Ptr doneTextColor;
    UIColor::Ptr cancelTextColor;
    UIColor::Ptr titleTextColor;
    UIFont::Ptr titleTextFont;
    UIFont::Ptr pickerTextFont;      // rows other than the selected one
    UIFont::Ptr selectRowTextFont;   // the selected row of each column
    UIColor::Ptr pickerTextColor;
    CGFloat topCornerRadius = 0;
    std::string doneBtnTitle = "Done";
    std::string cancelBtnTitle = "Cancel";
};

// What a column settled on.
struct StringPickerResult {
    NSInteger index = -1;
    std::string value;
};

class StringPickerView : public UIView, public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    using Ptr = std::shared_ptr<StringPickerView>;
    using ResultModelBlock = std::function<void(const StringPickerResult&)>;
    using ResultModelArrayBlock = std::function<void(const std::vector<StringPickerResult>&)>;
    static constexpr CGFloat titleBarHeight = 44;
    static constexpr CGFloat pickerHeight = 216;
    // Five whole rows fill the wheel, the selected one in the middle between the band's lines: no row stands
    // half over an edge, and a large selected font still fits its row.
    static constexpr CGFloat rowHeight = pickerHeight / 5;

    void initWithPickerMode(StringPickerMode mode);

    StringPickerMode pickerMode() const { return _mode; }
    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    const StringPickerStyle& pickerStyle() const { return _style; }
    void setPickerStyle(const StringPickerStyle& style);

    // One column.
    std::vector<std::string> dataSourceArr() const { return _columns.empty() ? std::vector<std::string>{} : _columns[0]; }
    void setDataSourceArr(const std::vector<std::string>& rows);
    NSInteger selectIndex() const { return _selection.empty() ? -1 : _selection[0]; }
    void setSelectIndex(NSInteger index);
    void setResultModelBlock(ResultModelBlock block) { _resultModelBlock = std::move(block); }

    // Several columns.
    const std::vector<std::vector<std::string>>& columns() const { return _columns; }
    void setColumns(const std::vector<std::vector<std::string>>& columns);
    const std::vector<NSInteger>& selectIndexs() const { return _selection; }
    // Missing entries select row 0; entries past the columns are ignored.
    void setSelectIndexs(const std::vector<NSInteger>& indexes);
    void setResultModelArrayBlock(ResultModelArrayBlock block) { _resultModelArrayBlock = std::move(block); }

    // Over the key window (nothing without one); showing again keeps the sheet and takes the new data.
    void show();
    void dismiss();
    bool isShowing() const { return superview() != nullptr; }

    // The result done would hand over now.
    std::vector<StringPickerResult> currentResults() const;
    // The buttons and the wheels, for the hosts' tests.
    const UIButton::Ptr& doneButton() const { return _doneButton; }
    const UIButton::Ptr& cancelButton() const { return _cancelButton; }
    const UIPickerView::Ptr& pickerView() const { return _picker; }
    const UIView::Ptr& sheetView() const { return _sheet; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }

    void layoutSubviews() override;

    NSInteger numberOfComponentsInPickerView(UIPickerView&) override { return NSInteger(_columns.size()); }
    NSInteger numberOfRowsInComponent(UIPickerView&, NSInteger component) override;
    CGFloat rowHeightForComponent(UIPickerView&, NSInteger) override { return rowHeight; }
    UIView::Ptr viewForRow(UIPickerView&, NSInteger row, NSInteger component, const UIView::Ptr& reusingView) override;
    void didSelectRow(UIPickerView&, NSInteger row, NSInteger component) override;

private:
    NSInteger clampedRow(NSInteger row, size_t column) const;
    void applyData();
    void applyStyle();
    void done();

    StringPickerMode _mode = StringPickerModeSingle;
    std::string _title;
    StringPickerStyle _style;
    std::vector<std::vector<std::string>> _columns;
    std::vector<NSInteger> _selection;
    ResultModelBlock _resultModelBlock;
    ResultModelArrayBlock _resultModelArrayBlock;
    UIView::Ptr _sheet, _titleBar, _topLine, _bottomLine;
    UIButton::Ptr _doneButton, _cancelButton;
    UILabel::Ptr _titleLabel;
    UIPickerView::Ptr _picker;
};
