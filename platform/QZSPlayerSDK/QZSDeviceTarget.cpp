#include "QZSDeviceTarget.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "QZSPhoneNetwork.h"

namespace {

using nlohmann::json;

std::string textMember(const json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// "port" is a number or a numeric text; 0 when absent or not a port.
int portMember(const json& object) {
    const auto found = object.find("port");
    long value = 0;
    if (found == object.end()) return 0;
    if (found->is_number_integer()) {
        value = found->get<long>();
    } else if (found->is_string()) {
        const std::string text = found->get<std::string>();
        char* end = nullptr;
        value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0') value = 0;
    }
    return value > 0 && value <= 65535 ? int(value) : 0;
}

}  // namespace

std::optional<QZSDeviceTarget> QZSDeviceTarget::make(const std::string& connectInfo, int remoteChannel, int stream,
                                                     const std::string& endpointHost, int endpointPort) {
    const json info = json::parse(connectInfo, nullptr, false);
    if (!info.is_object()) return std::nullopt;
    QZSDeviceTarget target;
    target.serial = textMember(info, "sn");
    const std::string ip = textMember(info, "ip");
    if (QZSDeviceLink::isLoopbackAddress(ip)) {
        target.host = ip;
        const int port = portMember(info);
        target.port = port > 0 ? port : endpointPort;
    } else {
        target.host = endpointHost;
        target.port = endpointPort;
        target.relayed = true;
    }
    // Remote channels count from 0, the device's streams from 1; a negative one names no stream and the
    // device refuses it.
    target.channel = remoteChannel < 0 ? 0 : remoteChannel + 1;
    target.stream = stream == 0 ? DeviceStream::StreamKind::Main : DeviceStream::StreamKind::Sub;
    json hello = {{"sn", target.serial},
                  {"channel", target.channel},
                  {"stream", stream == 0 ? "main" : "sub"}};
    if (!ip.empty()) hello["ip"] = ip;
    // Off loopback the address is reached over the phone's network, which the world needs to know which camera
    // answers at a hotspot's address.
    if (target.relayed && !ip.empty()) {
        const std::string network = QZSPhoneNetwork::joined();
        if (!network.empty()) hello["wifi"] = network;
    }
    std::string user = textMember(info, "user");
    if (user.empty()) user = "admin";
    target.hello = hello.dump();
    target.auth = json{{"user", user}, {"password", textMember(info, "password")}}.dump();
    return target;
}

void QZSDeviceTarget::setMode(const std::string& mode, const std::string& membersJSON) {
    json request = json::parse(hello, nullptr, false);
    const json members = json::parse(membersJSON, nullptr, false);
    if (!request.is_object()) return;
    if (members.is_object())
        for (const auto& [name, value] : members.items()) request[name] = value;
    request["mode"] = mode;
    hello = request.dump();
}

bool QZSDeviceTarget::sendHandshake(QZSFrameSource& link) const {
    DeviceStream::StreamFrame frame;
    frame.kind = DeviceStream::StreamFrameKind::Hello;
    frame.payload.assign(hello.begin(), hello.end());
    if (!link.send(frame)) return false;
    frame.kind = DeviceStream::StreamFrameKind::Auth;
    frame.payload.assign(auth.begin(), auth.end());
    return link.send(frame);
}

std::optional<int> QZSHandshakeResult(const DeviceStream::StreamFrame& frame) {
    if (frame.kind != DeviceStream::StreamFrameKind::Control) return std::nullopt;
    const json answer = json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    const auto result = answer.find("result");
    if (result == answer.end() || !result->is_number_integer()) return std::nullopt;
    return result->get<int>();
}

QZSConnectFailure QZSConnectFailureOf(int result) {
    switch (result) {
        case 3: return {4, {{"code", 1004}}};
        case 4: return {4, {{"code", 1007}}};  // 1006 is the application's text of an offline device
        case 5: return {2, {{"code", 1005}}};
        case 6: return {2, {{"code", 1013}}};  // the file or picture asked for is not on the device
        case 11: return {11, {{"code", 11}}};
        case 14: return {2, {{"code", 1014}}};  // factory-fresh: it takes no login before its activation
        default: return {2, {{"code", 1001}}};  // 2, no device there, or an answer it does not know
    }
}

QZSConnectFailure QZSConnectTimedOut() {
    return {3, {{"code", 1003}}};
}

int QZSConnectFailureCode(const QZSConnectFailure& failure) {
    const auto code = failure.msg.find("code");
    return code == failure.msg.end() ? 0 : int(code->second.integerValue());
}
