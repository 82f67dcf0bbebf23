/*
 * Turns one form row into views and sends what the user does with them back to the page. Setting
 * the row empties the content view, then runs one builder chosen by the row's kind; builders share
 * small setup steps, and later steps anchor to views made by earlier ones, so their order matters.
 * Masonry constraints place most views, while the icon, switch and detail image get frames that
 * are corrected on layout. Touches and edits come back through handlers holding the cell weakly,
 * then go to the row's block or text and to the delegate.
 */
#include "common/cells/LVFormTableViewCell.h"

#include <cfloat>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Masonry/MASConstraintMaker.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "SDWebImage/UIImageView+WebCache.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "common/controls/LQXSwitch.h"
#include "UIKit/UITapGestureRecognizer.h"

namespace {

// Channels are given on the 0 to 255 scale and divided as floating point, so 153 becomes 0.6;
// alpha is already a fraction from 0 to 1.
UIColor::Ptr formRgb(int red, int green, int blue, CGFloat alpha = 1) {
    return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

UIColor::Ptr formHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }

// Both arguments are evaluated before the call, so the fallback is built even when the row has its
// own value. The result is a copy, which lets callers pass a temporary as the fallback.
template <class T> T orDefault(const T& value, const T& fallback) { return value ? value : fallback; }

// The label belongs to no view yet. Callers add it to the content view before making constraints,
// since Masonry needs a common superview for the views it ties together.
std::shared_ptr<UILabel> makeFormLabel(const std::string& text, const UIFont::Ptr& font, const UIColor::Ptr& color) {
    auto label = NSNew<UILabel>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

// The prompt beside a picture row: the row's own, or the common one when it has none.
std::string tipsOrDefault(const std::string& tips) {
    // The key is looked up exactly as spelt here, so it can change only together with the strings
    // tables.
    return LVString::lv_checkEmptyWithString(tips) ? NSLocalizedString("lvfrom_select_image", "") : tips;
}

}  // namespace

// Configuration.

void LVFormTableViewCell::setItem(LVFormItemModel::Ptr item) {
    // The row is stored before anything is built because the builders read it from the member. A
    // nil row still clears the cell, and the return below comes before cellType is read.
    _item = std::move(item);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    clearContent();
    if (!_item) return;
    // Covers events raised synchronously while the builder runs, such as a value change caused by
    // setOn in setupSwitch; switchTouched drops those.
    _configuring = true;
    switch (_item->cellType) {
    case LVFormItemModel::Edit: updateUIEdit(); break;
    case LVFormItemModel::Show: updateUIShow(); break;
    case LVFormItemModel::Avatar: updateUIAvatar(); break;
    case LVFormItemModel::Credentials: updateUICredentials(); break;
    case LVFormItemModel::Submit: updateUISubmit(); break;
    case LVFormItemModel::TextView: updateUIEditTextView(); break;
    // Takes kind 0 and also any number outside the enumeration, so an unknown kind is shown as a
    // default row.
    default: updateUIDefault(); break;
    }
    _configuring = false;
    // The builders place the icon, switch and detail image from the present bounds, which may
    // belong to another row height; the layout pass asked for here corrects them.
    setNeedsLayout();
}

// Every builder starts from an empty content view; the views of the previous row go with it, and the
// cell's background returns from a show row's band.
void LVFormTableViewCell::clearContent() {
    // Plain auto makes a copy of the list, so removing views cannot disturb the loop that walks
    // it.
    const auto views = contentView()->subviews();
    for (const auto& view : views) view->removeFromSuperview();
    // Later steps test _imgView and _funcNameLabel to choose their anchors, so a pointer left from
    // the previous row would tie new constraints to a view no longer in the content view. The kept
    // views are taken off the content view too, but their pointers stay for the next use.
    _funcNameLabel = _detailLabel = _danTipsLab = _avatarTipsLab = _cerdentialsTipsLab = nullptr;
    _imgView = _detailImageView = _avatarImgView = _cerdentialsImgView = nullptr;
    _submitBtn = nullptr;
    _bottomLine = nullptr;
    // The plain colour is recorded only when the cell does not carry a band. With two show rows in
    // a row, the first pass saves the plain colour and the second restores it before painting
    // again, so a band is never saved as the plain colour.
    if (_showBackground) {
        setBackgroundColor(_plainBackground);
        _showBackground = false;
    } else {
        _plainBackground = backgroundColor();
    }
}

// The icon comes first because the title and the bottom line start at its right edge. The
// accessory comes before the detail text and image because both are placed against it.
void LVFormTableViewCell::updateUIDefault() {
    setupImgView();
    setupFuncLabel();
    setupAccessoryType();
    setupDetailText();
    setupDetailImage();
    setBottomLine();
}

// The flag tells the next clearContent to restore the saved background instead of recording the
// band as the plain one.
void LVFormTableViewCell::updateUIShow() {
    _showBackground = true;
    setBackgroundColor(orDefault(_item->tipsBackColor, UIColor::groupTableViewBackgroundColor()));
    _danTipsLab = makeFormLabel(_item->tipsStr, UIFont::systemFontOfSize(14), orDefault(_item->tipsTitleColor, formHexColor("#999999")));
    // Zero lifts the line limit, so long tips wrap between the two 12-point side margins.
    _danTipsLab->setNumberOfLines(0);
    auto content = contentView();
    content->addSubview(_danTipsLab);
    mas_makeConstraints(_danTipsLab, [&](MASConstraintMaker& make) {
        make.left().top().equalTo(content).offset(12);
        make.right().equalTo(content).offset(-12);
    });
    setBottomLine();
}

// Without an icon _imgView stays nil, and the title and bottom line start at the content's left
// edge instead.
void LVFormTableViewCell::setupImgView() {
    if (!_item->img) return;
    _imgView = NSAlloc<UIImageView>();
    _imgView->initWithImage(_item->img);
    CGRect frame = _imgView->frame();
    // The view takes its size from the picture, so only the origin is set. A 24-point icon in a
    // 48-point content view gets y = 24 - 12 = 12; layoutSubviews works y out again when the
    // height changes.
    frame.origin.x = 15;
    frame.origin.y = contentView()->bounds().size.height / 2 - frame.size.height / 2;
    _imgView->setFrame(frame);
    contentView()->addSubview(_imgView);
}

void LVFormTableViewCell::setupFuncLabel() {
    if (_item->funcName.empty()) return;
    auto font = orDefault(_item->funcNamefont, UIFont::boldSystemFontOfSize(16));
    _funcNameLabel = makeFormLabel(_item->funcName, font, orDefault(_item->funcNameColor, formRgb(25, 31, 37)));
    auto content = contentView();
    content->addSubview(_funcNameLabel);
    // Measured in the very font the label uses. The constraints below round the size up, say 63.2
    // to 64, because a label even slightly narrower than its text would cut it off.
    CGSize size = sizeForTitle(_item->funcName, font);
    bool textView = _item->cellType == LVFormItemModel::TextView;
    mas_makeConstraints(_funcNameLabel, [&](MASConstraintMaker& make) {
        if (_imgView)
            make.left().equalTo(mas_right(_imgView)).offset(15);
        else
            make.left().equalTo(content).offset(15);
        // A text-view row keeps its title at the top to leave the space below for the input; in
        // the other rows that use this step the title is centred.
        if (textView)
            make.top().equalTo(content).offset(14);
        else
            make.centerY().equalTo(content);
        make.width().equalTo(std::ceil(size.width));
        make.height().equalTo(std::ceil(size.height));
    });
}

void LVFormTableViewCell::setupAccessoryType() {
    // A row without an accessory, or with an unknown number, adds nothing, and its detail text and
    // image then go to the right edge.
    switch (_item->accessoryType) {
    case LVFormItemModel::AccessoryArrow: setupIndicator(13); break;
    case LVFormItemModel::AccessorySwitch: setupSwitch(); break;
    case LVFormItemModel::AccessoryAvatar: setupAccessoryAvarar(); break;
    default: break;
    }
}

// The inset is a positive distance and is negated because Masonry offsets grow to the right. The
// arrow is shared by two accessories with different insets, 13 and 15, so its constraints are
// remade rather than added to. It must be in the view tree first, as they refer to the cell
// itself.
void LVFormTableViewCell::setupIndicator(CGFloat rightInset) {
    auto arrow = indicator();
    contentView()->addSubview(arrow);
    auto cell = self<UIView>();
    mas_remakeConstraints(arrow, [&](MASConstraintMaker& make) {
        make.centerY().equalTo(cell);
        make.right().equalTo(cell).offset(-rightInset);
    });
}

void LVFormTableViewCell::setupSwitch() {
    auto control = aswitch();
    contentView()->addSubview(control);
    // Only y is worked out here; x stays as aswitch() set it when the switch was made.
    CGRect frame = control->frame();
    frame.origin.y = contentView()->bounds().size.height / 2 - frame.size.height / 2;
    control->setFrame(frame);
    control->setOn(_item->gender, true);
}

void LVFormTableViewCell::setupAccessoryAvarar() {
    // The arrow goes in first because the picture's right edge is tied to the arrow's left edge.
    setupIndicator(15);
    // The last argument is false, so this address is used as it stands, unlike those of the avatar
    // and credentials rows.
    _avatarImgView = addTappablePicture(&LVFormTableViewCell::changeAvatarAction, "changeAvatarAction",
                                        _item->avatarImgUrl, _item->avatarImg, false);
    auto arrow = indicator();
    mas_makeConstraints(_avatarImgView, [&](MASConstraintMaker& make) {
        make.centerY().equalTo(contentView());
        make.width().height().equalTo(lvAdaptedWidth(40));
        make.right().equalTo(mas_left(arrow)).offset(-lvAdaptedWidth(10));
    });
    // The radius is taken from 20, half of the 40 used for the side, which makes the picture
    // round; clipping is needed for the image to follow the corners.
    _avatarImgView->layer()->setCornerRadius(lvAdaptedWidth(20));
    _avatarImgView->setClipsToBounds(true);
}

void LVFormTableViewCell::setupDetailText() {
    if (_item->detailText.empty()) return;
    auto font = orDefault(_item->detailTextfont, UIFont::systemFontOfSize(14));
    _detailLabel = makeFormLabel(_item->detailText, font, orDefault(_item->detailTextColor, formRgb(153, 153, 153)));
    auto content = contentView();
    content->addSubview(_detailLabel);
    CGSize size = sizeForTitle(_item->detailText, font);
    mas_makeConstraints(_detailLabel, [&](MASConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.width().equalTo(std::ceil(size.width));
        make.height().equalTo(std::ceil(size.height));
        // The label ends left of whatever accessory the row has. The members can be read directly
        // here because setupAccessoryType has already made the view for the same accessoryType.
        switch (_item->accessoryType) {
        case LVFormItemModel::AccessoryArrow: make.right().equalTo(mas_left(_indicator)).offset(-8); break;
        case LVFormItemModel::AccessorySwitch: make.right().equalTo(mas_left(_aswitch)).offset(-4); break;
        // No page pairs a detail text with the avatar; it ends left of the picture.
        case LVFormItemModel::AccessoryAvatar: make.right().equalTo(mas_left(_avatarImgView)).offset(-8); break;
        default: make.right().equalTo(content).offset(-15); break;
        }
    });
}

void LVFormTableViewCell::setupDetailImage() {
    if (!_item->detailImage) return;
    _detailImageView = NSAlloc<UIImageView>();
    _detailImageView->initWithImage(_item->detailImage);
    contentView()->addSubview(_detailImageView);
    // A first placement only: the arrow's constraints may not be solved yet, so layoutSubviews
    // repeats it.
    placeDetailImage();
}

// The detail image stands left of the accessory, whose place is known only once the content is laid
// out: it is placed again on every layout pass.
void LVFormTableViewCell::placeDetailImage() {
    // Every layout pass comes here, including those of rows without a detail image and of a cell
    // with no row.
    if (!_detailImageView || !_item) return;
    CGRect frame = _detailImageView->frame();
    const CGFloat width = frame.size.width;
    frame.origin.y = contentView()->bounds().size.height / 2 - frame.size.height / 2;
    // The image ends 10 points left of the arrow or switch: an arrow at x = 340 and an image 20
    // wide give 340 - 20 - 10 = 310. With no accessory the screen width counts, not the content
    // view's: 375 - 20 - 12 = 343.
    switch (_item->accessoryType) {
    case LVFormItemModel::AccessoryArrow: frame.origin.x = _indicator->frame().origin.x - width - 10; break;
    case LVFormItemModel::AccessorySwitch: frame.origin.x = _aswitch->frame().origin.x - width - 10; break;
    case LVFormItemModel::AccessoryAvatar: break;
    default: frame.origin.x = UIScreen::mainScreen()->bounds().size.width - width - 12; break;
    }
    _detailImageView->setFrame(frame);
}

// The line is made for every row that calls this and merely hidden when showLine is off, so
// bottomLine() is not nil for them. Its left edge follows the same rule as the title's, so the two
// line up.
void LVFormTableViewCell::setBottomLine() {
    _bottomLine = NSNew<UIView>();
    _bottomLine->setHidden(!_item->showLine);
    _bottomLine->setBackgroundColor(formRgb(237, 237, 238));
    auto content = contentView();
    content->addSubview(_bottomLine);
    mas_makeConstraints(_bottomLine, [&](MASConstraintMaker& make) {
        make.bottom().right().equalTo(content);
        make.height().equalTo(0.5);
        if (_imgView)
            make.left().equalTo(mas_right(_imgView)).offset(15);
        else
            make.left().equalTo(content).offset(15);
    });
}

// Input and media rows.

void LVFormTableViewCell::updateUIEdit() {
    setupImgView();
    setupFuncLabel();
    setInputTextField();
    setBottomLine();
}

void LVFormTableViewCell::setInputTextField() {
    auto field = inputTextField();
    auto content = contentView();
    content->addSubview(field);
    field->setFont(orDefault(_item->inputTextfont, UIFont::systemFontOfSize(14)));
    field->setPlaceholder(_item->inputTextPlaceStr);
    // Always written, so a reused cell never shows (and hands back) the previous row's text.
    field->setText(_item->inputTextStr);
    // The field outlives the row, so its constraints are replaced; adding a second set could clash
    // with one still installed.
    mas_remakeConstraints(field, [&](MASConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.right().equalTo(content).offset(-17);
    });
}

// The title must exist before the input is placed below it, and the placeholder is added after the
// text view so that it lies on top.
void LVFormTableViewCell::updateUIEditTextView() {
    setupImgView();
    setupFuncLabel();
    setInputTextView();
    setInputTextViewPlacholder();
    setBottomLine();
}

void LVFormTableViewCell::setInputTextView() {
    auto textView = inputTextView();
    auto content = contentView();
    content->addSubview(textView);
    textView->setFont(orDefault(_item->inputTextfont, UIFont::systemFontOfSize(14)));
    textView->setText(_item->inputTextStr);
    mas_remakeConstraints(textView, [&](MASConstraintMaker& make) {
        make.left().equalTo(content).offset(12);
        make.right().equalTo(content).offset(-12);
        // A row without a title leaves _funcNameLabel nil, and the input then starts from the top
        // of the content.
        if (_funcNameLabel)
            make.top().equalTo(mas_bottom(_funcNameLabel)).offset(10);
        else
            make.top().equalTo(content).offset(10);
        make.bottom().equalTo(content).offset(-12);
    });
}

void LVFormTableViewCell::setInputTextViewPlacholder() {
    auto placeholder = inpitTextViewPlaceholder();
    auto content = contentView();
    content->addSubview(placeholder);
    placeholder->setFont(orDefault(_item->inputTextfont, UIFont::systemFontOfSize(14)));
    placeholder->setText(_item->inputTextPlaceStr);
    // Setting a UITextView's text from code does not call its delegate, so the placeholder's
    // visibility has to be settled here.
    placeholder->setHidden(!check_strEmpty(_item->inputTextStr));
    // These offsets go with those of the text view: 16 against 12 from the left and 18 against 10
    // from the top put the placeholder 4 points in and 8 down from the text view's corner. Change
    // both sets together.
    mas_remakeConstraints(placeholder, [&](MASConstraintMaker& make) {
        make.left().equalTo(content).offset(16);
        if (_funcNameLabel)
            make.top().equalTo(mas_bottom(_funcNameLabel)).offset(18);
        else
            make.top().equalTo(content).offset(18);
    });
}

void LVFormTableViewCell::updateUISubmit() {
    _submitBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _submitBtn->setUserInteractionEnabled(true);
    _submitBtn->setBackgroundColor(orDefault(_item->submitBtnBackColor, formHexColor("#efefef")));
    _submitBtn->setTitle(_item->submitBtnStr, UIControlStateNormal);
    _submitBtn->setTitleColor(orDefault(_item->submitBtnTextColor, UIColor::darkGrayColor()), UIControlStateNormal);
    _submitBtn->titleLabel()->setFont(orDefault(_item->submitBtnfont, UIFont::systemFontOfSize(14)));
    // The cell owns the button and the button keeps this handler, so a strong capture would keep
    // the cell alive for good.
    auto weakSelf = NSWeak(this);
    _submitBtn->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto cell = weakSelf.lock()) cell->didClickSubmitBtnAction();
        },
        UIControlEventTouchUpInside, "didClickSubmitBtnAction");
    auto content = contentView();
    content->addSubview(_submitBtn);
    _submitBtn->layer()->setCornerRadius(lvAdaptedWidth(45) / 2);
    _submitBtn->setClipsToBounds(true);
    const CGFloat height = lvAdaptedWidth(44);
    // The space left over is halved and used as the bottom margin: a cellHeight of 64 and a button
    // of 44 give 10 below and 10 above. This holds only when cellHeight is the height the table
    // really gives the row.
    const CGFloat lift = (_item->cellHeight - height) / 2;
    mas_makeConstraints(_submitBtn, [&](MASConstraintMaker& make) {
        make.width().equalTo(lvAdaptedWidth(335));
        make.height().equalTo(height);
        make.centerX().equalTo(content);
        make.bottom().equalTo(content).offset(-lift);
    });
}

