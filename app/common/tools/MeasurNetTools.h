#pragma once
// The download speed meter: downloads one file for up to four seconds, reports the bytes of each second
// while it runs and at the end the average bytes per second. One meter measures once; make a new one
// for every test. Main thread only (the timer and the connection report on the main run loop).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURLConnection.h"

#include "Foundation/Forward.h"

class MeasurNetTools : public NSObject, public NSURLConnectionDataDelegate {
public:
    using MeasureBlock = std::function<void(float bytes)>;
    using FaildBlock = std::function<void(const NSError& error)>;

    // infoBlock: the bytes of the last second, at 0, 1, 2 and 3 s. finishMeasureBlock: once, the bytes
    // received divided by the whole seconds counted (or the bytes themselves when the download ended
    // within the first second). failedBlock: the download failed; the meter still finishes at 4 s.
    void initWithblock(MeasureBlock infoBlock, MeasureBlock finishMeasureBlock, FaildBlock failedBlock);

    const FaildBlock& faildBlock() const { return _faildBlock; }
    void setFaildBlock(FaildBlock block) { _faildBlock = std::move(block); }

    // Starts the download of the URL (an empty or invalid text fails at once through faildBlock) and
    // the one-second tick, whose first run is now.
    void startMeasur(const std::string& urlString);
    // Ends the measurement now, as at the end of the four seconds: the final block hears the average
    // when a second has passed. Nothing once finished.
    void stopMeasur();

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
    int32_t _second = 0;
    NSData _connectData;
    NSData _oneMinData;
    std::shared_ptr<NSURLConnection> _connect;
    std::shared_ptr<NSTimer> _timer;
    State _state = State::Idle;
};
