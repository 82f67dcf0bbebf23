#pragma once
// The views of the LAN search pages: the result row, the section header (count, optional select-all) and the
// state view with its searching and no-device forms. They only show a model or a count and report taps.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITableViewHeaderFooterView.h"
#include "adddevice/SALanAddDeviceModel.h"

// The blue left-to-right gradient of the LAN pages' buttons, at a control's size.
UIImage::Ptr SALanAddGradientImage(CGSize size);
// A size given in 750ths of the screen's shorter side.
CGFloat SALanAddScaled(CGFloat sevenFiftieths);

class SALanAddCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SALanAddCell>;
    static constexpr const char* reuseIdentifier = "SALanAddCell";
    using Handler = std::function<void(const SALanAddDeviceModel::Ptr&)>;

    void initWithStyle(UITableViewCellStyle style, const std::string& identifier) override;
    void layoutSubviews() override;
    void setModel(const SALanAddDeviceModel::Ptr& model);
    const SALanAddDeviceModel::Ptr& model() const { return _model; }
    void setLanAddCellHandler(Handler handler) { lanAddCellHandler = std::move(handler); }
    void selectedButtonDidClicked();

    // The row's button state: activate wins over added.
    enum class ButtonState { Activate, Added, Add };
    static ButtonState buttonStateOf(const SALanAddDeviceModel& model);

    Handler lanAddCellHandler;
    UIImageView::Ptr icon;
    UILabel::Ptr ipLabel, titleLabel;
    UIButton::Ptr selectedButton;
    UIView::Ptr line;

private:
    SALanAddDeviceModel::Ptr _model;
};

class SALanAddSectionHeaderView : public UITableViewHeaderFooterView {
public:
    using Ptr = std::shared_ptr<SALanAddSectionHeaderView>;
    static constexpr const char* reuseIdentifier = "SALanAddSectionHeaderView";

    void initWithReuseIdentifier(const std::string& identifier) override;
    void layoutSubviews() override;
    void loadAllCount(NSInteger count, NSInteger selectCount);
    void setIsFromMutiActive(bool multi);
    void setHandler(std::function<void(bool)> block) { handler = std::move(block); }
    void selectedButtonDidClicked();

    std::function<void(bool)> handler;
    UILabel::Ptr titleLabel, totalCountLabel, allSelectedLabel;
    UIView::Ptr containerView;
    UIButton::Ptr selectedButton;
};

class SALanAddDefaultView_Status : public UIView {
public:
    using Ptr = std::shared_ptr<SALanAddDefaultView_Status>;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    void showView();

    UILabel::Ptr statusLabel, titleLabel;
    UIActivityIndicatorView::Ptr indicatorView;
};

class SALanAddDefaultView_NoData : public UIView {
public:
    using Ptr = std::shared_ptr<SALanAddDefaultView_NoData>;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    void setHandler(std::function<void()> block) { handler = std::move(block); }
    void sureButtonDidCliked();

    std::function<void()> handler;
    UIImageView::Ptr imageView;
    UILabel::Ptr titleLabel, tipLabel1, tipLabel2;
    UIView::Ptr dot1, dot2;
    UIButton::Ptr searchButton;
};

class SALanAddDefaultView : public UIView {
public:
    using Ptr = std::shared_ptr<SALanAddDefaultView>;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    // The searching form, shown and spinning.
    void changeStatus();
    // The no-device form.
    void searchNone();
    void setHandler(std::function<void()> block) { handler = std::move(block); }
    void searchButtonDidClicked();

    std::function<void()> handler;
    SALanAddDefaultView_Status::Ptr statusView;
    SALanAddDefaultView_NoData::Ptr noDataView;
};

// The round select mark of the LAN rows and headers: its normal and selected pictures, highlighted alike.
UIButton::Ptr lanAddSelectButton();

// What both LAN search pages build alike: the navigation title shown once the list has scrolled, the searching /
// no-device view (its button searches again) and the hidden grouped list with the section header registered.
// The page registers its own row and becomes the list's source and delegate.
struct SALanAddPageViews {
    UILabel::Ptr titleLabel;
    SALanAddDefaultView::Ptr defaultView;
    UITableView::Ptr tableView;

    static SALanAddPageViews build(UIViewController& page, const std::string& titleKey, std::function<void()> searchAgain);
};
