/*
 * Keeps script message handlers in a map by name and passes a posted message to the one registered
 * under the message's name, on the caller's stack. Names are unique and handlers are non-null, so
 * a null lookup means that nobody listens.
 */
#include "WebKit/WKUserContentController.h"

#include "WebKit/WKWebView.h"

WKScriptMessage::Ptr WKScriptMessage::messageWithName(std::string name, PlistValue body,
                                                      const std::shared_ptr<WKWebView>& webView) {
    auto message = NSAlloc<WKScriptMessage>();
    message->_name = std::move(name);
    message->_body = std::move(body);
    // Held weakly, so a handler that keeps the message does not keep the web view alive.
    message->_webView = webView;
    return message;
}

bool WKUserContentController::addScriptMessageHandler(std::shared_ptr<WKScriptMessageHandler> handler,
                                                      const std::string& name) {
    if (!handler || _handlers.count(name)) return false;
    _handlers[name] = std::move(handler);
    return true;
}

void WKUserContentController::removeScriptMessageHandlerForName(const std::string& name) { _handlers.erase(name); }

std::shared_ptr<WKScriptMessageHandler> WKUserContentController::handlerForName(const std::string& name) const {
    auto found = _handlers.find(name);
    return found == _handlers.end() ? nullptr : found->second;
}

std::vector<std::string> WKUserContentController::messageHandlerNames() const {
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted, not in order of registration.
    for (auto& [name, handler] : _handlers) names.push_back(name);
    return names;
}

bool WKUserContentController::deliver(const WKScriptMessage::Ptr& message) {
    // Held for the call: a handler may remove itself while it runs.
    auto handler = message ? handlerForName(message->name()) : nullptr;
    if (!handler) return false;
    // Keeps the controller alive if the handler drops its last other owner during the call. The
    // controller must itself be owned by a shared_ptr.
    auto self = std::static_pointer_cast<WKUserContentController>(shared_from_this());
    handler->didReceiveScriptMessage(*this, message);
    return true;
}
