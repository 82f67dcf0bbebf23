#pragma once
// The about page's header: the icon (long press: the developer access prompt), "V" and the installed
// version, and the update row whose badge and arrow show while a newer version exists.

#include <functional>
#include <memory>

#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAAboutMineTopView : public UIView {
public:
    using Ptr = std::shared_ptr<SAAboutMineTopView>;
    // 3: the update row tapped while a new version exists; 4: the icon long-pressed.
    using Block = std::function<void(NSInteger event)>;
    enum Event : NSInteger { EventUpdate = 3, EventLongPress = 4 };

    void initWithFrame(CGRect frame) override;

    bool isNew() const { return _isNew; }
    void setIsNew(bool isNew);
    const Block& mineTopViewBlock() const { return _block; }
    void setMineTopViewBlock(Block block) { _block = std::move(block); }
    void headViewLong(UIGestureRecognizer& recognizer);

    UIImageView::Ptr appIconImgView;
    UILabel::Ptr nameLab, titleLab1, titleLab2, titleLab3;
    UIImageView::Ptr arrowImgView;

private:
    bool _isNew = false;
    Block _block;
};
