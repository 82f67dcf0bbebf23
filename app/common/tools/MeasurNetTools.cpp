#include "common/tools/MeasurNetTools.h"

#include "Foundation/NSTimer.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLRequest.h"

void MeasurNetTools::initWithblock(MeasureBlock infoBlock, MeasureBlock finishMeasureBlock, FaildBlock failedBlock) {
    _infoBlock = std::move(infoBlock);
    _fmeasureBlock = std::move(finishMeasureBlock);
    _faildBlock = std::move(failedBlock);
}

void MeasurNetTools::startMeasur(const std::string& urlString) {
    if (_state != State::Idle) return;
    _state = State::Measuring;
    // The timer holds the meter until the measurement ends.
    _timer = NSTimer::scheduledTimerWithTimeInterval(
        1.0, self<MeasurNetTools>(), [this](NSTimer&) { countTime(); }, PlistValue(), true);
    auto request = NSURLRequest::requestWithURL(NSURL::URLWithString(urlString));
    // A speed test downloads as much as comes in its seconds, far past the cap of an API reply.
    _connect = NSAlloc<NSURLConnection>();
    _connect->initWithRequest(request, self<MeasurNetTools>(), false);
    _connect->setMaximumContentLength(uint64_t(1) << 32);
    _connect->start();
    _timer->fire();
    _second = 0;
}

void MeasurNetTools::stopMeasur() { finish(false); }

void MeasurNetTools::countTime() {
    if (_state != State::Measuring) return;
    ++_second;
    if (_second >= 4) {
        finish(false);
        return;
    }
    if (_infoBlock) _infoBlock(float(_oneMinData.length()));
    _oneMinData = NSData();
}

void MeasurNetTools::didReceiveData(NSURLConnection&, const NSData& data) {
    if (_state != State::Measuring) return;
    _connectData.appendData(data);
    _oneMinData.appendData(data);
}

void MeasurNetTools::connectionDidFinishLoading(NSURLConnection&) { finish(true); }

void MeasurNetTools::didFailWithError(NSURLConnection&, const NSError& error) {
    if (_state == State::Measuring && _faildBlock) _faildBlock(error);
}

// Once per meter. A download that ended within the first second still reports: its bytes, over one second.
void MeasurNetTools::finish(bool downloaded) {
    if (_state != State::Measuring) return;
    _state = State::Finished;
    auto keepAlive = self<MeasurNetTools>();  // the timer and the connection may hold the last references
    if (_timer) _timer->invalidate();
    _timer = nullptr;
    const uint64_t total = _connectData.length();
    if (_second != 0) {
        if (_fmeasureBlock) _fmeasureBlock(float(total / uint64_t(_second)));
    } else if (downloaded) {
        if (_fmeasureBlock) _fmeasureBlock(float(total));
    }
    if (_connect) _connect->cancel();
    _connect = nullptr;
    _connectData = NSData();
}
