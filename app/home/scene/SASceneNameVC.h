#pragma once
// The scene name page: a name typed (at most 10 characters, checked by the name rule on confirm) or one of
// eight presets; the confirmed text goes back through the block as typed, and the page pops.
// Opened with: make, setName, setBlock, push.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "common/controls/XXTextField.h"
#include "shell/SABaseViewController.h"

class SASceneNameVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SASceneNameVC>;
    using Block = std::function<void(const std::string& name)>;
    static constexpr int64_t kNameLength = 10;

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }
    const std::vector<std::string>& titles() const { return _titles; }
    UIButton::Ptr selectBtn() const { return _selectBtn.lock(); }
    const XXTextField::Ptr& nameField() const { return _nameField; }
    const UIView::Ptr& conView() const { return _conView; }
    const UIButton::Ptr& sureButton() const { return _sureButton; }
    const UILabel::Ptr& recommandLab() const { return _recommandLab; }
    const UIButton::Ptr& clearButton() const { return _clearButton; }
    // The preset buttons, by index.
    const std::vector<UIButton::Ptr>& presetButtons() const { return _presets; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void textChanged(const std::string& text);
    void presetClick(const UIButton::Ptr& button);
    void clearClick();
    void sureClick();

private:
    void buildPresets();
    void setSureEnabled(const std::string& text);

    std::string _name;
    Block _block;
    std::vector<std::string> _titles;
    std::weak_ptr<UIButton> _selectBtn;
    XXTextField::Ptr _nameField;
    UIView::Ptr _conView, _rightView;
    UIButton::Ptr _sureButton, _clearButton;
    UILabel::Ptr _recommandLab;
    std::vector<UIButton::Ptr> _presets;
};
