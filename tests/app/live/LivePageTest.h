#pragma once
// The live page fixture under the name its page tests use, with the headers those tests reach for.

#include "BUAdSDK/BUAdSDK.h"
#include "GDTMobSDK/GDTMobSDK.h"
#include "LivePageTestSupport.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "shell/SAVideoADView.h"
#include "support/Pixels.h"

namespace {

using namespace LivePage;
using NimbravaTest::Answers;
using NimbravaTest::DeviceFaults;
using NimbravaTest::LocalCloud;
using NimbravaTest::SimulatedDevice;
using SARTVideoPreviewPageTest = LivePage::LivePageTest;

}  // namespace
