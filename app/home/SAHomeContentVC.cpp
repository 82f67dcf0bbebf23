#include "home/SAHomeContentVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "adddevice/SALanAddDeviceBeginController.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "cloud/SACloudStorageController.h"
#include "common/alerts/SAAlertManager.h"
#include "common/alerts/SAAlertView.h"
#include "home/SADeviceHelper.h"
#include "home/SADevicePrivacyChange.h"
#include "home/SAHomeDeviceConfig.h"
#include "home/SAHomeReplies.h"
#include "home/SALiveOpening.h"
#include "settings/general/SADeviceOfflineHelpVC.h"
#include "settings/general/SADeviceUpgradeVC.h"
#include "home/SAHomelistDecorationView.h"
#include "home/scene/SASceneManagerVC.h"
#include "home/search/SASearchDeviceVC.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAShareRequest.h"
#include "common/tools/SAVideoTool.h"

namespace {

const char* const kHomeCellId = "SAHomeCollectionCell";
const char* const kHomeHeaderId = "SAHomeSectionHeaderView";
const char* const kFooterId = "SAHomeSectionFooter";
constexpr NSTimeInterval kEndRefreshDelay = 20;

CGSize contentScreenSize() { return UIScreen::mainScreen()->bounds().size; }

constexpr auto contentHasAbility = &SADeviceBaseModel::hasAbility;

using SAHomeReplies::acceptedReply;

}  // namespace

SAHomeContentVC::~SAHomeContentVC() {
    auto center = NSNotificationCenter::defaultCenter();
    for (const auto& token : _observers) center->removeObserver(token);
    if (_endRefreshTimer) _endRefreshTimer->invalidate();
}

bool SAHomeContentVC::isRecorder(const SADeviceBaseModel& device) {
    return device.deviceType == "NVR" || device.deviceType == "DVR";
}

void SAHomeContentVC::setType(NSInteger type) {
    _type = type;
    if (_layout) _layout->setIsSmallPic(type == 1);
    SAUserDefaultsTools::updateHomeListTypeBigPic(type != 0);
    if (_collectionView) _collectionView->reloadData();
}

UICollectionView::Ptr SAHomeContentVC::collectionView() {
    if (_collectionView) return _collectionView;
    CGSize screen = contentScreenSize();
    CGFloat statusBar = UIApplication::sharedApplication()->statusBarFrame().size.height;
    CGFloat bars = statusBar + 44 > 64 ? 83 : 49;
    _layout = NSNew<SAHomeCollectionViewLayout>();
    _layout->setMinimumLineSpacing(0);
    _layout->setMinimumInteritemSpacing(0);
    _layout->setFooterReferenceSize(CGSizeMake(screen.width, 13));
    _layout->setAdjustHeaderAndFooterLayout(true);
    _layout->setDecorationContainsHeader(true);
    _layout->setIsSmallPic(_type == 1);
    auto self = std::static_pointer_cast<SAHomeContentVC>(shared_from_this());
    _layout->setVvDelegate(self);
    _collectionView = UICollectionView::collectionViewWithFrame(
        CGRectMake(0, 0, screen.width, screen.height - screen.width * 247 / 375 - bars), _layout);
    _collectionView->setBackgroundColor(UIColor::whiteColor());
    _collectionView->setShowsVerticalScrollIndicator(false);
    _collectionView->setShowsHorizontalScrollIndicator(false);
    _collectionView->registerClass<SAHomeCollectionCell>(kHomeCellId);
    _collectionView->registerClassForSupplementaryView<SAHomeSectionHeaderView>(UICollectionElementKindSectionHeader,
                                                                                kHomeHeaderId);
    _collectionView->registerClassForSupplementaryView<UICollectionReusableView>(UICollectionElementKindSectionFooter,
                                                                                 kFooterId);
    _collectionView->registerClassForSupplementaryView<SAHomelistDecorationView>(SAHomelistDecorationView::kind(),
                                                                                 SAHomelistDecorationView::kind());
    _collectionView->registerClassForSupplementaryView<SAHomelistDecorationView_noNeed>(
        SAHomelistDecorationView_noNeed::kind(), SAHomelistDecorationView_noNeed::kind());
    _collectionView->setDataSource(self);
    _collectionView->setDelegate(self);
    auto weak = NSWeak<SAHomeContentVC>(this);
    MJRefresh::setMj_header(*_collectionView, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->pullToRefresh();
    }));
    return _collectionView;
}

void SAHomeContentVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    CGSize screen = contentScreenSize();
    CGFloat scale = std::min(screen.width, screen.height) / 375;
    _headerLab = NSNew<UILabel>();
    _headerLab->setFrame(CGRectMake(17, 0, screen.width - 34, 25));
    _headerLab->setFont(UIFont::systemFontOfSize(scale * 13, UIFontWeightRegular));
    _headerLab->setTextColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    view()->addSubview(_headerLab);

    auto grid = collectionView();
    view()->addSubview(grid);
    CGSize size = view()->bounds().size;
    grid->setFrame(CGRectMake(10, 35, std::max<CGFloat>(0, size.width - 20), std::max<CGFloat>(0, size.height - 35)));
    grid->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    grid->setContentOffset(CGPointMake(0, _contentOffSet), false);

    auto weak = NSWeak<SAHomeContentVC>(this);
    auto center = NSNotificationCenter::defaultCenter();
    auto main = dispatch_get_main_queue();
    _observers.push_back(center->addObserverForName(SANotificationAddDeviceComplete, nullptr, main,
                                                    [weak](const NSNotification&) {
        auto page = weak.lock();
        if (!page) return;
        if (page->_index == 0) page->requestDevices();
        else page->requestScene();
    }));
    _observers.push_back(center->addObserverForName(SANotificationDeleteDeviceComplete, nullptr, main,
                                                    [weak](const NSNotification&) {
        if (auto page = weak.lock()) page->refreshDeviceList();
    }));
    _observers.push_back(center->addObserverForName(SANotificationCloudStorageBuySuccess, nullptr, main,
                                                    [weak](const NSNotification& note) {
        auto page = weak.lock();
        if (!page) return;
        if (auto channel = std::dynamic_pointer_cast<SADeviceBaseModel>(note.object())) {
            channel->cloudStorageStatus = "OPEN";
            page->refreshDevicList();
        }
    }));
    refreshDeviceList();
}

void SAHomeContentVC::refreshDeviceList() {
    if (SARequestManager::sharedManager()->status() != 0) {
        if (_index == 0) requestDevices();
        else requestScene();
        return;
    }
    auto weak = NSWeak<SAHomeContentVC>(this);
    dispatch_async(dispatch_get_main_queue(), [weak] {
        auto page = weak.lock();
        if (!page) return;
        STProgressHUD::dismiss();
        page->endPullAnimation();
        page->cancelEndRefresh();
        STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("network_error_again", ""));
        if (!page->_sources.empty()) return;
        page->noNet();
    });
}

void SAHomeContentVC::noNet() {
    showEmptyView();
    _headerLab->setHidden(false);
    _sources.clear();
    if (_layout) _layout->setSources(_sources);
    if (_collectionView) _collectionView->reloadData();
    if (_index == 0) SADeviceHelper::shareHelper()->setIsHaveDevice(false);
    writeSummary();
}

void SAHomeContentVC::refreshDevicList() {
    if (_collectionView) _collectionView->reloadData();
}

bool SAHomeContentVC::hudBelongsHere() const {
    auto navigation = navigationController();
    if (!navigation || !navigation->topViewController()) return false;
    auto home = std::dynamic_pointer_cast<UIViewController>(delegate());
    return home && navigation->topViewController() == home;
}

void SAHomeContentVC::requestDevices() {
    const bool hud = hudBelongsHere();
    if (hud) STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    SAHomeModuleRequest::getDeviceListWithParame(
        {},
        [weak, hud](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            ++page->_loadsAnswered;
            if (hud) STProgressHUD::dismiss();
            page->cancelEndRefresh();
            if (auto model = acceptedReply(reply)) {
                if (page->showsReadableList(model->data()["deviceList"])) {
                    auto devices = mj_objectArrayWithKeyValuesArray<SADeviceModel>(model->data()["deviceList"]);
                    page->showList(devices, {}, false);
                }
                return;
            }
            page->endPullAnimation();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page) return;
            page->listRequestFailed();
            // A lost connection says nothing about the account's devices: what is listed stays.
            STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("network_error_again", ""));
            if (page->_sources.empty()) page->showList({}, {}, false);
        });
}

void SAHomeContentVC::requestScene() {
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    SAHomeModuleRequest::getSceneChannelListWithParame(
        {{"sceneId", PlistValue(_model ? _model->sceneId : std::string())}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            ++page->_loadsAnswered;
            STProgressHUD::dismiss();
            page->cancelEndRefresh();
            if (auto model = acceptedReply(reply)) {
                if (page->showsReadableList(model->data()["channelList"])) {
                    auto channels = mj_objectArrayWithKeyValuesArray<SAChannelModel>(model->data()["channelList"]);
                    page->showList({}, channels, true);
                }
                return;
            }
            page->endPullAnimation();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) page->listRequestFailed();
        });
}

