/*
 * Runs one page load at a time through a chain of main-queue steps: start queues the action
 * decision, begin obtains the text, received has the response decided, and commit updates the
 * history and shows the page, unless failProvisional ends the load first. The steps share
 * _current, the load in progress. Callbacks compare their own load with it and give up when they
 * differ, so replacing or clearing _current is what makes a load stale. History, URL, title and
 * text change only in commit, so a failed load leaves the old page standing. Layout, script
 * answers and dialogs work beside this chain.
 */
#include "WebKit/WKWebView.h"

#include <filesystem>

#include "Foundation/CurlTransfer.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLResponse.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "WebKit/WKPageText.h"

namespace {

// The URL session's own cap on a decoded reply, applied to files as well.
constexpr uint64_t maximumPageBytes = 8u * 1024 * 1024;
// The space around the labels and between title and text.
constexpr CGFloat margin = 8;
// A height no text reaches, so that a label measured against it wraps at the width and reports its
// full height.
constexpr CGFloat unbounded = 1e9;
// The platform's fileNotReadable.
constexpr long fileNotReadable = -1102;

// A missing URL becomes about:blank, because begin uses the request's URL without a null check.
std::shared_ptr<NSMutableURLRequest> requestFor(const std::shared_ptr<NSURL>& URL) {
    return NSMutableURLRequest::requestWithURL(URL ? URL : NSURL::URLWithString("about:blank"));
}

NSError urlError(long code, const std::string& description, const std::shared_ptr<NSURL>& URL) {
    NSDictionary info{{"NSLocalizedDescription", description}};
    if (URL) info[NSURLErrorFailingURLStringErrorKey] = URL->absoluteString();
    return NSError::errorWithDomain(NSURLErrorDomain, code, info);
}

// The file's path when it lies at or below the folder (or is the file) that may be read.
std::optional<std::string> readablePath(const std::shared_ptr<NSURL>& URL, const std::shared_ptr<NSURL>& readAccessURL) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    auto file = fs::weakly_canonical(fs::path(URL->path()), ignored);
    // With no folder given, the file is compared with itself and so allows only itself.
    auto allowed = fs::weakly_canonical(fs::path(readAccessURL ? readAccessURL->path() : URL->path()), ignored);
    auto [end, rest] = std::mismatch(allowed.begin(), allowed.end(), file.begin(), file.end());
    if (end != allowed.end()) return std::nullopt;
    return file.string();
}

// Lets a script match the built-in questions however it is spaced or ended: " document.title; "
// becomes "document.title". Semicolons go only at the end, and a blank script comes out empty.
std::string trimmedScript(std::string script) {
    auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    while (!script.empty() && (isSpace(script.back()) || script.back() == ';')) script.pop_back();
    size_t start = 0;
    while (start < script.size() && isSpace(script[start])) ++start;
    return script.substr(start);
}

// The first call of a completion handler counts; later ones are only counted.
template <class Record, class Apply> auto once(std::shared_ptr<Record> record, Apply apply) {
    // Takes any number of arguments, so the same wrapper serves the alert (none), the confirmation
    // (a bool) and the text input (an optional string). Copies of the handler share the record, so
    // a second call through another copy is still counted as ignored.
    return [record, apply](auto... answer) {
        if (record->completed) {
            ++record->ignoredCalls;
            return;
        }
        record->completed = true;
        apply(*record, answer...);
    };
}

}  // namespace

// The state of one load, shared by the queued blocks and callbacks that carry it forward. Its
// address is its identity: a load counts only while _current points to it.
struct WKWebView::Load {
    enum Kind { Request, HTML, File, History };
    // History means the text is already in html and is shown again without a fetch; going back or
    // forward uses it, and so does the reload of an HTML text.
    Kind kind = Request;
    WKNavigation::Ptr navigation = NSAlloc<WKNavigation>();
    std::shared_ptr<NSMutableURLRequest> request;
    WKNavigationType type = WKNavigationTypeOther;
    std::string html;
    std::shared_ptr<NSURL> readAccessURL;
    long historyIndex = -1;
    bool reloading = false;  // replaces the history entry at historyIndex
    // Set by begin. Until then the delegate has not been told of the load, so cancelCurrent drops
    // it without a report.
    bool started = false;
    std::shared_ptr<NSURLSessionDataTask> task;
    std::shared_ptr<NSURL> responseURL;
};

