#include "common/tools/MeasurNetTools.h"

#include <algorithm>

#include "Foundation/NSClock.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLRequest.h"

namespace {

// The tick that ends the measure: the first runs at the start, so the fourth comes three seconds later.
constexpr int32_t kLastTick = 4;

}  // namespace

void MeasurNetTools::initWithblock(MeasureBlock infoBlock, MeasureBlock finishMeasureBlock, FaildBlock failedBlock) {
    _infoBlock = std::move(infoBlock);
    _fmeasureBlock = std::move(finishMeasureBlock);
    _faildBlock = std::move(failedBlock);
}

void MeasurNetTools::startMeasur(const std::string& urlString) {
    if (_state != State::Idle) return;
    _state = State::Measuring;
    _second = 0;
    _receivedBytes = 0;
    _secondBytes = 0;
    _startUptime = NSClock::uptime();
    // The timer holds the meter until the measurement ends.
    _timer = NSTimer::scheduledTimerWithTimeInterval(
        1.0, self<MeasurNetTools>(), [this](NSTimer&) { countTime(); }, PlistValue(), true);
    auto request = NSURLRequest::requestWithURL(NSURL::URLWithString(urlString));
    // A speed test downloads as much as comes in its seconds, far past the cap of an API reply.
    _connect = NSAlloc<NSURLConnection>();
    _connect->initWithRequest(request, self<MeasurNetTools>(), false);
    _connect->setMaximumContentLength(uint64_t(1) << 40);
    _connect->start();
    _timer->fire();
}

void MeasurNetTools::stopMeasur() { finish(false); }

void MeasurNetTools::countTime() {
    if (_state != State::Measuring) return;
    ++_second;
    const uint64_t bytes = _secondBytes;
    _secondBytes = 0;
    // The block may stop the meter; the last tick ends it either way.
    auto keepAlive = self<MeasurNetTools>();
    if (_infoBlock) _infoBlock(float(bytes));
    if (_second >= kLastTick) finish(false);
}

void MeasurNetTools::didReceiveData(NSURLConnection&, const NSData& data) {
    if (_state != State::Measuring) return;
    _receivedBytes += data.length();
    _secondBytes += data.length();
}

void MeasurNetTools::connectionDidFinishLoading(NSURLConnection&) { finish(true); }

void MeasurNetTools::didFailWithError(NSURLConnection&, const NSError& error) {
    if (_state == State::Measuring && _faildBlock) _faildBlock(error);
}

// Once per meter. The rate is the bytes over the time they took, so a file that is done within the first
// second reports how fast it came, not its size. A stop before a second has passed has nothing to tell.
void MeasurNetTools::finish(bool downloaded) {
    if (_state != State::Measuring) return;
    _state = State::Finished;
    auto keepAlive = self<MeasurNetTools>();  // the timer and the connection may hold the last references
    if (_timer) _timer->invalidate();
    _timer = nullptr;
    if (_connect) _connect->cancel();
    _connect = nullptr;
    const double elapsed = NSClock::uptime() - _startUptime;
    if (!downloaded && _second < 2) return;
    const double rate = double(_receivedBytes) / std::max(elapsed, kShortestTiming);
    if (_fmeasureBlock) _fmeasureBlock(float(rate));
}
