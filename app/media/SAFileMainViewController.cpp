#include "media/SAFileMainViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"

void SAFileMainViewController::init() {
    UIViewController::init();
    _titleArr = {NSLocalizedString("mine_type_image", ""), NSLocalizedString("mine_type_video", "")};
    _scrollEnable = true;
    _selectIndex = 0;
}

void SAFileMainViewController::initWithLocalPath(const std::string& localPath) {
    init();
    _scrollEnable = false;
    _localMediaPath = localPath;
    _selectIndex = NSString::hasSuffix(localPath, ".mp4") ? 1 : 0;
}
