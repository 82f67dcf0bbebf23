/*
 * Offers a stateless set of static calls with one shared shape: a dictionary of request members, a
 * success callback and a failure callback. Callers go through the class name without making an
 * object, and since each call returns void, answers and errors can come back only through the
 * callbacks. The class imposes no order on the calls; any order comes from values a caller carries
 * from one answer into the next request.
 */
#pragma once
// The requests of the cloud-storage service: its state per channel, the plans, orders and payment.

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

// The dictionary is taken by const reference, so a call leaves the caller's copy as it was and the
// same one can serve for several requests. The callbacks are taken by value and handed on, so a
// caller that needs its own afterwards passes a copy instead of moving it in.
class SACloudStorageRequest {
public:
    // POST /v1/udms/cloud_storage_package/get_enabled.
    static void getCloudStorageServiceStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                      SARequestFail fail);
    // POST /v1/udms/device/get_cloud_storage_status.
    static void getCloudStorageStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                               SARequestFail fail);
    // POST /v1/udms/device/update_cloud_storage_status.
    static void changeCloudStorageStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                  SARequestFail fail);
    // POST /v1/ums/cloudstorage/list.
    static void getCloudStorageListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/cloud_storage_package/enable.
    static void enableCloudStorageWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/cloud_storage_package/purchase.
    static void openCloudStorageWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/cloud_storage_package/list.
    static void getCloudStorageMineListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                  SARequestFail fail);
    // POST /v1/udms/cloud_storage_package/order/list.
    static void getCloudStorageOrderListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail);
    // POST /v1/udms/cloud_storage_package/order/info.
    static void getCloudStorageOrderDetailWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                     SARequestFail fail);
    // POST /v1/udms/cloud_storage_package/order/pay.
    static void payCloudStorageOrderWithParame(const NSDictionary& parame, SARequestSuccess success,
                                               SARequestFail fail);
    // POST /v1/inner/udms/cloud_storage_package/order/list.
    static void payCloudStorageAllOrderListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                      SARequestFail fail);
    // POST /v1/udms/cloud_storage_package/unbind_channel.
    static void unbindCloudStorageWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
};
