#pragma once
// A device on a loopback port that follows a script, for the answers the local cloud service's devices do
// not give on their own: no answer at all, an offline channel, an undecodable stream, a polite end at a
// moment the test picks, data replies of any shape, a LAN port that keeps its clients waiting. It speaks the
// devices' framed protocol. Every wait is
// bounded in time; destroying it closes its connections and joins its threads.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace NimbravaTest {

struct DeviceScript {
    // The handshake's answer; nothing: the hello and auth are read and never answered.
    std::optional<int> result = 0;
    // Video units sent once it accepted: the bytes and whether each is a keyframe.
    std::vector<std::pair<std::vector<uint8_t>, bool>> video;
    // After the video, once release() is called: end politely ({"event": "end"}), close without a word, or
    // send bytes that are no frame (and close).
    enum class Ending { Hold, End, Close, Garbage } ending = Ending::Hold;
    // The payload answered to each data frame (nothing: no answer).
    std::function<std::optional<std::string>(const std::vector<uint8_t>& packet)> dataReply;
    // A LAN port instead: each connection's one control request is kept, and the port closes it without a
    // reply once release() is called.
    bool lanPort = false;
};

class ScriptedDevice {
public:
    explicit ScriptedDevice(DeviceScript script);
    ~ScriptedDevice();
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    int port() const { return _port; }
    // Lets the sessions go on to their ending.
    void release();
    // The hello and auth payloads received, oldest first, and the data packets.
    std::vector<std::string> hellos() const;
    std::vector<std::string> auths() const;
    std::vector<std::vector<uint8_t>> packets() const;
    // A LAN port's requests, in the order they arrived.
    std::vector<std::string> requests() const;
    int connectionsAccepted() const { return _accepted.load(); }

private:
    void serve();
    void session(int socket);

    DeviceScript _script;
    int _listening = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _accepted{0};
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _release = false;
    std::vector<std::string> _hellos, _auths, _requests;
    std::vector<std::vector<uint8_t>> _packets;
    std::vector<int> _sockets;
    std::vector<std::thread> _sessions;
    std::thread _acceptor;
};

}  // namespace NimbravaTest
