#include <gtest/gtest.h>

#include <cstring>

#include "PLXFoundation/PLXFoundation.h"
#include "PLXMacros/PLXMacros.h"
#include "PLXProgressHUD/PLXProgressHUD.h"
#include "PLXUIKit/PLXUIKit.h"

// The umbrella headers bring in every public header of their library and compile together.
TEST(UmbrellaHeaders, EachLibraryNamesItsVersion) {
    EXPECT_EQ(PLXMacrosVersionNumber, 1.0);
    EXPECT_EQ(PLXFoundationVersionNumber, 1.0);
    EXPECT_EQ(PLXUIKitVersionNumber, 1.0);
    EXPECT_EQ(PLXProgressHUDVersionNumber, 1.0);
    EXPECT_STREQ(reinterpret_cast<const char*>(PLXUIKitVersionString), "PLXUIKit 1.0");
}