WKNavigationAction::Ptr WKNavigationAction::actionWithRequest(std::shared_ptr<NSMutableURLRequest> request,
                                                             WKNavigationType type) {
    auto action = NSAlloc<WKNavigationAction>();
    action->_request = std::move(request);
    action->_navigationType = type;
    return action;
}

WKNavigationResponse::Ptr WKNavigationResponse::responseWith(std::shared_ptr<NSURLResponse> response) {
    auto navigationResponse = NSAlloc<WKNavigationResponse>();
    navigationResponse->_response = std::move(response);
    return navigationResponse;
}

void WKWebViewConfiguration::init() {
    _userContentController = NSAlloc<WKUserContentController>();
    _processPool = NSAlloc<WKProcessPool>();
    _preferences = NSAlloc<WKPreferences>();
}

WKWebView::Ptr WKWebView::webViewWithFrame(CGRect frame, WKWebViewConfiguration::Ptr configuration) {
    auto webView = NSAlloc<WKWebView>();
    webView->initWithFrame(frame, std::move(configuration));
    return webView;
}

void WKWebView::initWithFrame(CGRect frame) { initWithFrame(frame, nullptr); }

void WKWebView::initWithFrame(CGRect frame, WKWebViewConfiguration::Ptr configuration) {
    UIView::initWithFrame(frame);
    _configuration = configuration ? std::move(configuration) : NSNew<WKWebViewConfiguration>();
    // A caller's configuration may have had its controller set to null, and
    // postScriptMessageForTesting uses the controller unchecked.
    if (!_configuration->userContentController())
        _configuration->setUserContentController(NSAlloc<WKUserContentController>());
    setBackgroundColor(UIColor::whiteColor());
    _scrollView = NSNew<UIScrollView>();
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setFont(UIFont::boldSystemFontOfSize(17));
    _titleLabel->setNumberOfLines(0);
    _textLabel = NSNew<UILabel>();
    _textLabel->setFont(UIFont::systemFontOfSize(14));
    _textLabel->setNumberOfLines(0);
    _textLabel->setTextColor(UIColor::colorWithWhite(0.2, 1));
    _scrollView->addSubview(_titleLabel);
    _scrollView->addSubview(_textLabel);
    addSubview(_scrollView);
}

// Cancels directly rather than through cancelCurrent, which would call progress observers and the
// delegate with a view that is being destroyed.
WKWebView::~WKWebView() {
    if (_current && _current->task) _current->task->cancel();
    if (_session) _session->invalidateAndCancel();
}

// Works only while a shared_ptr owns the view, so it must not be called from the destructor.
std::shared_ptr<WKWebView> WKWebView::self() { return std::static_pointer_cast<WKWebView>(shared_from_this()); }

const std::string& WKWebView::defaultUserAgent() {
    static const std::string agent =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148";
    return agent;
}

WKNavigation::Ptr WKWebView::loadRequest(std::shared_ptr<NSMutableURLRequest> request) {
    if (!request || !request->URL()) return nullptr;
    auto load = std::make_shared<Load>();
    // Copied so that the caller can go on changing its own request without affecting this load.
    load->request = request->copy();
    return start(load);
}

WKNavigation::Ptr WKWebView::loadHTMLString(const std::string& html, std::shared_ptr<NSURL> baseURL) {
    auto load = std::make_shared<Load>();
    load->kind = Load::HTML;
    // The base URL is never fetched. It is what the delegate sees as the request and what becomes
    // the page's URL.
    load->request = requestFor(baseURL);
    load->html = html;
    return start(load);
}

WKNavigation::Ptr WKWebView::loadFileURL(std::shared_ptr<NSURL> URL, std::shared_ptr<NSURL> readAccessURL) {
    if (!URL) return nullptr;
    auto load = std::make_shared<Load>();
    // The kind sends the load through the folder check in begin. A file URL given to loadRequest
    // has no such kind and ends as unsupported.
    load->kind = Load::File;
    load->request = requestFor(URL);
    load->readAccessURL = std::move(readAccessURL);
    return start(load);
}

WKNavigation::Ptr WKWebView::followLinkForTesting(std::shared_ptr<NSURL> URL) {
    if (!URL) return nullptr;
    auto load = std::make_shared<Load>();
    load->request = requestFor(URL);
    load->type = WKNavigationTypeLinkActivated;
    return start(load);
}

