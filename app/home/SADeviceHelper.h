#pragma once
// What the home tabs share about the account's devices: whether it has any. The all-devices tab writes it
// on every load; a scene tab sets it only when it lists something, and its empty state reads it.

#include <memory>

class SADeviceHelper {
public:
    static const std::shared_ptr<SADeviceHelper>& shareHelper();

    bool isHaveDevice() const { return _isHaveDevice; }
    void setIsHaveDevice(bool have) { _isHaveDevice = have; }

private:
    bool _isHaveDevice = false;
};
