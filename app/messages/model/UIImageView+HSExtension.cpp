/*
 * Puts an alarm picture on an image view from the cache, from an encrypted download or from a
 * Base64 reply. Each call first takes a fresh number for the view through beginLoad, and a fetched
 * picture lands only while the view still carries that number. The two loading functions then look
 * in the cache, and on a miss start or join a fetch whose result goes through storePicture and a
 * lander. Downloads are shared by the downloader, Base64 requests through the list of waiting
 * landers in base64Waiting.
 */
#include "messages/model/UIImageView+HSExtension.h"

#include <atomic>
#include <map>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSURL.h"
#include "PLXFoundation/NSData+LVData.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SDWebImage/SDImageCache.h"
#include "SDWebImage/SDWebImageDownloader.h"
#include "SDWebImage/UIImageView+WebCache.h"
#include "UIKit/UIImageView.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMessageRequest.h"

namespace {

// The key under which a view carries its PictureLoad; the record hangs on the view itself, so no
// table of views is needed.
const std::string loadKey = "HSExtension.imageLoad";

// The newest call on a view: its number, and the token of its download while one is under way.
// Cache hits and Base64 loads leave the token empty.
struct PictureLoad {
    uint64_t number = 0;
    std::shared_ptr<SDWebImageDownloadToken> token;
};

// Numbers start at 1 and are shared by all views, so the default 0 of a PictureLoad never matches
// a call.
uint64_t nextNumber() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// A new call on the view: the older one's picture no longer lands, and its fetch goes on only for others.
uint64_t beginLoad(const std::shared_ptr<UIImageView>& view) {
    // Also stops an ordinary web image load on the view, which knows nothing of the numbers and
    // could otherwise overwrite the new picture.
    UIImageViewWebCache::sd_cancelCurrentImageLoad(view);
    if (auto* load = view->associatedValueAs<PictureLoad>(loadKey))
        if (auto token = std::exchange(load->token, nullptr)) token->cancel();
    const uint64_t number = nextNumber();
    view->setAssociatedValue(loadKey, PictureLoad{number, nullptr});
    return number;
}

// False for a view that is gone, one without a record and one that has since begun another load.
bool isCurrent(const std::shared_ptr<UIImageView>& view, uint64_t number) {
    auto* load = view ? view->associatedValueAs<PictureLoad>(loadKey) : nullptr;
    return load && load->number == number;
}

// Memory first, then disk. Stored data that no longer decodes counts as a miss, so the caller
// fetches the picture again.
UIImage::Ptr cachedPicture(const std::string& key) {
    auto cache = SDImageCache::sharedImageCache();
    if (auto image = cache->imageFromMemoryCacheForKey(key)) return image;
    if (auto data = cache->diskImageDataForKey(key))
        if (auto image = UIImage::imageWithData(*data)) {
            // Back into memory, so that the next call for this key need not read and decode the
            // file.
            cache->storeImageToMemory(image, key);
            return image;
        }
    return nullptr;
}

// Shows the picture on the view when its call is still the newest, and hands it to the completion.
std::function<void(const UIImage::Ptr&)> lander(const std::shared_ptr<UIImageView>& view, uint64_t number,
                                                UIImageViewHSExtension::Completion completed) {
    // Held weakly: a fetch under way does not keep a view alive that its screen has dropped.
    std::weak_ptr<UIImageView> weakView = view;
    return [weakView, number, completed = std::move(completed)](const UIImage::Ptr& image) {
        auto shown = weakView.lock();
        if (!image || !isCurrent(shown, number)) return;
        // The download is over, so its token is let go before the completion runs; the completion
        // may itself start a new load on this view.
        shown->associatedValueAs<PictureLoad>(loadKey)->token.reset();
        shown->setImage(image);
        if (completed) completed(image);
    };
}

// Stores a fetched picture once, in the cache of the account that asked for it.
void storePicture(const UIImage::Ptr& image, const NSData& bytes, const std::string& key, const std::string& space) {
    auto cache = SDImageCache::sharedImageCache();
    // The namespace was noted when the fetch began; if the account has changed since, the picture
    // is not stored under the new one. Views sharing a fetch each get here with the result, and
    // once the first has stored it the same image is found in memory and not written again.
    if (cache->diskCacheNamespace() != space || cache->imageFromMemoryCacheForKey(key) == image) return;
    cache->storeImage(image, bytes, key, nullptr);
}

// Base64 pictures on their way, by alarm id: the views waiting for each.
std::map<std::string, std::vector<std::function<void(const UIImage::Ptr&)>>>& base64Waiting() {
    // No lock guards the map: it must be touched on the main thread only, which is why the
    // decoding block hops back there before finishing.
    static std::map<std::string, std::vector<std::function<void(const UIImage::Ptr&)>>> waiting;
    return waiting;
}

dispatch_queue_t coverQueue() {
    static const dispatch_queue_t queue = dispatch_queue_create("com.saas.cach.alarmcover", DISPATCH_QUEUE_SERIAL);
    return queue;
}

// Ends the wait for one alarm id, with nullptr for a failure. The entry leaves the map before the
// landers run, because a completion may ask for a picture again and change the map; after a
// failure, the next call for the id then sends a new request.
void finishBase64(const std::string& alarmUuid, const UIImage::Ptr& image) {
    auto found = base64Waiting().find(alarmUuid);
    if (found == base64Waiting().end()) return;
    auto waiting = std::move(found->second);
    base64Waiting().erase(found);
    for (auto& land : waiting) land(image);
}

}  // namespace