bool SAHomeContentVC::showsReadableList(const PlistValue& list) {
    if (list.isArray()) return true;
    // A success whose list does not read says nothing of the account's devices: what is shown stays.
    endPullAnimation();
    STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("network_error_again", ""));
    return false;
}

void SAHomeContentVC::listRequestFailed() {
    ++_loadsAnswered;
    STProgressHUD::dismiss();
    endPullAnimation();
    cancelEndRefresh();
}

void SAHomeContentVC::showList(const std::vector<SADeviceModel::Ptr>& devices,
                               const std::vector<SAChannelModel::Ptr>& channels, bool fromScene) {
    removeEmptyView();
    const bool empty = fromScene ? channels.empty() : devices.empty();
    _headerLab->setHidden(false);
    _sources.clear();
    if (!empty) {
        SADeviceHelper::shareHelper()->setIsHaveDevice(true);
        if (fromScene) buildSceneSection(channels);
        else buildDeviceSections(devices);
        collectionView()->reloadData();
        auto weak = NSWeak<SAHomeContentVC>(this);
        endPullAnimation([weak] {
            if (auto page = weak.lock()) page->startPrivacyPass();
        });
    } else {
        showEmptyView();
        if (_layout) _layout->setSources(_sources);
        collectionView()->reloadData();
        endPullAnimation();
        if (_index == 0) SADeviceHelper::shareHelper()->setIsHaveDevice(false);
    }
    writeSummary();
}

void SAHomeContentVC::buildDeviceSections(const std::vector<SADeviceModel::Ptr>& devices) {
    const bool userPower = NSUserDefaults::standardUserDefaults()->boolForKey("UserPower");
    // The developer option marks this account's channels as shared out; a channel shared to the account
    // keeps its mark, so its menus stay those of a shared device.
    auto applyUserPower = [userPower](SAChannelModel& channel) {
        if (userPower && channel.shareType != "SHARED") channel.shareType = "SHARING";
    };
    auto takeFrom = [](SAChannelModel& channel, const SADeviceModel& device) {
        channel.deviceSn = device.deviceSn;
        channel.ability = device.ability;
        channel.setDeviceUser(device.deviceUser());
        channel.devicePwd = device.devicePwd;
    };
    std::vector<SAChannelModel::Ptr> cameras;
    for (const auto& device : devices) {
        if (!device) continue;
        if (isRecorder(*device)) {
            device->isShowIPC = false;
            device->isIPC = false;
            device->onlineNum = 0;
            for (const auto& channel : device->channelList) {
                if (!channel) continue;
                applyUserPower(*channel);
                takeFrom(*channel, *device);
                channel->isBelongtoNVR = true;
                if (channel->channelState == "ONLINE") ++device->onlineNum;
            }
            _sources.push_back(device);
        } else {
            auto first = device->channelList.empty() ? nullptr : device->channelList.front();
            if (!first) continue;  // nothing to show or connect to
            first->deviceName = device->deviceName;
            applyUserPower(*first);
            takeFrom(*first, *device);
            if (first->deviceType == "IPC") first->channelId = "0";
            cameras.push_back(first);
        }
        if (device->accessProtocol != "PUBLICCLOUD") SAPreConnect::addPreconnectModel(device);
    }
    auto section = NSNew<SADeviceModel>();
    section->deviceType = "NVR";
    section->isIPC = true;
    section->isShowIPC = true;
    section->channelList = std::move(cameras);
    _sources.push_back(section);
    _layout->setSources(_sources);
}

void SAHomeContentVC::buildSceneSection(const std::vector<SAChannelModel::Ptr>& channels) {
    auto section = NSNew<SADeviceModel>();
    section->deviceType = "NVR";
    section->isIPC = true;
    section->isShowIPC = true;
    for (const auto& channel : channels) {
        if (!channel) continue;
        if (isRecorder(*channel)) channel->isBelongtoNVR = true;
        section->channelList.push_back(channel);
    }
    _sources.push_back(section);
    _layout->setSources(_sources);
}

