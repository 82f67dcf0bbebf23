#pragma once
// The device tables' operations in one shape, (parameters, success, fail), for tests that walk them as a
// table: the scene and playback operations with their extra argument bound. Reached as
// "app/network/requests/DeviceRequestOperations.h".

#include <functional>

#include "network/requests/SAHomeModuleRequest.h"

namespace NimbravaTest {

using DeviceOperation = std::function<void(const NSDictionary&, SARequestSuccess, SARequestFail)>;
using StorageOperation = void (*)(const NSDictionary&, bool, SARequestSuccess, SARequestFail);

inline DeviceOperation withCloud(StorageOperation operation, bool cloud) {
    return [operation, cloud](const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
        operation(parame, cloud, std::move(success), std::move(fail));
    };
}

inline DeviceOperation sceneOfType(int type) {
    return [type](const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
        SAHomeModuleRequest::sceneWithParame(parame, type, std::move(success), std::move(fail));
    };
}

}  // namespace NimbravaTest
