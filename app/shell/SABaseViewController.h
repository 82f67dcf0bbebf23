#pragma once
// The base of the application's pages: a white page, portrait only, told when the application comes
// back to the foreground (HSAppWillEnterForeground), with a pop-or-dismiss back, two alerts and a sheet on
// the platform's alert controller, and an empty-state picture with a title. Main thread only, except
// showEmptyViewOnView, which carries itself to the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"

class SABaseViewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<SABaseViewController>;
    using Block = std::function<void()>;
    using TextBlock = std::function<void(const std::string& text)>;
    using SheetBlock = std::function<void(NSInteger index, const std::string& title)>;

    ~SABaseViewController() override;

    // The platform's, then the white background and the foreground observer.
    void viewDidLoad() override;

    // Made on first use. titleLab: system font of 13 x (smaller screen side) / 375, "#333333", centred,
    // any number of lines. Subclasses may keep a label of their own under the name.
    UIView::Ptr emptyView();
    UIImageView::Ptr emptyImageView();
    virtual UILabel::Ptr titleLab();
    const TextBlock& inputTextChangedBlock() const { return _inputTextChangedBlock; }
    void setInputTextChangedBlock(TextBlock block) { _inputTextChangedBlock = std::move(block); }
    // Set by the opener, called by the page to report back with a text the opener reads ("" a change was saved,
    // "1" a new name, "3" the device is offline between the settings pages); the base never calls them.
    const TextBlock& refreshRequestBlock() const { return _refreshRequestBlock; }
    void setRefreshRequestBlock(TextBlock block) { _refreshRequestBlock = std::move(block); }
    const TextBlock& refreshVoidBlock() const { return _refreshVoidBlock; }
    void setRefreshVoidBlock(TextBlock block) { _refreshVoidBlock = std::move(block); }
    UIEdgeInsets safeInset() const { return {}; }

    // Runs on the main thread when the application will enter the foreground; nothing by default.
    virtual void HSAppWillEnterForeground() {}

    // Pops when in a navigation controller, else dismisses; both animated. The back button calls it.
    virtual void back();
    // The navigation bar's background and shadow images become empty ones: no hairline.
    void hiddenNaviBarLine();
    void showNaviBarLine() {}
    void wakeup() {}

    // Shown only when both button titles are not empty: a cancel action ("#333333") and a destructive
    // sure action ("#46B2FF"), each calling its block.
    void showAlertWithTitle(const std::string& title, const std::string& message, const std::string& sureTitle,
                            const std::string& cancelTitle, Block sureComplection, Block cancelComplection);
    // The same with one text field; every edit hands its whole text to the input block (kept in
    // inputTextChangedBlock).
    void showInputAlertWithTitle(const std::string& title, const std::string& message, const std::string& placeholder,
                                 const std::string& sureTitle, const std::string& cancelTitle,
                                 TextBlock inputComplection, Block sureComplection, Block cancelComplection);
    // Shown only with at least one action: one action a title ("#333333", the red index destructive), then
    // a cancel action ("tvm_cancel", "#999999").
    void showSheetWithTitle(const std::string& title, const std::string& message,
                            const std::vector<std::string>& actions, std::optional<NSInteger> redIndex,
                            SheetBlock complection, Block cancelComplection);
    // The empty-state picture centred across the view (its top at imgY when above 0, else 35 points above
    // the middle) and a 25-point title line 10 points below it, or centred without a picture.
    void showEmptyViewOnView(const UIView::Ptr& view, const std::string& imageName, const std::string& title,
                             CGFloat imgY = 0);
    void removeEmptyView();

    UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
        return UIInterfaceOrientationMaskPortrait;
    }
    bool shouldAutorotate() const override { return false; }
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return UIInterfaceOrientationPortrait;
    }

private:
    void placeEmptyView(const UIView::Ptr& view, const std::string& imageName, const std::string& title, CGFloat imgY);

    UIView::Ptr _emptyView;
    UIImageView::Ptr _emptyImageView;
    UILabel::Ptr _titleLab;
    TextBlock _inputTextChangedBlock;
    TextBlock _refreshRequestBlock;
    TextBlock _refreshVoidBlock;
};