void SAHomeContentVC::startPrivacyPass() {
    if (_privacyRunning) return;  // one pass at a time; the running one reloads the grid when it ends
    std::vector<SADeviceBaseModel::Ptr> queried;
    for (const auto& section : _sources) {
        if (!section->isIPC && contentHasAbility(section->ability, "physicalcover")) queried.push_back(section);
        for (const auto& channel : section->channelList) {
            if (channel && !channel->isBelongtoNVR && channel->shareType != "SHARED" &&
                contentHasAbility(channel->channelAbility, "physicalcover"))
                queried.push_back(channel);
        }
    }
    _privacyRunning = true;
    _privacyOpen = int(queried.size());
    if (queried.empty()) {
        auto weak = NSWeak<SAHomeContentVC>(this);
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto page = weak.lock()) page->finishPrivacyPass();
        });
        return;
    }
    auto weak = NSWeak<SAHomeContentVC>(this);
    for (const auto& record : queried) {
        auto leave = [weak] {
            auto page = weak.lock();
            if (!page) return;
            STProgressHUD::dismiss();
            if (--page->_privacyOpen == 0) page->finishPrivacyPass();
        };
        SAHomeModuleRequest::getDevicePrivateStatusWithParame(
            {{"deviceSn", PlistValue(record->deviceSn)}, {"channelId", PlistValue(record->channelId)}},
            [record, leave](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                auto model = mj_objectWithKeyValues<SABaseModel>(reply);
                if (model && model->code() == 1000 && model->data().isDictionary())
                    record->enable = model->data()["enable"].boolValue();
                leave();
            },
            [leave](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { leave(); });
    }
}

void SAHomeContentVC::finishPrivacyPass() {
    _privacyRunning = false;
    _privacyOpen = 0;
    STProgressHUD::dismiss();
    if (_collectionView) _collectionView->reloadData();
}

void SAHomeContentVC::showEmptyView() {
    removeEmptyView();
    auto grid = collectionView();
    auto empty = NSAlloc<SADeviceEmptyView>();
    empty->initWithFrame(CGRectMake(0, 0, grid->bounds().size.width, grid->bounds().size.height));
    empty->setDelegate(std::static_pointer_cast<SAHomeContentVC>(shared_from_this()));
    std::string title;
    if (_index == 0) title = NSLocalizedString("device_add_newDevice", "");
    else if (SADeviceHelper::shareHelper()->isHaveDevice()) title = NSLocalizedString("device_trans_device", "");
    empty->setButtonTitle(title);
    grid->addSubview(empty);
    _emptyView = empty;
}

void SAHomeContentVC::removeEmptyView() {
    if (auto empty = _emptyView.lock()) empty->removeFromSuperview();
    _emptyView.reset();
}

void SAHomeContentVC::writeSummary() {
    struct Part {
        std::string text, number;
    };
    std::vector<Part> parts;
    const std::string count = NSLocalizedString("count", "");
    const std::string channelsWord = NSLocalizedString("home_tips_left", "");
    if (_index == 0) {
        size_t cameras = _sources.empty() ? 0 : _sources.back()->channelList.size();
        size_t channels = 0;
        for (const auto& section : _sources) channels += section->channelList.size();
        std::string camerasText = NSString::stringWithFormat("%zd", cameras);
        std::string recordersText = _sources.empty() ? "0" : NSString::stringWithFormat("%ld", long(_sources.size() - 1));
        std::string channelsText = NSString::stringWithFormat("%zd", channels);
        parts.push_back({NSString::stringWithFormat("%@:%@%@", NSLocalizedString("home_video_camera", ""), camerasText,
                                                    count),
                         camerasText});
        parts.push_back({NSString::stringWithFormat("  NVR:%@%@", recordersText, count), recordersText});
        parts.push_back({NSString::stringWithFormat("  (%@%@%@)", channelsWord, channelsText, count), channelsText});
    } else {
        size_t cards = 0;
        for (const auto& section : _sources) cards += section->channelList.size();
        std::string cardsText = NSString::stringWithFormat("%zd", cards);
        parts.push_back({NSString::stringWithFormat("%@%@%@", channelsWord, cardsText, count), cardsText});
    }
    CGSize screen = contentScreenSize();
    auto font = UIFont::systemFontOfSize(std::min(screen.width, screen.height) / 375 * 13, UIFontWeightRegular);
    auto blue = LVColor::lv_colorWithHexString("#46B2FF");
    NSMutableAttributedString line;
    for (const auto& part : parts) {
        NSMutableAttributedString segment(part.text, {{NSFontAttributeName, font},
                                                    {NSForegroundColorAttributeName,
                                                     LVColor::lv_colorWithHexString("#4A4B5B")}});
        auto at = part.text.find(part.number);
        if (at != std::string::npos) {
            NSRange range{NSString::length(part.text.substr(0, at)), NSString::length(part.number)};
            segment.addAttribute(NSForegroundColorAttributeName, blue, range);
        }
        line.appendAttributedString(segment);
    }
    _headerLab->setAttributedText(line);
}