void LVFormTableViewCell::updateUIAvatar() {
    auto content = contentView();
    _avatarImgView = addTappablePicture(&LVFormTableViewCell::changeAvatarAction, "changeAvatarAction",
                                        _item->avatarImgUrl, _item->avatarImg, true);
    _avatarTipsLab =
        makeFormLabel(tipsOrDefault(_item->avatarTips), UIFont::systemFontOfSize(14), formRgb(142, 142, 142));
    content->addSubview(_avatarTipsLab);

    // Only the width is fixed; the height is what the cell leaves between the two 12-point
    // margins. A content view 76 points high gives a picture 52 high.
    mas_makeConstraints(_avatarImgView, [&](MASConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.left().equalTo(content).offset(15);
        make.width().equalTo(lvAdaptedWidth(52));
        make.top().equalTo(content).offset(12);
        make.bottom().equalTo(content).offset(-12);
    });
    mas_makeConstraints(_avatarTipsLab, [&](MASConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.left().equalTo(mas_right(_avatarImgView)).offset(8);
    });
    setBottomLine();
}

void LVFormTableViewCell::updateUICredentials() {
    auto content = contentView();
    _cerdentialsImgView = addTappablePicture(&LVFormTableViewCell::changeCredentialsAction, "changeCredentialsAction",
                                             _item->cerdentialsImgUrl, _item->cerdentialsImg, true);
    _cerdentialsTipsLab = makeFormLabel(tipsOrDefault(_item->cerdentialsTips), UIFont::systemFontOfSize(16), formHexColor("#666666"));
    content->addSubview(_cerdentialsTipsLab);

    mas_makeConstraints(_cerdentialsTipsLab, [&](MASConstraintMaker& make) {
        make.top().left().equalTo(content).offset(lvAdaptedWidth(12));
    });
    // With a screen 375 wide and a scaled margin of 80, the picture is 295 wide and 295 * 2 / 3,
    // about 196.7, high. It hangs below the tips label, so both must be in the content view before
    // these constraints are made.
    const CGFloat width = lvScreenWidth() - lvAdaptedWidth(80);
    mas_makeConstraints(_cerdentialsImgView, [&](MASConstraintMaker& make) {
        make.centerX().equalTo(content);
        make.width().equalTo(width);
        make.height().equalTo(width * 2 / 3);
        make.top().equalTo(mas_bottom(_cerdentialsTipsLab)).offset(lvAdaptedWidth(12));
    });
    auto layer = _cerdentialsImgView->layer();
    layer->setCornerRadius(lvAdaptedWidth(1));
    _cerdentialsImgView->setClipsToBounds(true);
    layer->setBorderWidth(1);
    layer->setBorderColor(formHexColor("#efefef")->CGColor());
    setBottomLine();
}

