#pragma once
// The reply envelope of the services: {"code", "msg", "data"}. 1000 is success.

#include <cstdint>

#include "Foundation/NSObject.h"

class SABaseModel : public NSObject {
public:
    // The stored code, except that 0 (the member was absent, null or 0) reads as 1000.
    int64_t code() const { return _code == 0 ? 1000 : _code; }
    void setCode(int64_t code) { _code = code; }

private:
    int64_t _code = 0;
};
