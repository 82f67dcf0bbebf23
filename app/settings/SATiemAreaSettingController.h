#pragma once
// The 25 whole-hour zones of a first-generation device, from 12 hours east of UTC (row 0) to 12 west (row 24).
// A tap sends the row's zone (which also turns network time on) over the data channel of the local window
// selectLocalChannel and asks for the basic information 0.2 s later; only that answer (kind 1002) judges the
// change. A confirmed zone is reported to the opener (indexCallBack, then netTimeCallBack with the confirming
// "bSntp") and the page closes; a refused one puts the mark back on the last accepted row.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UITableView.h"
#include "common/cells/SAListBaseItem.h"
#include "shell/SABaseViewController.h"

class SATiemAreaSettingController : public SABaseViewController,
                                    public UITableViewDataSource,
                                    public UITableViewDelegate,
                                    public NimbravaSendDataDelegate {
public:
    using Ptr = std::shared_ptr<SATiemAreaSettingController>;
    using IndexCallBack = std::function<void(NSInteger row)>;
    using NetTimeCallBack = std::function<void(bool isOn)>;
    static constexpr double basicInfoDelay = 0.2;

    std::vector<std::string> timeAreaArr;
    // The device's row when the page opens; -1 marks none.
    int32_t selectAreaIndex = -1;
    int32_t selectLocalChannel = 0;
    IndexCallBack indexCallBack;
    NetTimeCallBack netTimeCallBack;

    void viewDidLoad() override;

    // Sends the row's zone; rows outside the list do nothing.
    void chooseRow(NSInteger row);

    // Any thread; handled on the main queue.
    void nimbravaSendDataCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_dataArray.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 60; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    const UITableView::Ptr& areaTableView() const { return _areaTableView; }
    const std::vector<SAListBaseItem::Ptr>& dataArray() const { return _dataArray; }
    int64_t currentSelectIndex() const { return _currentSelectIndex; }
    int64_t preIndex() const { return _preIndex; }
    // A chosen zone waits for its judgement.
    bool isWaiting() const { return _waiting; }

private:
    void handleReply(int channel, const NSDictionary& reply);

    std::vector<SAListBaseItem::Ptr> _dataArray;
    UITableView::Ptr _areaTableView;
    int64_t _currentSelectIndex = -1;
    int64_t _preIndex = -1;
    bool _waiting = false;
};