namespace UIImageViewHSExtension {

// "a.jpg?AWSAccessKeyId=1&Expires=2" gives "a.jpg", while "a.jpg?v=2" is kept whole. The name must
// follow the question mark directly; as a later parameter it does not shorten the key.
std::string hs_pictureKey(const std::string& url) {
    if (url.find("?AWSAccessKeyId") == std::string::npos) return url;
    return url.substr(0, url.find('?'));
}

void hs_setImageWithEncryptURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                               const std::string& encrypt_iv, const std::string& encrypt_key,
                               const std::shared_ptr<UIImage>& placeholder, Completion completed) {
    if (!view) return;
    const uint64_t number = beginLoad(view);
    view->setImage(placeholder);
    const std::string key = hs_pictureKey(url);
    // A hit needs no lander: nothing can have come between beginLoad and here.
    if (auto image = cachedPicture(key)) {
        view->setImage(image);
        if (completed) completed(image);
        return;
    }
    auto land = lander(view, number, std::move(completed));
    SDWebImageDownloader::BytesTransform decrypt = [encrypt_iv, encrypt_key](const NSData& bytes) -> std::optional<NSData> {
        // An unencrypted picture passes as it is.
        if (encrypt_iv.empty() || encrypt_key.empty()) return bytes;
        // The buffer is as long as the input, so the decrypted picture must fit in that. The
        // returned count is its real length: 1000 bytes in and 990 returned leave 990.
        std::vector<uint8_t> buffer(bytes.length());
        const int n = QZSPlayerSDK::shareInstanceSDK()->QZSDecDataImage(bytes.bytes(), int(bytes.length()), encrypt_key,
                                                                         encrypt_iv, buffer.data());
        // A count of zero or less means no picture; the empty result keeps undecrypted bytes out
        // of the cache.
        if (n < 1) return std::nullopt;
        buffer.resize(size_t(n));
        return NSData(std::move(buffer));
    };
    const std::string space = SDImageCache::sharedImageCache()->diskCacheNamespace();
    // The picture's own key and IV choose the fetch it may share.
    auto token = SDWebImageDownloader::sharedDownloader()->downloadImageWithURL(
        NSURL::URLWithString(url), encrypt_key + ":" + encrypt_iv, std::move(decrypt),
        [land, key, space](const UIImage::Ptr& image, const std::optional<NSData>& data, const std::optional<NSError>&, bool) {
            if (!image || !data) return;
            storePicture(image, *data, key, space);
            land(image);
        });
    // Kept so that the next beginLoad can cancel this download, but only while this call is still
    // the newest; otherwise the record belongs to another load.
    if (auto* load = view->associatedValueAs<PictureLoad>(loadKey); load && load->number == number)
        load->token = std::move(token);
}

void hs_setImageWithAlarmUuid(const std::shared_ptr<UIImageView>& view, const std::string& alarmUuid,
                              const std::shared_ptr<UIImage>& placeholder, Completion completed) {
    if (!view) return;
    const uint64_t number = beginLoad(view);
    view->setImage(placeholder);
    // Without an id there is nothing to ask for: the placeholder stays, and the older call has
    // already been displaced by beginLoad.
    if (alarmUuid.empty()) return;
    if (auto image = cachedPicture(alarmUuid)) {
        view->setImage(image);
        if (completed) completed(image);
        return;
    }
    // The lander joins the list before the request goes out, so whichever reply comes finds it. A
    // view that moves on leaves its lander here; that one then does nothing, while the picture is
    // still fetched and cached.
    auto& waiting = base64Waiting()[alarmUuid];
    waiting.push_back(lander(view, number, std::move(completed)));
    if (waiting.size() > 1) return;  // one request a picture
    const std::string space = SDImageCache::sharedImageCache()->diskCacheNamespace();
    // The service client is the main thread's; the serial queue only decodes, in order.
    SAMessageRequest::getMsgWarnLocalRecordImageWithParame(
        {{"alarmUuid", alarmUuid}},
        [alarmUuid, space](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            const auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            const PlistValue text = model ? model->data()["alarmImg"] : PlistValue();
            // Every way out of the reply must reach finishBase64; an entry left behind would make
            // later calls for this id wait without sending a request.
            if (!model || model->code() != 1000 || !text.isString()) return finishBase64(alarmUuid, nullptr);
            dispatch_async(coverQueue(), [alarmUuid, space, text = text.stringValue()] {
                const auto bytes = LVData::lv_transformDataWithBase64EncodedString(text);
                const auto image = bytes ? UIImage::imageWithData(*bytes) : nullptr;
                // The cache check, the waiting list and the views belong to the main thread. The
                // bytes come along so that the disk copy is the service's own data.
                dispatch_async(dispatch_get_main_queue(), [alarmUuid, space, image, bytes] {
                    if (image) storePicture(image, *bytes, alarmUuid, space);
                    finishBase64(alarmUuid, image);
                });
            });
        },
        [alarmUuid](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { finishBase64(alarmUuid, nullptr); });
}

// The new number from beginLoad is given to no lander, so no earlier call can match it. The
// picture now on the view stays.
void hs_cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& view) {
    if (view) beginLoad(view);
}

}  // namespace UIImageViewHSExtension
