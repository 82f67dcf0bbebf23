#pragma once
// The cloud recordings being sent by their minted addresses. Each read holds a place, counted per address,
// account and device and in all, refused past the caps; its pictures are drawn by a thread of its own into one
// end of a socket pair, and one pump thread hands every stream's bytes on, as the chunks of an HTTP reply, over
// the connection the HTTPS server let go of: no worker of the server waits on a stream. A stream ends with its
// recording, when its client goes (hangs up or sends anything) or when the client takes nothing for a while.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HTTPSServer.h"
#include "deviceservice/RecordStore.h"

namespace LocalCloud {

class CloudStreams {
public:
    // What one address, account and device may read at once, and the whole service. A player reads one
    // stream at a time (a pause lets it go, a seek or a new speed reads again and may overlap the read it
    // replaces for a moment); a phone plays a day and downloads a record; a device is read by its owner and
    // the accounts it is shared with; each stream costs the service an encoder thread of its own.
    struct Limits {
        int perAddress = 2;
        int perAccount = 4;
        int perDevice = 8;
        int total = 32;
    };
    // One read's share of the caps, given back when dropped.
    class Place;

    CloudStreams();
    ~CloudStreams();
    CloudStreams(const CloudStreams&) = delete;
    CloudStreams& operator=(const CloudStreams&) = delete;

    Limits limits() const;
    void setLimits(const Limits& limits);

    // A place for one more read of the address; none (and *refusal says which cap) when it is full.
    std::shared_ptr<Place> reserve(const RecordAddress& address, std::string* refusal);
    // The address with this hash while one of its reads goes on: it stays good as long as it is read.
    std::optional<RecordAddress> reading(const std::string& hash) const;
    // Sends the reply over the connection: the head, then what `produce` writes into its socket (on a thread of
    // its own, until it returns) as chunks, then the last chunk. `ended` runs once it is over, on the pump.
    void start(std::shared_ptr<Place> place, std::unique_ptr<HTTPSServer::Taken> connection,
               std::function<void(int socket)> produce, std::function<void()> ended);
    // Streams being sent now.
    int count() const;
    // Ends every stream and waits for their threads; the server's connections go before the server.
    void stop();

private:
    struct Stream;
    struct Counts {
        std::map<std::string, int> addresses;
        std::map<long long, int> accounts;
        std::map<std::string, int> devices;
        std::map<std::string, RecordAddress> read;  // by hash, while read
        int total = 0;
    };
    void release(const RecordAddress& address);
    void pump();
    void wake();

    mutable std::mutex _mutex;
    Limits _limits;
    Counts _counts;
    std::vector<std::unique_ptr<Stream>> _incoming;
    bool _stopping = false;
    int _wake[2] = {-1, -1};  // a pipe that interrupts the pump's wait
    std::thread _pump;
    std::atomic<int> _streams{0};
};

}  // namespace LocalCloud
