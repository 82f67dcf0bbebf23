#pragma once
// The application's bottom sheet: a dimmed overlay on the application delegate's window (tag 100001
// while it is there) with a white rounded block of rows above a separate cancel button. A row tap calls
// the block with the row's index and closes the sheet; cancel closes it without calling the block.
// It appears in 0.2 s (fading in, the block and the button shrinking from 1.2 times their size) and
// closes at once. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class SAActionSheetView : public UIView {
public:
    using Ptr = std::shared_ptr<SAActionSheetView>;
    using ButtonClickedBlock = std::function<void(NSInteger index)>;
    static constexpr NSInteger sheetTag = 100001;
    static constexpr NSInteger rowTagBase = 1000;

    // Builds the sheet, puts it on the application delegate's window pinned to its edges and animates
    // it in; nil when there is no window.
    static Ptr showWithButtonTitles(const std::vector<std::string>& titles, ButtonClickedBlock block);
    void initWithButtonTitles(const std::vector<std::string>& titles);

    NSInteger buttonCount() const { return _buttonCount; }
    void setButtonCount(NSInteger count) { _buttonCount = count; }
    const UIView::Ptr& contentView() const { return _contentView; }
    // Made on first access.
    const UIButton::Ptr& cancelBtn();
    const ButtonClickedBlock& buttonClickedBlock() const { return _buttonClickedBlock; }
    void setButtonClickedBlock(ButtonClickedBlock block) { _buttonClickedBlock = std::move(block); }

    void buttonClicked(const UIButton::Ptr& button);
    void cancelAction();
    // Row `index` in bold "#46B2FF", the others "#333333" (17 points); ignored unless index < buttonCount.
    void setMainButtonIndex(NSInteger index);

    void layoutSubviews() override;

private:
    void animateIn();

    NSInteger _buttonCount = 0;
    UIView::Ptr _contentView;
    UIButton::Ptr _cancelBtn;
    ButtonClickedBlock _buttonClickedBlock;
};
