#pragma once
// The bridge from a page's scripts to the application: handlers registered by message name, and the user
// scripts added to every page. There is no script engine: a page "posts" a message when a test (or a
// page convention of the web view) posts one through WKWebView::postScriptMessageForTesting.
//
// As on the platform, the controller holds its handlers strongly until they are removed, which is why an
// application registers a weak forwarder rather than the page that owns the web view. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class WKUserContentController;
class WKWebView;

// A message as a page posted it: the handler's name and the body (any JSON value).
class WKScriptMessage : public NSObject {
public:
    using Ptr = std::shared_ptr<WKScriptMessage>;
    static Ptr messageWithName(std::string name, PlistValue body, const std::shared_ptr<WKWebView>& webView);
    const std::string& name() const { return _name; }
    const PlistValue& body() const { return _body; }
    std::shared_ptr<WKWebView> webView() const { return _webView.lock(); }

private:
    std::string _name;
    PlistValue _body;
    std::weak_ptr<WKWebView> _webView;
};

class WKScriptMessageHandler {
public:
    virtual ~WKScriptMessageHandler() = default;
    virtual void didReceiveScriptMessage(WKUserContentController& userContentController,
                                         const WKScriptMessage::Ptr& message) = 0;
};

enum WKUserScriptInjectionTime : NSInteger {
    WKUserScriptInjectionTimeAtDocumentStart = 0,
    WKUserScriptInjectionTimeAtDocumentEnd = 1,
};

struct WKUserScript {
    std::string source;
    WKUserScriptInjectionTime injectionTime = WKUserScriptInjectionTimeAtDocumentEnd;
    bool forMainFrameOnly = true;
};

class WKUserContentController : public NSObject {
public:
    using Ptr = std::shared_ptr<WKUserContentController>;

    // A second handler under a name already taken is refused (false), as the platform refused it.
    bool addScriptMessageHandler(std::shared_ptr<WKScriptMessageHandler> handler, const std::string& name);
    void removeScriptMessageHandlerForName(const std::string& name);
    void removeAllScriptMessageHandlers() { _handlers.clear(); }
    std::shared_ptr<WKScriptMessageHandler> handlerForName(const std::string& name) const;
    std::vector<std::string> messageHandlerNames() const;

    // Kept and listed; nothing runs them.
    void addUserScript(WKUserScript script) { _userScripts.push_back(std::move(script)); }
    const std::vector<WKUserScript>& userScripts() const { return _userScripts; }
    void removeAllUserScripts() { _userScripts.clear(); }

    // Hands a page's message to its handler; false when no handler has the name.
    bool deliver(const WKScriptMessage::Ptr& message);

private:
    std::map<std::string, std::shared_ptr<WKScriptMessageHandler>> _handlers;
    std::vector<WKUserScript> _userScripts;
};
