#pragma once
// The application's modal alert: a white box over a dimming veil on the application delegate's window
// (view tag 100002), with a title, a middle part chosen by the content type and a row of buttons; the
// pressed button's index reaches the click block after the alert is gone.
//
// Content types: 0 message (and any value above 5), 1 check box, 2 one empty input (the content is its
// placeholder), 3 one pre-filled input, 4 a read-only line over an empty input (the user-name and
// password prompt: the entry is secure, an optional eye reveals it), 5 two pre-filled inputs. The input types raise
// the box while the keyboard shows and keep the device's orientation notifications off meanwhile; they
// come back when the keyboard hides or the alert closes. A single button always stays enabled, so an
// input alert can always be closed; with several, the last (sureButton) is enabled exactly while the
// main field holds text. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"
#include "common/alerts/DeviceOrientationPause.h"
#include "common/controls/XXTextField.h"

#include "Foundation/Forward.h"
#include "Masonry/Forward.h"
#include "UIKit/Forward.h"

class SAAlertView : public UIView, public UITextFieldDelegate {
public:
    using Ptr = std::shared_ptr<SAAlertView>;
    using Text = std::optional<std::string>;  // nullopt: the field does not exist
    using ButtonClickedBlock = std::function<void(NSInteger index)>;
    using ButtonClickedNeedTextBlock = std::function<void(NSInteger index, const Text& firstText, const Text& mainText)>;
    using TagSelectedBlock = std::function<void(bool selected)>;
    using InputChangedBlock = std::function<void(const std::string& text)>;
    using TwoInputChangedBlock = std::function<void(const std::string& firstText, const std::string& mainText)>;

    static constexpr NSInteger alertTag = 100002;
    static constexpr NSInteger firstButtonTag = 1000;
    static constexpr NSInteger defaultInputLength = 10;

    // Each builds the alert, lays it over the application delegate's window, pops it in (0.2 s) and
    // returns without waiting.
    // Type 0: message and question.
    static Ptr showWithTitle(const std::string& title, const std::string& content,
                             const std::vector<std::string>& buttonTitles, ButtonClickedBlock buttonClickedBlock);
    // Type 1: a check box titled selectTitle.
    static Ptr showWithTitle(const std::string& title, const std::string& selectTitle,
                             const std::vector<std::string>& buttonTitles, TagSelectedBlock tagSelectedBlock,
                             ButtonClickedBlock buttonClickedBlock);
    // Type 2: an empty input with inputTitle as placeholder.
    static Ptr showWithTitleInputTitle(const std::string& title, const std::string& inputTitle, NSInteger inputLength,
                                       const std::vector<std::string>& buttonTitles,
                                       InputChangedBlock inputChangedBlock, ButtonClickedBlock buttonClickedBlock);
    // Type 3: an input pre-filled with inputText (optionally with a placeholder).
    static Ptr showWithTitleInputText(const std::string& title, const std::string& inputText, NSInteger inputLength,
                                      const std::vector<std::string>& buttonTitles,
                                      InputChangedBlock inputChangedBlock, ButtonClickedBlock buttonClickedBlock);
    static Ptr showWithTitleInputText(const std::string& title, const std::string& inputText,
                                      const std::string& placeHolder, NSInteger inputLength,
                                      const std::vector<std::string>& buttonTitles,
                                      InputChangedBlock inputChangedBlock, ButtonClickedBlock buttonClickedBlock);
    // Type 4: description, read-only contentText, empty input with inputTitle as placeholder.
    static Ptr showWithTitleDesContentText(const std::string& title, const std::string& des,
                                           const std::string& contentText, const std::string& inputTitle,
                                           NSInteger inputLength, const std::vector<std::string>& buttonTitles,
                                           TwoInputChangedBlock inputChangedBlock,
                                           ButtonClickedNeedTextBlock buttonClickedBlock);
    // Type 4 with the read-only line's background colour and the password eye (secure entry from start).
    static Ptr showWithTitleM(const std::string& title, const std::string& des, const std::string& contentText,
                              const std::string& inputTitle, NSInteger inputLength,
                              const std::vector<std::string>& buttonTitles, UIColor::Ptr fBackGroundColor,
                              bool needEye, TwoInputChangedBlock inputChangedBlock,
                              ButtonClickedNeedTextBlock buttonClickedBlock);
    // Type 5: two pre-filled fields (the first read-only until a caller changes it).
    static Ptr showWithTitleDesEditContentText(const std::string& title, const std::string& des,
                                               const std::string& editContentText, const std::string& editInputTitle,
                                               NSInteger inputLength, const std::vector<std::string>& buttonTitles,
                                               TwoInputChangedBlock inputChangedBlock,
                                               ButtonClickedNeedTextBlock buttonClickedBlock);
    static Ptr showWithTitleDesEditContentText(const std::string& title, const std::string& des,
                                               const std::string& editContentText, const std::string& editInputTitle,
                                               NSInteger inputLength, NSInteger subInputLength,
                                               const std::vector<std::string>& buttonTitles,
                                               TwoInputChangedBlock inputChangedBlock,
                                               ButtonClickedNeedTextBlock buttonClickedBlock);
    // The biometric prompt: an icon, the title and buttons 50 high.
    static Ptr showTouchIDWithTitle(const std::string& title, const std::vector<std::string>& buttonTitles,
                                    ButtonClickedBlock buttonClickedBlock);