void SAHomeContentVC::pullToRefresh() {
    // Every pull ends: with the reply, or at the latest after the safety time, also when the home page
    // does the reloading.
    cancelEndRefresh();
    auto weak = NSWeak<SAHomeContentVC>(this);
    _endRefreshTimer = NSTimer::scheduledTimerWithTimeInterval(kEndRefreshDelay, false, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->endRefresh();
    });
    auto target = delegate();
    if (_sceneCount == 1 && target && target->respondsToNoSceneReload()) {
        target->noSceneReload();
        return;
    }
    refreshDeviceList();
}

bool SAHomeContentVC::isPullRefreshing() {
    auto header = _collectionView ? MJRefresh::mj_header(*_collectionView) : nullptr;
    return header && header->isRefreshing();
}

void SAHomeContentVC::endRefresh() {
    _endRefreshTimer.reset();
    endPullAnimation();
    STProgressHUD::dismiss();
}

void SAHomeContentVC::cancelEndRefresh() {
    if (_endRefreshTimer) _endRefreshTimer->invalidate();
    _endRefreshTimer.reset();
}

void SAHomeContentVC::endPullAnimation(std::function<void()> completion) {
    auto header = _collectionView ? MJRefresh::mj_header(*_collectionView) : nullptr;
    if (!header) {
        if (completion) completion();
        return;
    }
    if (completion) header->endRefreshingWithCompletionBlock(std::move(completion));
    else header->endRefreshing();
}

NSInteger SAHomeContentVC::numberOfSectionsInCollectionView(UICollectionView&) { return NSInteger(_sources.size()); }

NSInteger SAHomeContentVC::numberOfItemsInSection(UICollectionView&, NSInteger section) {
    if (section < 0 || size_t(section) >= _sources.size()) return 0;
    const auto& record = *_sources[size_t(section)];
    NSInteger channels = NSInteger(record.channelList.size());
    if (record.isIPC || record.isShowIPC) return channels;
    if (channels == 0) return 0;
    return _type == 0 ? 1 : std::min<NSInteger>(channels, 2);
}

UICollectionViewCell::Ptr SAHomeContentVC::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) {
    auto cell = std::dynamic_pointer_cast<SAHomeCollectionCell>(view.dequeueReusableCellWithReuseIdentifier(kHomeCellId, path));
    if (!cell) return nullptr;
    cell->setType(_type);
    if (size_t(path.section) < _sources.size()) {
        const auto& channels = _sources[size_t(path.section)]->channelList;
        if (size_t(path.item()) < channels.size()) cell->setModel(channels[size_t(path.item())]);
    }
    cell->setDelegate(std::static_pointer_cast<SAHomeContentVC>(shared_from_this()));
    return cell;
}

UICollectionReusableView::Ptr SAHomeContentVC::viewForSupplementaryElementOfKind(UICollectionView& view,
                                                                                const std::string& kind,
                                                                                const NSIndexPath& path) {
    if (kind == UICollectionElementKindSectionHeader) {
        auto header = std::dynamic_pointer_cast<SAHomeSectionHeaderView>(
            view.dequeueReusableSupplementaryViewOfKind(kind, kHomeHeaderId, path));
        if (!header) return nullptr;
        header->setType(_type);
        SADeviceModel::Ptr record = size_t(path.section) < _sources.size() ? _sources[size_t(path.section)] : nullptr;
        header->setModel(record);
        header->setDelegate(std::static_pointer_cast<SAHomeContentVC>(shared_from_this()));
        header->setHidden(!record || record->isIPC);
        return header;
    }
    if (kind == UICollectionElementKindSectionFooter) return view.dequeueReusableSupplementaryViewOfKind(kind, kFooterId, path);
    return view.dequeueReusableSupplementaryViewOfKind(kind, kind, path);
}

CGSize SAHomeContentVC::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& path) {
    CGFloat W = contentScreenSize().width;
    if (size_t(path.section) >= _sources.size()) return CGSizeMake(W - 20, 0.001);
    const bool cameras = _sources[size_t(path.section)]->isIPC;
    if (_type == 0) return cameras ? CGSizeMake(W - 20, lvAdaptedWidth(238)) : CGSizeMake(W - 44, lvAdaptedWidth(222));
    return cameras ? CGSizeMake((W - 20) / 2, lvAdaptedWidth(152)) : CGSizeMake((W - 44) / 2, lvAdaptedWidth(144));
}

CGSize SAHomeContentVC::referenceSizeForHeaderInSection(UICollectionView&, UICollectionViewLayout&, NSInteger section) {
    CGFloat W = contentScreenSize().width;
    bool recorder = size_t(section) < _sources.size() && !_sources[size_t(section)]->isIPC;
    return CGSizeMake(W - 30, recorder ? 48 : 0.0001);
}