// The action is a member function called on the cell if it still exists when the tap comes;
// selector is the name registered with it. The cell must already be owned by a shared_ptr, since
// it is handed over through shared_from_this().
std::shared_ptr<UIImageView> LVFormTableViewCell::addTappablePicture(void (LVFormTableViewCell::*action)(),
                                                                   const char* selector, const std::string& address,
                                                                   const UIImage::Ptr& placeholder, bool percentEncoded) {
    auto view = NSNew<UIImageView>();
    // A UIImageView ignores touches by default, so without this the recogniser would never fire.
    view->setUserInteractionEnabled(true);
    auto weakSelf = NSWeak(this);
    auto tap = NSAlloc<UITapGestureRecognizer>();
    tap->initWithTarget(shared_from_this(), [weakSelf, action](UIGestureRecognizer&) {
        if (auto cell = weakSelf.lock()) ((*cell).*action)();
    }, selector);
    view->addGestureRecognizer(tap);
    contentView()->addSubview(view);
    loadPicture(view, address, placeholder, percentEncoded);
    return view;
}

void LVFormTableViewCell::loadPicture(const std::shared_ptr<UIImageView>& view, const std::string& address,
                                      const UIImage::Ptr& placeholder, bool percentEncoded) {
    // With no address nothing is downloaded and the row's own picture, possibly nil, is all that
    // is shown.
    if (LVString::lv_checkEmptyWithString(address)) {
        view->setImage(placeholder);
        return;
    }
    // The flag asks for encoding to be done here; it does not say that the address is encoded
    // already. A space becomes %20, but an existing %20 would become %2520, so true suits raw
    // addresses only.
    std::string text = percentEncoded ? NSString::stringByAddingPercentEncodingWithAllowedCharacters(
                                            address, NSCharacterSet::URLQueryAllowedCharacterSet())
                                      : address;
    // The downloader shows the placeholder until the picture comes and keeps it when none comes.
    UIImageViewWebCache::sd_setImageWithURL(view, NSURL::URLWithString(text), placeholder);
}

