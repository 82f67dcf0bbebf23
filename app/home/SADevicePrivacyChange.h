#pragma once
// Sends a record's privacy-cover flag (already flipped by the caller) to the device service. The flag
// is put back unless the service takes it (1000), so no card or menu shows a state the camera lacks;
// while one change of a record is on its way another one of the same record is not sent. Main thread.

#include <functional>

#include "home/SADeviceBaseModel.h"

class SADevicePrivacyChange {
public:
    // Spinner while it runs; 1000: "home_private_on" or "home_private_off"; a refusal: its text; a lost
    // request: the spinner goes. `done` gets whether the service took the change; it is not called when a
    // change of that record is still on its way (nothing is sent then and the flag is put back).
    static void send(const SADeviceBaseModel::Ptr& model, std::function<void(bool accepted)> done);
    static bool inFlight(const SADeviceBaseModel& model);
};