WKNavigation::Ptr WKWebView::reload() {
    if (_historyIndex < 0) return nullptr;
    auto& entry = _history[_historyIndex];
    auto load = std::make_shared<Load>();
    // An entry without a request was an HTML text and is shown again from memory. One with a
    // read-access URL is a file, since commit stores such a URL for each file page; what remains
    // is requested again.
    load->kind = !entry.request ? Load::History : entry.readAccessURL ? Load::File : Load::Request;
    load->request = entry.request ? entry.request->copy() : requestFor(entry.URL);
    load->readAccessURL = entry.readAccessURL;
    load->html = entry.html;
    load->historyIndex = _historyIndex;
    load->reloading = true;
    load->type = WKNavigationTypeReload;
    return start(load);
}

WKNavigation::Ptr WKWebView::goBack() { return canGoBack() ? goToHistoryEntry(_historyIndex - 1) : nullptr; }

WKNavigation::Ptr WKWebView::goForward() { return canGoForward() ? goToHistoryEntry(_historyIndex + 1) : nullptr; }

// The index must lie within the history, which canGoBack and canGoForward ensure for the callers.
// _historyIndex itself moves only at the commit: going back from entry 2 leaves it at 2 if the
// delegate refuses or the load is stopped.
WKNavigation::Ptr WKWebView::goToHistoryEntry(long index) {
    auto load = std::make_shared<Load>();
    load->kind = Load::History;
    load->historyIndex = index;
    load->request = requestFor(_history[index].URL);
    load->html = _history[index].html;
    load->type = WKNavigationTypeBackForward;
    return start(load);
}

void WKWebView::stopLoading() { cancelCurrent(); }

void WKWebView::cancelCurrent() {
    // Cleared before anyone is told, so a delegate that calls stopLoading from the report finds
    // nothing left to cancel, and late replies no longer match.
    auto load = std::exchange(_current, nullptr);
    if (!load) return;
    if (load->task) load->task->cancel();
    if (!load->started) return;
    setEstimatedProgress(1);
    if (auto delegate = _navigationDelegate.lock())
        delegate->didFailProvisionalNavigation(*this, load->navigation,
                                               urlError(NSURLErrorCancelled, "cancelled", load->request->URL()));
}

WKNavigation::Ptr WKWebView::start(std::shared_ptr<Load> load) {
    cancelCurrent();
    _current = load;
    std::weak_ptr<WKWebView> weak = self();
    // Deferred even though nothing is fetched yet, so the caller has the returned navigation in
    // hand before the delegate hears of it.
    dispatch_async(dispatch_get_main_queue(), [weak, load] {
        auto self = weak.lock();
        if (!self || self->_current != load) return;
        // The delegate may keep the handler and answer later, when the view is gone or another
        // load has begun, so both are checked again. The flag is shared because copies of a
        // std::function must count as one handler. A refusal clears the load without a failure
        // report or a change of progress.
        auto decided = [weak, load, used = std::make_shared<bool>(false)](WKNavigationActionPolicy policy) {
            if (std::exchange(*used, true)) return;
            auto self = weak.lock();
            if (!self || self->_current != load) return;
            if (policy == WKNavigationActionPolicyAllow)
                self->begin(load);
            else
                self->_current.reset();
        };
        auto action = WKNavigationAction::actionWithRequest(load->request, load->type);
        if (auto delegate = self->_navigationDelegate.lock())
            delegate->decidePolicyForNavigationAction(*self, action, decided);
        else
            decided(WKNavigationActionPolicyAllow);
    });
    return load->navigation;
}

