#pragma once
// The landscape live page's title bar: the title and a back block.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIView.h"

class SALandTitleView : public UIView {
public:
    using Ptr = std::shared_ptr<SALandTitleView>;

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title) { _title = title; }
    const std::function<void()>& backBlock() const { return _backBlock; }
    void setBackBlock(std::function<void()> block) { _backBlock = std::move(block); }

private:
    std::string _title;
    std::function<void()> _backBlock;
};
