#pragma once
// An alarm message's picture on an image view: encrypted in object storage (downloaded, decrypted by the
// player SDK, decoded) or, for a message without a picture URL, Base64 from the alarm service by alarm id.
//
// Both show the placeholder at once and look the picture up in the shared image cache, memory first, then
// disk, in the call: a hit shows it and calls the completion before the call returns. A picture from object
// storage is cached under its URL's text, or the part before the first "?" when it holds "?AWSAccessKeyId"
// (pre-signed addresses of one picture differ only in their query); one from the service under its alarm id.
// A miss fetches it: every view that asks for a picture while it is on the way shares that one fetch, and a
// failed fetch may be tried again by a later call. The decoded picture (never the encrypted bytes) is stored
// in memory and on disk in the signed-in account's cache (the session's sign-out empties it), unless the
// account changed meanwhile; then, on the main queue, shown and handed to the completion. A failure leaves
// the placeholder and calls nothing. The newest call on a view wins: an older call's picture never lands on
// it (a reused cell shows its new message only). Key, IV and signature are never logged. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/Forward.h"

namespace UIImageViewHSExtension {

using Completion = std::function<void(const std::shared_ptr<UIImage>& image)>;

// The picture key of an object-storage address.
std::string hs_pictureKey(const std::string& url);

void hs_setImageWithEncryptURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                               const std::string& encrypt_iv, const std::string& encrypt_key,
                               const std::shared_ptr<UIImage>& placeholder, Completion completed);
void hs_setImageWithAlarmUuid(const std::shared_ptr<UIImageView>& view, const std::string& alarmUuid,
                              const std::shared_ptr<UIImage>& placeholder, Completion completed);
// Any other picture set on the view by hand: calls still on their way no longer land on it.
void hs_cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& view);

}  // namespace UIImageViewHSExtension