CGSize SAHomeContentVC::referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) {
    return CGSizeMake(contentScreenSize().width, 13);
}

VVCollectionDecorationLayoutDelegte::DecorationClass SAHomeContentVC::decorationViewClassOfSection(NSInteger section) {
    if (section < 0 || size_t(section) >= _sources.size() || _sources[size_t(section)]->isIPC)
        return &SAHomelistDecorationView_noNeed::kind;
    return &SAHomelistDecorationView::kind;
}

void SAHomeContentVC::scrollViewDidScroll(UIScrollView& scrollView) {
    double offset = scrollView.contentOffset().y;
    if (auto target = delegate()) target->homeContentDidScroll(scrollView, offset, std::abs(offset - _oldOffY), offset > _oldOffY);
    _oldOffY = offset;
}


bool SAHomeContentVC::privacyChangeInFlight(const SADeviceBaseModel& model) const {
    return SADevicePrivacyChange::inFlight(model);
}

void SAHomeContentVC::setDevicePrivateRequestWithModel(const SADeviceBaseModel::Ptr& model) {
    auto weak = NSWeak<SAHomeContentVC>(this);
    SADevicePrivacyChange::send(model, [weak](bool) {
        if (auto page = weak.lock()) page->refreshDevicList();
    });
}

void SAHomeContentVC::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) {
    openLiveWithSection(path.section, path.item());
}

void SAHomeContentVC::openLiveWithSection(NSInteger section, NSInteger item) {
    if (section < 0 || size_t(section) >= _sources.size()) return;
    const auto& channels = _sources[size_t(section)]->channelList;
    if (item < 0 || size_t(item) >= channels.size() || !channels[size_t(item)]) return;
    auto record = channels[size_t(item)];
    auto weak = NSWeak<SAHomeContentVC>(this);
    auto reload = [weak] {
        if (auto page = weak.lock()) page->refreshDevicList();
    };
    if (!record->isBelongtoNVR || _index != 0) {
        SALiveOpening::open(navigationController(), {record}, record, 0, reload);
        return;
    }
    std::vector<SAChannelModel::Ptr> all;
    for (const auto& channel : channels)
        if (channel) all.push_back(channel);
    SALiveOpening::open(navigationController(), all, record, 2, reload);
}

void SAHomeContentVC::previewAllChannelsOf(const SADeviceModel::Ptr& model) {
    std::vector<SAChannelModel::Ptr> all;
    if (model)
        for (const auto& channel : model->channelList)
            if (channel) all.push_back(channel);
    if (all.empty()) {
        STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("device_noChannel_preview", ""));
        return;
    }
    auto weak = NSWeak<SAHomeContentVC>(this);
    SALiveOpening::open(navigationController(), all, all.front(), 1, [weak] {
        if (auto page = weak.lock()) page->refreshDevicList();
    });
}

void SAHomeContentVC::jumpToUpdateWithModel(const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    const bool upgrade = !model->currentVersion.empty() && model->currentVersion != model->latestVersion;
    auto settings = NSNew<SADeviceSetModel>();
    // The upgrade page sends the serial with each of its requests.
    settings->setDict({{"deviceSn", model->deviceSn},
                       {"deviceName", model->deviceName},
                       {"currentVersion", model->currentVersion},
                       {"latestVersion", model->latestVersion},
                       {"isNeedUpgrade", upgrade ? "1" : "0"}});
    auto upgradePage = NSNew<SADeviceUpgradeVC>();
    upgradePage->setSetModel(settings);
    if (auto navigation = navigationController()) navigation->pushViewController(upgradePage, true);
}

void SAHomeContentVC::jumpToOfflineHelpWithModel(const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    NSDictionary values{{"onlineState", "OFFLINE"}};
    auto put = [&values](const char* key, const std::string& value) {
        if (!value.empty()) values[key] = value;
    };
    put("deviceSn", model->deviceSn);
    put("channelId", model->channelId);
    if (auto device = std::dynamic_pointer_cast<SADeviceModel>(model)) {
        put("deviceName", device->deviceName);
        if (!device->channelList.empty() && device->channelList.front())
            put("offlineTime", device->channelList.front()->offlineTime);
    } else {
        put("deviceName", model->channelName);
        put("offlineTime", model->offlineTime);
    }
    auto settings = NSNew<SADeviceSetModel>();
    settings->setDict(std::move(values));
    auto help = NSNew<SADeviceOfflineHelpVC>();
    help->setSetModel(settings);
    if (auto navigation = navigationController()) navigation->pushViewController(help, true);
}

