#pragma once
// The camera page a picture comes from: asked for access first; granted, a camera picker with the page as its
// delegate, presented animated; refused, the page's own alert. The page is held weakly until the answer.

#include <memory>

#include "UIKit/UIImagePickerController.h"
#include "common/tools/ToolBox.h"

namespace SACameraOpening {

// Page: a view controller and an image picker delegate with showCameraDeniedAlert().
template <class Page> void presentCameraIfAllowed(const std::shared_ptr<Page>& presenter) {
    std::weak_ptr<Page> weak = presenter;
    ToolBox::instance()->checkCameraAuth([weak](bool granted) {
        auto page = weak.lock();
        if (!page) return;
        if (!granted) return page->showCameraDeniedAlert();
        auto camera = NSAlloc<UIImagePickerController>();
        camera->init();
        camera->setSourceType(UIImagePickerControllerSourceTypeCamera);
        camera->setDelegate(std::weak_ptr<UIImagePickerControllerDelegate>(page));
        page->presentViewController(camera, true);
    });
}

}  // namespace SACameraOpening
