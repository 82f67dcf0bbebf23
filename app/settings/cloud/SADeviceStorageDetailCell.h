#pragma once
// The space row of the storage page: the first disk of the row's "storageArray" (whatever the row's index) as
// used / total, the used part with its percentage, the free part, and a bar of the used share across the screen
// width less 30. Sizes come in megabytes; up to 100 MB they read in M, above in G. A disk reporting more used
// than its size fills the bar and has nothing free. An empty list leaves the row as it was.

#include <string>

#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceStorageDetailCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceStorageDetailCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SADeviceSetModel::Ptr model) override;
    void layoutSubviews() override;

    // "%.1fM" of megabytes up to 100, else "%.1fG" of gigabytes.
    static std::string sizeText(double megabytes);
    // used / size within 0 to 1; 0 for a size of 0 or values that do not read.
    static double usedRatio(double used, double size);

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& proLab() const { return _proLab; }
    const UILabel::Ptr& sizeLab() const { return _sizeLab; }
    const UILabel::Ptr& leftsizeLab() const { return _leftsizeLab; }
    // The bar's track; the used part is its child.
    const UIView::Ptr& bottomView() const { return _bottomView; }
    const UIView::Ptr& progressView() const { return _progressView; }
    CGFloat progressViewWidthCons() const { return _progressViewWidthCons; }

private:
    UILabel::Ptr _titleLab, _proLab, _sizeLab, _leftsizeLab;
    UIView::Ptr _bottomView, _progressView;
    CGFloat _progressViewWidthCons = 0.1;
};