void WKWebView::begin(const std::shared_ptr<Load>& load) {
    load->started = true;
    setEstimatedProgress(0.1);
    if (auto delegate = _navigationDelegate.lock()) delegate->didStartProvisionalNavigation(*this, load->navigation);
    // A progress observer or the delegate may just have stopped or replaced the load; going on
    // would fetch a page nobody waits for.
    if (_current != load) return;

    std::weak_ptr<WKWebView> weak = self();
    // Posts even an answer that is ready at once, so received runs after begin has returned, as it
    // does for a network reply.
    auto later = [weak, load](std::string html, std::shared_ptr<NSURLResponse> response, std::optional<NSError> error) {
        dispatch_async(dispatch_get_main_queue(), [weak, load, html = std::move(html), response, error] {
            if (auto self = weak.lock()) self->received(load, html, response, error);
        });
    };
    auto URL = load->request->URL();
    // Captures URL by reference, so it may be called only within begin, not from a queued block.
    auto htmlResponse = [&](size_t length) {
        auto response = NSAlloc<NSURLResponse>();
        response->initWithURL(URL, "text/html", static_cast<long long>(length));
        return response;
    };
    std::string scheme = CurlTransfer::lowercased(URL->scheme());

    // Tested before the scheme, so an HTML text with an https base URL, or a kept page from a
    // server, is shown from memory and not requested.
    if (load->kind == Load::HTML || load->kind == Load::History) {
        later(load->html, htmlResponse(load->html.size()), std::nullopt);
    } else if (load->kind == Load::File) {
        // A URL given to loadFileURL with another scheme yields no path and gets the same error as
        // a file outside the folder.
        auto path = scheme == "file" ? readablePath(URL, load->readAccessURL) : std::nullopt;
        NSError error;
        // When file_size fails it returns the largest possible value, which is above the cap, so
        // the error code is tested too: a missing file goes on to the read and gets that error. A
        // file of exactly 8388608 bytes is still read; one byte more is refused.
        std::optional<NSData> data;
        if (!path)
            error = urlError(fileNotReadable, "outside the folder the page may read", URL);
        else if (std::error_code size; std::filesystem::file_size(*path, size) > maximumPageBytes && !size)
            error = urlError(NSURLErrorDataLengthExceedsMaximum, "the page is too large", URL);
        else
            data = NSData::dataWithContentsOfFile(*path, &error);
        if (data)
            later(data->string(), htmlResponse(data->length()), std::nullopt);
        else
            later({}, nullptr, error);
    } else if (URL->absoluteString() == "about:blank") {
        later({}, htmlResponse(0), std::nullopt);
    } else if (scheme == "http" || scheme == "https") {
        // Checked before a session is made or a task started.
        if (!CurlTransfer::isLoopbackHost(CurlTransfer::lowercased(URL->host()))) {
            later({}, nullptr, urlError(NSURLErrorCannotFindHost, "pages load only from this machine", URL));
            return;
        }
        // The User-Agent goes on this copy only. The history keeps load->request without it, so a
        // reload picks up a custom agent set in the meantime. A User-Agent the caller put on the
        // request itself wins over both.
        auto request = load->request->copy();
        if (request->valueForHTTPHeaderField("User-Agent").empty())
            request->setValueForHTTPHeaderField(_customUserAgent.empty() ? defaultUserAgent() : _customUserAgent,
                                                "User-Agent");
        if (!_session) _session = NSURLSession::sessionWithConfiguration(NSURLSessionConfiguration::defaultSessionConfiguration());
        load->task = _session->dataTaskWithRequest(
            request, [weak, load](const NSData& data, const std::shared_ptr<NSURLResponse>& response,
                                  const std::optional<NSError>& error) {
                // Already on the main queue.
                if (auto self = weak.lock()) self->received(load, data.string(), response, error);
            });
        // The task starts suspended. It is stored in the load before this call, so cancelCurrent
        // can reach it from the moment it runs.
        load->task->resume();
    } else {
        later({}, nullptr, urlError(NSURLErrorUnsupportedURL, "unsupported URL", URL));
    }
}

void WKWebView::received(const std::shared_ptr<Load>& load, std::string html, std::shared_ptr<NSURLResponse> response,
                         std::optional<NSError> error) {
    // A reply for a load that was stopped or replaced is dropped here; its end has already been
    // reported by cancelCurrent.
    if (_current != load) return;
    // The fetch is over. Cancelling while the delegate still ponders the response then has no task
    // to cancel.
    load->task.reset();
    if (error) {
        failProvisional(load, *error);
        return;
    }
    setEstimatedProgress(0.5);
    load->html = std::move(html);
    load->responseURL = response ? response->URL() : nullptr;
    std::weak_ptr<WKWebView> weak = self();
    // Guarded like the action's handler, but a refusal here is reported as a failure, because the
    // delegate has already heard the load start.
    auto decided = [weak, load, used = std::make_shared<bool>(false)](WKNavigationResponsePolicy policy) {
        if (std::exchange(*used, true)) return;
        auto self = weak.lock();
        if (!self || self->_current != load) return;
        if (policy == WKNavigationResponsePolicyAllow)
            self->commit(load);
        else
            self->failProvisional(load, NSError::errorWithDomain(WebKitErrorDomain, WKErrorFrameLoadInterrupted));
    };
    // Without a response there is nothing to put to the delegate, and the load is allowed.
    auto delegate = _navigationDelegate.lock();
    if (delegate && response)
        delegate->decidePolicyForNavigationResponse(*this, WKNavigationResponse::responseWith(response), decided);
    else
        decided(WKNavigationResponsePolicyAllow);
}