// Kept views.

std::shared_ptr<UIImageView> LVFormTableViewCell::indicator() {
    if (!_indicator) {
        _indicator = NSAlloc<UIImageView>();
        _indicator->initWithImage(UIImage::imageNamed("cell_arrow"));
    }
    return _indicator;
}

std::shared_ptr<LQXSwitch> LVFormTableViewCell::aswitch() {
    if (!_aswitch) {
        // The x position is fixed once, from the screen width at first use: with a scaled width of
        // 38 on a 375-point screen it is 375 - 15 - 38 = 322. Later passes change only y.
        const CGFloat width = lvAdaptedWidth(38);
        _aswitch = NSAlloc<LQXSwitch>();
        _aswitch->initWithFrame(CGRectMake(lvScreenWidth() - 15 - width, lvAdaptedWidth(11), width, lvAdaptedWidth(23)),
                                formHexColor("#46B2FF"), formRgb(74, 75, 91, 0.15), UIFont::systemFontOfSize(18),
                                static_cast<int64_t>(lvAdaptedWidth(22)));
        _aswitch->setOnText("");
        _aswitch->setOffText("");
        auto weakSelf = NSWeak(this);
        _aswitch->addTarget(
            shared_from_this(),
            [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto cell = weakSelf.lock()) cell->switchTouched(std::static_pointer_cast<LQXSwitch>(sender));
            },
            UIControlEventValueChanged, "switchTouched:");
    }
    return _aswitch;
}