void SAHomeContentVC::homeCollectionCellDidClick(NSInteger code, const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    switch (code) {
        case 0:
            jumpToUpdateWithModel(model);
            break;
        case 1: {
            auto cloudPage = NSNew<SACloudStorageController>();
            cloudPage->setChannelModel(model);
            if (auto navigation = navigationController()) navigation->pushViewController(cloudPage, true);
            break;
        }
        case 2: {
            if (SARequestManager::sharedManager()->status() == 0) {
                dispatch_async(dispatch_get_main_queue(), [] {
                    STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("network_error_again", ""));
                });
                break;
            }
            auto helper = SADeviceMoreHelper::shareHelper();
            auto weak = NSWeak<SAHomeContentVC>(this);
            helper->setDelegate(std::static_pointer_cast<SAHomeContentVC>(shared_from_this()));
            helper->setRefreshVoidBlock([weak](const std::string&) {
                if (auto page = weak.lock()) page->refreshDevicList();
            });
            helper->setRefreshRequestBlock([weak](const std::string&) {
                if (auto page = weak.lock()) page->refreshDeviceList();
            });
            helper->startShowAlertAction(model);
            break;
        }
        case 3:
            jumpToOfflineHelpWithModel(model);
            break;
        case 4:
            if (privacyChangeInFlight(*model)) break;
            model->enable = !model->enable;
            setDevicePrivateRequestWithModel(model);
            break;
        case 5:
            removeDeviceWithModel(model);
            break;
        default:
            break;
    }
}

void SAHomeContentVC::homeSectionHeaderViewDidClick(NSInteger code, const SADeviceModel::Ptr& model) {
    switch (code) {
        case 0:
            if (_collectionView) _collectionView->reloadData();
            break;
        case 1:
            jumpToUpdateWithModel(model);
            break;
        case 2: {
            if (!model) break;
            auto helper = SADeviceMoreHelper::shareHelper();
            helper->setDelegate(std::static_pointer_cast<SAHomeContentVC>(shared_from_this()));
            const bool shared = !model->channelList.empty() && model->channelList.front() &&
                                model->channelList.front()->shareType == "SHARED";
            helper->showDeviceSetAlertWithModel(model, SAHomeDeviceConfig::getNVRConfigWithType(shared ? 2 : 1));
            break;
        }
        case 3:
            removeDeviceWithModel(model);
            break;
        case 4:
            previewAllChannelsOf(model);
            break;
        default:
            break;
    }
}

void SAHomeContentVC::removeDeviceWithModel(const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    auto weak = NSWeak<SAHomeContentVC>(this);
    if (_index != 0) {
        SAAlertManager::showDeviceTipsAlertWithText(NSLocalizedString("home_remove_fromeScene", ""),
                                                    [weak, model](const std::string&, NSInteger type) {
            auto page = weak.lock();
            if (type != 1 || !page || !page->_model) return;
            auto& working = page->_model->devices();
            working.clear();
            for (const auto& section : page->_sources)
                for (const auto& channel : section->channelList)
                    if (channel && !(channel->deviceSn == model->deviceSn &&
                                     channel->remoteChannel() == model->remoteChannel()))
                        working.push_back(channel);
            page->updateSceneRequest();
        });
        return;
    }
    if (model->isBelongtoNVR) return;  // an NVR's channels go only with the NVR
    bool shared = model->shareType == "SHARED";
    if (auto device = std::dynamic_pointer_cast<SADeviceModel>(model))
        for (const auto& channel : device->channelList)
            if (channel && channel->shareType == "SHARED") shared = true;
    if (shared) {
        SAAlertView::showWithTitle(NSLocalizedString("home_sure_remove", ""), "",
                                   {NSLocalizedString("msg_filter_cancel_btn", ""),
                                    NSLocalizedString("msg_filter_submit_btn", "")},
                                   [weak, model](NSInteger index) {
            if (index != 1) return;
            if (auto page = weak.lock()) page->getShareDetailWithModel(model);
        });
        return;
    }
    const bool recorder = isRecorder(*model);
    SAAlertManager::showDeviceDeleteWithType(recorder ? 1 : 0, [weak, model](const std::string&, NSInteger type) {
        if (type != 1) return;
        if (auto page = weak.lock()) page->deviceDeleteRequestWithModel(model);
    });
}

