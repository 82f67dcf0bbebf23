#pragma once
// The one cell of the form tables: shows an LVFormItemModel by its cellType (a default row with icon,
// title, accessory and detail; a show row of tips; the edit, text-view, submit, avatar and credentials
// rows) and reports switch, text, button and picture events to its delegate and the row's blocks.
//
// Pages dequeue it under reuseIdentifier, set userInteractionEnabled from the row's userInterface, then
// delegate, indexPath and last item: setting item builds the content from nothing, so a reused cell
// keeps no view of its previous row except the kept arrow, switch and input views.

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "common/cells/LVFormItemModel.h"

#include "UIKit/Forward.h"

class LQXSwitch;

// What the cell tells its owner. Every method is optional.
class FormCellDelegate {
public:
    virtual ~FormCellDelegate() = default;
    // The switch accessory was turned; the row's gender is left for the owner to write.
    virtual void switchValueChanged(bool /*isOn*/, const LVFormItemModel::Ptr& /*model*/, const NSIndexPath& /*indexPath*/) {}
    // The text of an edit or text-view row changed or its editing ended; the row's inputTextStr already
    // holds the text. The cell writes the row only for a delegate that takes these calls.
    virtual void textChangedWithModel(const LVFormItemModel::Ptr& /*model*/, const NSIndexPath& /*indexPath*/) {}
    virtual bool respondsToTextChangedWithModel() const { return false; }
    virtual void submitAction() {}
    virtual void changeAvatarActionWithModel(const LVFormItemModel::Ptr& /*model*/, const NSIndexPath& /*indexPath*/) {}
    virtual void changeCredentialsActionWithModel(const LVFormItemModel::Ptr& /*model*/,
                                                  const NSIndexPath& /*indexPath*/) {}
};

class LVFormTableViewCell : public UITableViewCell, public UITextFieldDelegate, public UITextViewDelegate {
public:
    using Ptr = std::shared_ptr<LVFormTableViewCell>;
    static constexpr const char* reuseIdentifier = "LVFormTableViewCell";

    const LVFormItemModel::Ptr& item() const { return _item; }
    // Stores the row, turns the selection style off and builds the content for the row's kind.
    void setItem(LVFormItemModel::Ptr item);
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    std::weak_ptr<FormCellDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<FormCellDelegate> delegate) { _delegate = std::move(delegate); }

    // Made anew by every configuration that shows them (nil otherwise).
    const std::shared_ptr<UILabel>& funcNameLabel() const { return _funcNameLabel; }
    const std::shared_ptr<UIImageView>& imgView() const { return _imgView; }
    const std::shared_ptr<UILabel>& detailLabel() const { return _detailLabel; }
    const std::shared_ptr<UIImageView>& detailImageView() const { return _detailImageView; }
    const std::shared_ptr<UILabel>& danTipsLab() const { return _danTipsLab; }
    const std::shared_ptr<UIButton>& submitBtn() const { return _submitBtn; }
    const std::shared_ptr<UIImageView>& avatarImgView() const { return _avatarImgView; }
    const std::shared_ptr<UILabel>& avatarTipsLab() const { return _avatarTipsLab; }
    const std::shared_ptr<UIImageView>& cerdentialsImgView() const { return _cerdentialsImgView; }
    const std::shared_ptr<UILabel>& cerdentialsTipsLab() const { return _cerdentialsTipsLab; }
    const UIView::Ptr& bottomLine() const { return _bottomLine; }
    // Made on first use and kept for the cell's life.
    std::shared_ptr<UIImageView> indicator();
    std::shared_ptr<LQXSwitch> aswitch();
    std::shared_ptr<UITextField> inputTextField();
    std::shared_ptr<UITextView> inputTextView();
    std::shared_ptr<UILabel> inpitTextViewPlaceholder();

    // The size of the text in the font, unbounded, laid out from the line-fragment origin.
    static CGSize sizeForTitle(const std::string& title, const UIFont::Ptr& font);
    // YES for nil, NSNull and the empty text.
    static bool check_strEmpty(const PlistValue& object);

    // Actions: the row's block first (where it has one), then the delegate.
    void changeAvatarAction();
    void changeCredentialsAction();
    void switchTouched(const std::shared_ptr<LQXSwitch>& sender);
    void didClickSubmitBtnAction();
    void changedTextField(const std::shared_ptr<UITextField>& textField);

    // Text field and text view delegate.
    bool textFieldShouldEndEditing(UITextField& textField) override;
    bool textFieldShouldReturn(UITextField& textField) override;
    bool textViewShouldBeginEditing(UITextView& textView) override;
    bool textViewShouldEndEditing(UITextView& textView) override;
    void textViewDidEndEditing(UITextView& textView) override;
    void textViewDidChange(UITextView& textView) override;
    // A line break ends editing; every change is allowed.
    bool shouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& replacement) override;

    // Centres the switch, the icon and the detail image vertically on the content view on every pass.
    void layoutSubviews() override;

private:
    void updateUIDefault();
    void updateUIShow();
    void updateUIEdit();
    void updateUIEditTextView();
    void updateUISubmit();
    void updateUIAvatar();
    void updateUICredentials();

    void clearContent();
    void setupImgView();
    void setupFuncLabel();
    void setupAccessoryType();
    void setupIndicator(CGFloat rightInset);
    void setupSwitch();
    void setupAccessoryAvarar();
    void setupDetailText();
    void setupDetailImage();
    void setInputTextField();
    void setInputTextView();
    void setInputTextViewPlacholder();
    void setBottomLine();
    void placeDetailImage();
    // A picture view in the content view that runs action when tapped.
    std::shared_ptr<UIImageView> addTappablePicture(void (LVFormTableViewCell::*action)(), const char* selector,
                                                    const std::string& address, const UIImage::Ptr& placeholder,
                                                    bool percentEncoded);
    // The picture at the address (the placeholder meanwhile, and kept when the address gives nothing).
    void loadPicture(const std::shared_ptr<UIImageView>& view, const std::string& address, const UIImage::Ptr& placeholder,
                     bool percentEncoded);
    void reportTextChange(const std::string& text);
    std::shared_ptr<FormCellDelegate> delegateObject() const { return _delegate.lock(); }

    LVFormItemModel::Ptr _item;
    NSIndexPath _indexPath;
    std::weak_ptr<FormCellDelegate> _delegate;
    std::shared_ptr<UILabel> _funcNameLabel, _detailLabel, _danTipsLab, _avatarTipsLab, _cerdentialsTipsLab;
    std::shared_ptr<UIImageView> _imgView, _detailImageView, _avatarImgView, _cerdentialsImgView;
    std::shared_ptr<UIButton> _submitBtn;
    UIView::Ptr _bottomLine;
    std::shared_ptr<UIImageView> _indicator;
    std::shared_ptr<LQXSwitch> _aswitch;
    std::shared_ptr<UITextField> _inputTextField;
    std::shared_ptr<UITextView> _inputTextView;
    std::shared_ptr<UILabel> _inpitTextViewPlaceholder;
    // While the content is built: a switch set from the row reports nothing.
    bool _configuring = false;
    // A show row colours the whole cell; the next configuration gives the plain background back.
    UIColor::Ptr _plainBackground;
    bool _showBackground = false;
};