std::shared_ptr<UITextField> LVFormTableViewCell::inputTextField() {
    if (!_inputTextField) {
        _inputTextField = NSNew<UITextField>();
        _inputTextField->setDelegate(self<LVFormTableViewCell>());
        _inputTextField->setTextAlignment(NSTextAlignmentRight);
        auto weakSelf = NSWeak(this);
        // Reports every edit as it happens; textFieldShouldEndEditing reports the final text once
        // more.
        _inputTextField->addTarget(
            shared_from_this(),
            [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto cell = weakSelf.lock()) cell->changedTextField(std::static_pointer_cast<UITextField>(sender));
            },
            UIControlEventEditingChanged, "changedTextField:");
    }
    return _inputTextField;
}

std::shared_ptr<UITextView> LVFormTableViewCell::inputTextView() {
    if (!_inputTextView) {
        _inputTextView = NSNew<UITextView>();
        _inputTextView->setBackgroundColor(formHexColor("#efefef"));
        _inputTextView->setTextContainerInset(UIEdgeInsetsMake(6, 6, 6, 6));
        _inputTextView->setDelegate(self<LVFormTableViewCell>());
    }
    return _inputTextView;
}

std::shared_ptr<UILabel> LVFormTableViewCell::inpitTextViewPlaceholder() {
    // The font given here is only a starting value, as setInputTextViewPlacholder sets the row's
    // font or system 14 each time it shows the label.
    if (!_inpitTextViewPlaceholder)
        _inpitTextViewPlaceholder = makeFormLabel("", UIFont::systemFontOfSize(12), formHexColor("#666666"));
    return _inpitTextViewPlaceholder;
}