void WKWebView::commit(const std::shared_ptr<Load>& load) {
    auto delegate = _navigationDelegate.lock();
    if (delegate) delegate->didCommitNavigation(*this, load->navigation);
    // The delegate may stop the load or start another from didCommitNavigation; the history and
    // the shown page then stay as they were.
    if (_current != load) return;
    // A reload replaces only the kept text; the entry's URL, request and position stay.
    if (load->reloading && load->historyIndex == _historyIndex) {
        _history[_historyIndex].html = load->html;
    } else if (load->kind == Load::History) {
        _historyIndex = load->historyIndex;
    } else {
        // A new page cuts off the entries ahead of the current one. With A, B, C and the index at
        // 1, committing D leaves A, B, D and the index at 2. Before the first commit the index is
        // -1, so the erase starts at the beginning of an empty list.
        _history.erase(_history.begin() + (_historyIndex + 1), _history.end());
        auto URL = load->responseURL ? load->responseURL : load->request->URL();
        // A file is read again from the folder it was allowed; the file itself when none was given.
        auto readAccess = load->kind != Load::File ? nullptr : load->readAccessURL ? load->readAccessURL : URL;
        // The null request marks an HTML text for reload, which has nowhere to fetch it from
        // again.
        _history.push_back({URL, load->kind == Load::HTML ? nullptr : load->request, load->html, readAccess});
        _historyIndex = static_cast<long>(_history.size()) - 1;
    }
    _URL = _history[_historyIndex].URL;
    show(load->html);
    // Comes after show and before the reports: whoever hears progress 1 or the finish sees the new
    // title and isLoading false, and may start another load without cancelling this one.
    _current.reset();
    setEstimatedProgress(1);
    // Fetched afresh, since the delegate may have been replaced or released during the earlier
    // callbacks.
    if ((delegate = _navigationDelegate.lock())) delegate->didFinishNavigation(*this, load->navigation);
}

void WKWebView::failProvisional(const std::shared_ptr<Load>& load, const NSError& error) {
    if (_current != load) return;
    // Cleared before the reports, so the delegate can start a replacement load, such as an error
    // page, from its failure callback without a second failure for this one.
    _current.reset();
    setEstimatedProgress(1);
    if (auto delegate = _navigationDelegate.lock()) delegate->didFailProvisionalNavigation(*this, load->navigation, error);
}

void WKWebView::setEstimatedProgress(double progress) {
    // Setting the same value again is silent, so two failures in a row without a start between
    // them do not report 1 twice.
    if (progress == _estimatedProgress) return;
    _estimatedProgress = progress;
    // Observers may remove themselves while they hear the change.
    auto observers = _progressObservers;
    // An observer removed during this round still hears this change, because the copy holds it;
    // one added during the round waits for the next.
    for (auto& [token, observer] : observers) observer(progress);
}

// Tokens count up from 1 and are not reused after a removal, so an old token cannot remove a newer
// observer.
NSUInteger WKWebView::addEstimatedProgressObserver(ProgressObserver observer) {
    _progressObservers.emplace_back(_nextObserver, std::move(observer));
    return _nextObserver++;
}

void WKWebView::removeEstimatedProgressObserver(NSUInteger token) {
    std::erase_if(_progressObservers, [token](auto& entry) { return entry.first == token; });
}

void WKWebView::show(const std::string& html) {
    auto page = WKPageText::read(html);
    _title = page.title;
    _pageText = page.text;
    _titleLabel->setText(_title);
    _textLabel->setText(_pageText);
    // The label heights depend on the new text, so the frames and the content size must be worked
    // out again.
    setNeedsLayout();
}

