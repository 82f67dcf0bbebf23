#pragma once
// The local album: a pictures tab (0) and a videos tab (1). Opened from the "mine" menu with init (pictures
// first, the tabs swipe) or right after a capture with initWithLocalPath (that file's tab, no swiping, the
// file marked). Only the opening is here so far; the lists and the edit mode come with the album itself.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIViewController.h"

class SAFileMainViewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<SAFileMainViewController>;

    void init() override;
    // ".mp4" selects the videos tab, any other path the pictures tab.
    void initWithLocalPath(const std::string& localPath);

    const std::vector<std::string>& titleArr() const { return _titleArr; }
    const std::string& localMediaPath() const { return _localMediaPath; }
    int selectIndex() const { return _selectIndex; }
    bool scrollEnable() const { return _scrollEnable; }

private:
    std::vector<std::string> _titleArr;
    std::string _localMediaPath;
    int _selectIndex = 0;
    bool _scrollEnable = true;
};