// Operations.

CGSize LVFormTableViewCell::sizeForTitle(const std::string& title, const UIFont::Ptr& font) {
    // The box has practically no limits, so text does not wrap and only line breaks inside it add
    // height. The result can be fractional; callers round it up.
    NSAttributes attributes{{NSFontAttributeName, font}};
    return NSStringDrawing::boundingRectWithSize(title, CGSizeMake(FLT_MAX, FLT_MAX),
                                                 NSStringDrawingUsesLineFragmentOrigin, attributes)
        .size;
}

// Text made of spaces counts as filled, and so does any value that is neither null nor a string.
bool LVFormTableViewCell::check_strEmpty(const PlistValue& object) {
    return object.isNull() || (object.isString() && object.stringValue().empty());
}

// The block and the delegate do not depend on each other: a row without a block still reaches the
// delegate. With no row set, the delegate is called with a nil model.
void LVFormTableViewCell::changeAvatarAction() {
    if (_item && _item->tapAvatarAction) _item->tapAvatarAction();
    if (auto delegate = delegateObject()) delegate->changeAvatarActionWithModel(_item, _indexPath);
}

void LVFormTableViewCell::changeCredentialsAction() {
    if (_item && _item->tapCredentialsAction) _item->tapCredentialsAction();
    if (auto delegate = delegateObject()) delegate->changeCredentialsActionWithModel(_item, _indexPath);
}

