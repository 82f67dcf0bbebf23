/*
 * Turns each cloud-storage call into one POST through SADeviceRequestManager: the method fixes the
 * path and the caller's dictionary goes out unchanged. Nothing is checked, cached or kept between
 * calls, so the caller must supply the members the service expects. The methods return nothing, so
 * an outcome can reach the caller only through the two callbacks. These are moved on to the
 * manager, which means a method must not touch them after its post.
 */
#include "network/requests/SACloudStorageRequest.h"

#include "network/SADeviceRequestManager.h"

// Asks under the package path, while getCloudStorageStateWithParame asks under the device path;
// switching a caller from one to the other changes the question.
void SACloudStorageRequest::getCloudStorageServiceStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                                  SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/cloud_storage_package/get_enabled", parame, std::move(success),
                                 std::move(fail));
}

void SACloudStorageRequest::getCloudStorageStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                           SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/get_cloud_storage_status", parame, std::move(success),
                                 std::move(fail));
}

// Writes through the update counterpart of the path getCloudStorageStateWithParame reads. The new
// state is not read back here, so a caller that wants to see it asks again.
void SACloudStorageRequest::changeCloudStorageStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                              SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/update_cloud_storage_status", parame, std::move(success),
                                 std::move(fail));
}

// The one path in this class under /v1/ums, and it spells cloudstorage without an underscore, so
// it cannot be built from its neighbours' prefix.
void SACloudStorageRequest::getCloudStorageListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                          SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/cloudstorage/list", parame, std::move(success), std::move(fail));
}

void SACloudStorageRequest::enableCloudStorageWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                         SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/cloud_storage_package/enable", parame, std::move(success), std::move(fail));
}

// Posts to purchase, a different request from enableCloudStorageWithParame in spite of the close
// names.
void SACloudStorageRequest::openCloudStorageWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                       SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/cloud_storage_package/purchase", parame, std::move(success),
                                 std::move(fail));
}

void SACloudStorageRequest::getCloudStorageMineListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                              SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/cloud_storage_package/list", parame, std::move(success), std::move(fail));
}

void SACloudStorageRequest::getCloudStorageOrderListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                               SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/cloud_storage_package/order/list", parame, std::move(success),
                                 std::move(fail));
}

void SACloudStorageRequest::getCloudStorageOrderDetailWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                                 SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/cloud_storage_package/order/info", parame, std::move(success),
                                 std::move(fail));
}

// Each call sends its own pay request, so two calls in a row send two; holding back a repeat is
// left to the caller.
void SACloudStorageRequest::payCloudStorageOrderWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                           SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/cloud_storage_package/order/pay", parame, std::move(success),
                                 std::move(fail));
}

// Fetches a list, whatever the first word of its name suggests: the path is that of
// getCloudStorageOrderListWithParame with an inner segment after /v1.
void SACloudStorageRequest::payCloudStorageAllOrderListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                                  SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/inner/udms/cloud_storage_package/order/list", parame, std::move(success),
                                 std::move(fail));
}

void SACloudStorageRequest::unbindCloudStorageWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                         SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/cloud_storage_package/unbind_channel", parame, std::move(success),
                                 std::move(fail));
}
