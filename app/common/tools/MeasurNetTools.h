#pragma once
// The download speed meter: downloads one file for up to three seconds, reports the bytes of each second
// while it runs and at the end the average bytes per second. One meter measures once; make a new one
// for every test. Main thread only (the timer and the connection report on the main run loop, and its
// seconds are that loop's clock). The bytes are counted as they come and dropped: three seconds of a fast
// link hold no memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/Forward.h"
#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURLConnection.h"

class MeasurNetTools : public NSObject, public NSURLConnectionDataDelegate {
public:
    using MeasureBlock = std::function<void(float bytes)>;
    using FaildBlock = std::function<void(const NSError& error)>;

    // A download that ends sooner than this is timed as this long, so its rate stays finite.
    static constexpr double kShortestTiming = 0.001;

    // infoBlock: the bytes since the tick before, at each of the four ticks (0, 1, 2 and 3 s).
    // finishMeasureBlock: once, the bytes received divided by the seconds they took on the run loop's
    // clock: three at the fourth tick, less when the download ended or the meter was stopped sooner.
    // failedBlock: the download failed; the meter still finishes at the fourth tick.
    void initWithblock(MeasureBlock infoBlock, MeasureBlock finishMeasureBlock, FaildBlock failedBlock);

    const FaildBlock& faildBlock() const { return _faildBlock; }
    void setFaildBlock(FaildBlock block) { _faildBlock = std::move(block); }

    // Starts the download of the URL (an empty or invalid text fails at once through faildBlock) and
    // the one-second tick, whose first run is now.
    void startMeasur(const std::string& urlString);
    // Ends the measurement now and cancels the download: the final block hears the average when a
    // second has passed since the start. Nothing once finished.
    void stopMeasur();

    // Bytes of the body received so far (counted, not kept).
    uint64_t receivedBytes() const { return _receivedBytes; }
    bool isMeasuring() const { return _state == State::Measuring; }
    bool isFinished() const { return _state == State::Finished; }

    void didReceiveData(NSURLConnection& connection, const NSData& data) override;
    void connectionDidFinishLoading(NSURLConnection& connection) override;
    void didFailWithError(NSURLConnection& connection, const NSError& error) override;

private:
    enum class State { Idle, Measuring, Finished };
    void countTime();
    void finish(bool downloaded);

    MeasureBlock _infoBlock;
    MeasureBlock _fmeasureBlock;
    FaildBlock _faildBlock;
    int32_t _second = 0;  // ticks run, the first at the start
    double _startUptime = 0;
    uint64_t _receivedBytes = 0;
    uint64_t _secondBytes = 0;
    std::shared_ptr<NSURLConnection> _connect;
    std::shared_ptr<NSTimer> _timer;
    State _state = State::Idle;
};
