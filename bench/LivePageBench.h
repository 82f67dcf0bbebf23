/*
 * Builds one recorder's channel models and walks a page through push, rotation and exit, finishing
 * layout or queued work inside the calls. A Screen can be reopened after leaving; turn and leave
 * dereference the page that open sets and leave clears, so open must come first.
 */
#pragma once
// What the live page's benchmarks share: a 16-channel recorder's channels and a screen (a window on a
// navigation controller) that opens, turns and leaves the live page on them.

#include <string>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "live/SARTVideoPreviewViewController.h"

namespace {

constexpr int kWindows = 16;
constexpr double kScreenWidth = 375, kScreenHeight = 667;

inline std::vector<SAChannelModel::Ptr> recorder() {
    std::vector<SAChannelModel::Ptr> channels;
    for (int i = 0; i < kWindows; ++i) {
        auto model = NSNew<SAChannelModel>();
        // Ids count from 0 but names from 1: i = 15 gives id "15" and "Channel 16".
        model->deviceSn = "BENCHNVR16";
        model->channelId = std::to_string(i);
        model->accessProtocol = "ROROZEDA2";
        model->isBelongtoNVR = true;
        model->channelName = "Channel " + std::to_string(i + 1);
        channels.push_back(model);
    }
    return channels;
}

struct Screen {
    UIWindow::Ptr window;
    UINavigationController::Ptr navigation;
    SARTVideoPreviewViewController::Ptr page;

    Screen() {
        window = NSAlloc<UIWindow>();
        window->initWithFrame(CGRectMake(0, 0, kScreenWidth, kScreenHeight));
        navigation = NSNew<UINavigationController>();
        // This plain root stays beneath the page, leaving a controller to return to.
        navigation->pushViewController(NSNew<UIViewController>(), false);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    void open() {
        page = NSNew<SARTVideoPreviewViewController>();
        const auto channels = recorder();
        // front() needs a non-empty list, so kWindows must stay at least 1.
        page->channelModel = channels.front();
        page->channelModelArray = channels;
        page->firstConnectType = 1;
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        NSRunLoop::mainRunLoop()->runUntilIdle();
    }
    void turn(int orientation) {
        page->setControllerOrientation(orientation);
        // Only layout is forced here; the main run loop is not run.
        window->layoutIfNeeded();
    }
    void leave() {
        page->back();
        page.reset();
        // Background work is awaited first, since it may queue main-loop work that the next line
        // then drains.
        NSDispatchWaitForBackgroundWork();
        NSRunLoop::mainRunLoop()->runUntilIdle();
    }
};

}  // namespace
