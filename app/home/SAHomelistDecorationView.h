#pragma once
// The background behind an NVR or DVR section of the home grid: the picture "home_list_bg" stretched
// over the section. The _noNeed kind keeps its picture hidden (the cameras' section has no background).

#include <memory>
#include <string>

#include "UIKit/UICollectionReusableView.h"
#include "UIKit/UIImageView.h"

class SAHomelistDecorationView : public UICollectionReusableView {
public:
    using Ptr = std::shared_ptr<SAHomelistDecorationView>;

    // "<class name>_kind".
    static std::string kind();

    void initWithFrame(CGRect frame) override;
    const UIImageView::Ptr& imageView() const { return _imageView; }
    void layoutSubviews() override;
    // Takes the attributes' z-index as its layer's depth.
    void applyLayoutAttributes(const UICollectionViewLayoutAttributes& attributes) override;

protected:
    virtual bool showsPicture() const { return true; }

private:
    UIImageView::Ptr _imageView;
};

class SAHomelistDecorationView_noNeed : public SAHomelistDecorationView {
public:
    static std::string kind();

protected:
    bool showsPicture() const override { return false; }
};