void SAHomeContentVC::updateSceneRequest() {
    if (!_model) return;
    PlistValue::Array entries;
    for (const auto& channel : _model->devices())
        if (channel)
            entries.push_back(PlistValue::dictionary({{"deviceSn", channel->deviceSn},
                                                      {"channelId", static_cast<long long>(channel->remoteChannel())}}));
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    SAHomeModuleRequest::sceneWithParame(
        {{"sceneId", PlistValue(_model->sceneId)}, {"devices", PlistValue(std::move(entries))}}, 1,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            if (!acceptedReply(reply)) return;
            STProgressHUD::saas_showWithStatus(NSLocalizedString("home_add_success", ""));
            if (auto page = weak.lock()) page->requestScene();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SAHomeContentVC::deviceEmptyViewClick(NSInteger) {
    if (_index != 0) {
        if (_model) _model->devices().clear();
        openSceneDeviceSearch();
        return;
    }
    auto weak = NSWeak<SAHomeContentVC>(this);
    showSheetWithTitle("", "",
                       {NSLocalizedString("home_add_device2", ""), NSLocalizedString("home_scene_manager", ""),
                        NSLocalizedString("home_add_device3", "")},
                       std::nullopt, [weak](NSInteger index, const std::string&) {
        auto page = weak.lock();
        if (!page) return;
        auto navigation = page->navigationController();
        if (index == 0 && navigation) navigation->pushViewController(NSNew<SAQRScanCodeVC>(), true);
        else if (index == 1) page->openSceneManager();
        else if (index == 2 && navigation) navigation->pushViewController(NSNew<SALanAddDeviceBeginController>(), true);
    },
                       {});
}

void SAHomeContentVC::addSceneClick() { openSceneManager(); }

void SAHomeContentVC::openSceneManager() {
    if (auto navigation = navigationController()) navigation->pushViewController(NSNew<SASceneManagerVC>(), true);
}

// Channels for this tab's scene, chosen from the search page; the scene is saved with them.
void SAHomeContentVC::openSceneDeviceSearch() {
    if (!_model) return;
    auto search = NSNew<SASearchDeviceVC>();
    search->setType(1);
    search->setModel(_model);
    auto weak = NSWeak<SAHomeContentVC>(this);
    search->setBlock([weak] {
        if (auto page = weak.lock()) page->updateSceneRequest();
    });
    if (auto navigation = navigationController()) navigation->pushViewController(search, true);
}

void SAHomeContentVC::deviceDeleteRequestWithModel(const SADeviceBaseModel::Ptr& model) {
    if (!model || model->deviceSn.empty()) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    const std::string serial = model->deviceSn;
    SAHomeModuleRequest::deviceDeleteWithParame(
        {{"devices", PlistValue::array({PlistValue::dictionary({{"deviceSn", serial}})})}},
        [weak, serial](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (!acceptedReply(reply)) return;
            SAPreConnect::deletePreconnectModel(serial);
            STProgressHUD::saas_showSuccessWithStatus(NSLocalizedString("device_delete_success", ""));
            NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationDeleteDeviceComplete);
            auto page = weak.lock();
            if (!page) return;
            page->refreshDeviceList();
            dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
                auto later = weak.lock();
                if (auto navigation = later ? later->navigationController() : nullptr)
                    navigation->popToRootViewControllerAnimated(true);
            });
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SAHomeContentVC::getShareDetailWithModel(const SADeviceBaseModel::Ptr& model) {
    if (!model || model->deviceSn.empty()) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    SAShareRequest::getshareToMeWithParame(
        {{"deviceSn", PlistValue(model->deviceSn)}},
        [weak, model](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto answer = acceptedReply(reply);
            if (!answer) return;
            auto page = weak.lock();
            if (!page) return;
            // The share of this device, not merely the first record of the reply.
            page->_shareDict = SAHomeReplies::shareRecordOf(*answer, model->deviceSn);
            page->removeSharedDeviceRequest(model);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SAHomeContentVC::removeSharedDeviceRequest(const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    const std::string shareNumber = SAHomeReplies::shareNumberOf(_shareDict);
    if (shareNumber.empty()) {
        STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("home_share_missing", ""));
        return;
    }
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeContentVC>(this);
    const std::string serial = model->deviceSn;
    SAShareRequest::modifyShareStatusWithParame(
        {{"shareNumber", PlistValue(shareNumber)}, {"shareStatus", PlistValue("SHARED_CANCEL")}},
        [weak, serial](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!answer || answer->code() != 1000) {
                STProgressHUD::saas_showWithStatus(answer ? SAVideoTool::getServeceDetailCode(reply["code"])
                                                          : NSLocalizedString("network_error_again", ""));
                return;
            }
            SAPreConnect::deletePreconnectModel(serial);
            STProgressHUD::saas_showSuccessWithStatus(NSLocalizedString("home_remove_success", ""));
            auto page = weak.lock();
            if (!page) return;
            page->refreshDeviceList();
            if (auto navigation = page->navigationController()) navigation->popToRootViewControllerAnimated(true);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}