void LVFormTableViewCell::switchTouched(const std::shared_ptr<LQXSwitch>& sender) {
    if (_configuring || !sender) return;
    if (auto delegate = delegateObject()) delegate->switchValueChanged(sender->isOn(), _item, _indexPath);
}

// The delegate receives neither the row nor its index path, so a page with several submit rows
// cannot tell them apart by this call.
void LVFormTableViewCell::didClickSubmitBtnAction() {
    if (auto delegate = delegateObject()) delegate->submitAction();
}

// The row is written before the delegate is called, so the page can read the new text from the
// model. The same text may arrive twice, once on the change and once when editing ends, so the
// delegate must accept repeats. If the delegate does not take text changes, the row keeps its old
// text.
void LVFormTableViewCell::reportTextChange(const std::string& text) {
    auto delegate = delegateObject();
    if (!delegate || !delegate->respondsToTextChangedWithModel() || !_item) return;
    _item->inputTextStr = text;
    delegate->textChangedWithModel(_item, _indexPath);
}

void LVFormTableViewCell::changedTextField(const std::shared_ptr<UITextField>& textField) {
    if (textField) reportTextChange(textField->text());
}

bool LVFormTableViewCell::textFieldShouldEndEditing(UITextField& textField) {
    reportTextChange(textField.text());
    return true;
}