void WKWebView::layoutSubviews() {
    UIView::layoutSubviews();
    CGRect area = bounds();
    _scrollView->setFrame(area);
    // A view narrower than both margins gives width 0 rather than a negative one. A width of 320
    // leaves 304 for the labels.
    CGFloat width = std::max<CGFloat>(0, area.size.width - 2 * margin);
    CGFloat y = margin;
    if (!_title.empty()) {
        CGSize size = _titleLabel->sizeThatFits(CGSizeMake(width, unbounded));
        _titleLabel->setFrame(CGRectMake(margin, y, width, size.height));
        y += size.height + margin;
    } else {
        // No height and no extra margin, so the text moves up to the top margin.
        _titleLabel->setFrame(CGRectMake(margin, y, width, 0));
    }
    CGSize size = _textLabel->sizeThatFits(CGSizeMake(width, unbounded));
    _textLabel->setFrame(CGRectMake(margin, y, width, size.height));
    // With a title 20 high and a text 100 high, the title sits at 8, the text at 36, and the
    // content is 144 high, the bottom margin included.
    _scrollView->setContentSize(CGSizeMake(area.size.width, y + size.height + margin));
}

void WKWebView::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
    // Recorded at once, before the answer is queued, and also when no completion is given.
    _evaluatedScripts.push_back(script);
    std::weak_ptr<WKWebView> weak = self();
    dispatch_async(dispatch_get_main_queue(), [weak, script, completion = std::move(completion)] {
        auto self = weak.lock();
        // Without a completion the test's evaluator is not asked either.
        if (!self || !completion) return;
        std::optional<ScriptAnswer> answer;
        if (self->_scriptEvaluator) answer = self->_scriptEvaluator(script);
        if (!answer) {
            // Starts from an empty answer, which is what an unknown script gets. The known ones
            // read the view's state now, so a page committed since the call is the one described.
            answer.emplace();
            auto asked = trimmedScript(script);
            if (asked == "document.title")
                answer->result = self->_title;
            else if (asked == "navigator.userAgent")
                answer->result = self->_customUserAgent.empty() ? defaultUserAgent() : self->_customUserAgent;
            else if (asked == "window.location.href")
                answer->result = self->_URL ? self->_URL->absoluteString() : std::string();
        }
        // The error pointer is valid only during the call; a completion that needs the error later
        // must copy it.
        completion(answer->result, answer->error ? &*answer->error : nullptr);
    });
}

// Runs the handler before returning, unlike evaluateJavaScript, so the result tells whether a
// handler received the message.
bool WKWebView::postScriptMessageForTesting(const std::string& name, PlistValue body) {
    return _configuration->userContentController()->deliver(WKScriptMessage::messageWithName(name, std::move(body), self()));
}

std::shared_ptr<WKWebView::Dialog> WKWebView::runJavaScriptAlertForTesting(const std::string& message) {
    // Returned to the caller and shared with the handler, so if the delegate keeps the handler,
    // completed turns true in the caller's record later.
    auto record = std::make_shared<Dialog>();
    auto handler = once(record, [](Dialog&) {});
    if (auto delegate = _UIDelegate.lock())
        delegate->runJavaScriptAlertPanelWithMessage(*this, message, handler);
    else
        handler();
    return record;
}

std::shared_ptr<WKWebView::Dialog> WKWebView::runJavaScriptConfirmForTesting(const std::string& message) {
    auto record = std::make_shared<Dialog>();
    // Until the handler runs, confirmed is false just as for a refusal; completed tells the two
    // apart.
    auto handler = once(record, [](Dialog& dialog, bool confirmed) { dialog.confirmed = confirmed; });
    if (auto delegate = _UIDelegate.lock())
        delegate->runJavaScriptConfirmPanelWithMessage(*this, message, handler);
    else
        handler(false);
    return record;
}

std::shared_ptr<WKWebView::Dialog> WKWebView::runJavaScriptTextInputForTesting(const std::string& prompt,
                                                                              const std::string& defaultText) {
    auto record = std::make_shared<Dialog>();
    // An empty string is an answer, while nullopt means the input was dismissed. An unanswered
    // dialog also shows nullopt, so completed must be read first.
    auto handler = once(record, [](Dialog& dialog, std::optional<std::string> text) { dialog.text = std::move(text); });
    if (auto delegate = _UIDelegate.lock())
        delegate->runJavaScriptTextInputPanelWithPrompt(*this, prompt, defaultText, handler);
    else
        handler(std::nullopt);
    return record;
}
