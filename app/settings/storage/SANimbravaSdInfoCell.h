#pragma once
// The storage usage row of the SD card pages: the title, "used/total" on the right, a bar of the used share
// and the used and free amounts under it. setObj takes a second-generation medium, a first-generation card's
// information or anything else (shown as empty).

#include <memory>
#include <string>

#include "common/cells/SABaseListCell.h"

class SANimbravaSdInfoCell : public SABaseListCell {
public:
    using Ptr = std::shared_ptr<SANimbravaSdInfoCell>;
    static constexpr const char* reuseIdentifier = "SANimbravaSdInfoCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const UIView::Ptr& bottomView();
    const UIView::Ptr& progressView();
    const std::shared_ptr<UILabel>& leftsizeLab();
    const std::shared_ptr<UILabel>& sizeLab();

    // Fills the texts and the bar from the object's used and total MB.
    void setObj(std::shared_ptr<NSObject> obj);
    void loadItem(const SAListBaseItem::Ptr& item, bool isLast) override;
    void layoutSubviews() override;

    // The used share, clamped to 0-1 (0 without a capacity).
    double ratio() const { return _ratio; }
    // "%.2fG" of MB / 1024 above 100 MB, else "%.2fM".
    static std::string amountText(double megabytes);

private:
    UIView::Ptr _bottomView, _progressView;
    std::shared_ptr<UILabel> _leftsizeLab, _sizeLab;
    double _ratio = 0;
};