    // Initialisers; all end in the full one. The first: no description or default content, limit 10.
    void initWithContentType(NSUInteger contentType, const std::string& title, const std::string& content,
                             const std::vector<std::string>& buttonTitles, ButtonClickedBlock buttonClickedBlock);
    void initWithContentType(NSUInteger contentType, const std::string& title, const std::string& content,
                             const std::string& placeHolder, NSInteger maxLength,
                             const std::vector<std::string>& buttonTitles, ButtonClickedBlock buttonClickedBlock);
    void initWithContentType(NSUInteger contentType, const std::string& title, const std::string& des,
                             const std::string& defalutContent, const std::string& content,
                             const std::string& placeHolder, const std::vector<std::string>& buttonTitles,
                             NSInteger maxLength, ButtonClickedBlock buttonClickedBlock,
                             ButtonClickedNeedTextBlock buttonClickedNeedTextBlock);
    void initWithContentType(NSUInteger contentType, const std::string& title, const std::string& des,
                             const std::string& defalutContent, const std::string& content,
                             const std::string& placeHolder, const std::vector<std::string>& buttonTitles,
                             NSInteger maxLength, UIColor::Ptr fBackGroundColor, bool needEye,
                             ButtonClickedBlock buttonClickedBlock,
                             ButtonClickedNeedTextBlock buttonClickedNeedTextBlock);
    // The biometric prompt.
    void initWithTitle(const std::string& title, const std::vector<std::string>& buttonTitles,
                       ButtonClickedBlock buttonClickedBlock);
    ~SAAlertView() override;

