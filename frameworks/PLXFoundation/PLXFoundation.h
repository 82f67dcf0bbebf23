#pragma once
// Umbrella header of the PLXFoundation library: the library's version, then every public header of the library.

extern "C" {
extern double PLXFoundationVersionNumber;
extern const unsigned char PLXFoundationVersionString[];
}

#include "PLXFoundation/NSArray+LVArray.h"
#include "PLXFoundation/NSAttributedString+LVAttributedString.h"
#include "PLXFoundation/NSBundle+LVBundle.h"
#include "PLXFoundation/NSData+LVData.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXFoundation/NSDictionary+LVDictionary.h"
#include "PLXFoundation/NSMutableArray+LVMutableArray.h"
#include "PLXFoundation/NSMutableAttributedString+LVMutableAttributedString.h"
#include "PLXFoundation/NSMutableDictionary+LVMutableDictionary.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXFoundation/NSURL+LVURL.h"