bool LVFormTableViewCell::textFieldShouldReturn(UITextField&) { return true; }

// The placeholder goes as soon as editing begins, before anything is typed; textViewDidEndEditing
// brings it back if the text is still empty.
bool LVFormTableViewCell::textViewShouldBeginEditing(UITextView&) {
    inpitTextViewPlaceholder()->setHidden(true);
    return true;
}

bool LVFormTableViewCell::textViewShouldEndEditing(UITextView& textView) {
    reportTextChange(textView.text());
    return true;
}

void LVFormTableViewCell::textViewDidEndEditing(UITextView& textView) {
    inpitTextViewPlaceholder()->setHidden(!textView.text().empty());
}

void LVFormTableViewCell::textViewDidChange(UITextView& textView) { reportTextChange(textView.text()); }

bool LVFormTableViewCell::shouldChangeTextInRange(UITextView& textView, NSRange, const std::string& replacement) {
    // Matches only a replacement that is exactly one line break, as the Return key sends; pasted
    // text such as "a\nb" goes in without ending the editing.
    if (replacement == "\n") textView.resignFirstResponder();
    return true;
}

// The order matters: the superclass sizes the content view, layoutIfNeeded solves the constraints
// inside it, and only then are frames read. The switch is centred before the detail image, which
// takes its x from the accessory's frame.
void LVFormTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    auto content = contentView();
    content->layoutIfNeeded();
    const CGFloat middle = content->bounds().size.height / 2;
    // Changes only y: in a content view 48 points high, a switch of 23 goes to 24 - 11.5 = 12.5. A
    // kept switch that the present row does not use is moved as well, which does not show because
    // it is off the content view.
    auto centre = [middle](const UIView::Ptr& view) {
        CGRect frame = view->frame();
        frame.origin.y = middle - frame.size.height / 2;
        view->setFrame(frame);
    };
    if (_aswitch) centre(_aswitch);
    if (_imgView) centre(_imgView);
    placeDetailImage();
}