    // The upper field of types 4 and 5, the main field of types 2 to 5; nil otherwise (held weakly, the
    // box owns them).
    XXTextField::Ptr inputTextField0() const { return _inputTextField0.lock(); }
    XXTextField::Ptr inputTextField() const { return _inputTextField.lock(); }
    // The last button when there are two or more, else nil (and nil in the biometric prompt).
    const std::shared_ptr<UIButton>& sureButton() const { return _sureButton; }
    // YES: buttons other than the first leave the alert on screen.
    bool notAutoHidden() const { return _notAutoHidden; }
    void setNotAutoHidden(bool notAutoHidden) { _notAutoHidden = notAutoHidden; }
    NSInteger buttonCount() const { return _buttonCount; }
    // Character limit of the main field as last set.
    NSInteger inputLenth() const { return _inputLenth; }
    void setInputLenth(NSInteger length);
    NSInteger subInputLenth() const { return _subInputLenth; }
    void setSubInputLenth(NSInteger length);
    // The white box.
    const UIView::Ptr& contentView() const { return _contentView; }
    const TagSelectedBlock& tagSelectedBlock() const { return _tagSelectedBlock; }
    void setTagSelectedBlock(TagSelectedBlock block) { _tagSelectedBlock = std::move(block); }
    const ButtonClickedBlock& buttonClickedBlock() const { return _buttonClickedBlock; }
    void setButtonClickedBlock(ButtonClickedBlock block) { _buttonClickedBlock = std::move(block); }
    const ButtonClickedNeedTextBlock& buttonClickedNeedTextBlock() const { return _buttonClickedNeedTextBlock; }
    void setButtonClickedNeedTextBlock(ButtonClickedNeedTextBlock block) { _buttonClickedNeedTextBlock = std::move(block); }
    const InputChangedBlock& inputChangedBlock() const { return _inputChangedBlock; }
    void setInputChangedBlock(InputChangedBlock block) { _inputChangedBlock = std::move(block); }
    const TwoInputChangedBlock& twoInputChangedBlock() const { return _twoInputChangedBlock; }
    void setTwoInputChangedBlock(TwoInputChangedBlock block) { _twoInputChangedBlock = std::move(block); }
    // Kept for callers; the alert never reads it.
    const std::string& placeHolder() const { return _placeHolder; }
    void setPlaceHolder(const std::string& placeHolder) { _placeHolder = placeHolder; }
    // Whether the box stands raised for the keyboard.
    bool isRaisedForKeyboard() const { return _raised; }

    // Restyles the buttons: the one at the index as the main button, the others plainly.
    void setMainButtonIndex(NSInteger index);
    // The targets of the alert's buttons: closes the alert (see notAutoHidden), then reports the index.
    void buttonClicked(const std::shared_ptr<UIButton>& button);
    void selButtonAction(const std::shared_ptr<UIButton>& button);
    void showHiddenPwd(const std::shared_ptr<UIButton>& button);
    // After every change of the main field (its own limits applied).
    void changedTextField(UITextField& field);
    void keyboardWillShow(const NSNotification& notification);
    void keyboardWillHide(const NSNotification& notification);
    // The input rule for a field whose delegate a caller set to the alert.
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;
    // Non-zero bytes of the text's UTF-16 form, plus one.
    static NSInteger convertToInt(const std::string& text);

    // Leaving the window (however it is removed) lets the orientation notifications flow again.
    void didMoveToSuperview() override;

private:
    void buildBox(bool biometric);
    UIView::Ptr makeTitle(const std::string& title, CGFloat topOffset, const UIView::Ptr& below);
    XXTextField::Ptr makeField();
    void addButtons(const std::vector<std::string>& titles, const UIView::Ptr& divider, CGFloat height,
                    bool lastEnabled, bool storeSure);
    void observeKeyboard();
    void moveBoxForKeyboard(const NSNotification& notification, bool raised);
    std::shared_ptr<SAAlertView> self();

    NSUInteger _contentType = 0;
    std::weak_ptr<XXTextField> _inputTextField0;
    std::weak_ptr<XXTextField> _inputTextField;
    std::shared_ptr<UIButton> _sureButton;
    bool _notAutoHidden = false;
    NSInteger _buttonCount = 0;
    NSInteger _inputLenth = 0;
    NSInteger _subInputLenth = 0;
    UIView::Ptr _contentView;
    TagSelectedBlock _tagSelectedBlock;
    ButtonClickedBlock _buttonClickedBlock;
    ButtonClickedNeedTextBlock _buttonClickedNeedTextBlock;
    InputChangedBlock _inputChangedBlock;
    TwoInputChangedBlock _twoInputChangedBlock;
    std::string _placeHolder;
    std::shared_ptr<MASConstraint> _centerY;
    bool _raised = false;
    bool _observesKeyboard = false;
    DeviceOrientationPause _orientationPause;
};
