#pragma once
// The white bar under the alarm video: snapshot, record and download (tags 10086 to 10088, actions 0 to 2).
// States: 0 and 2 usable, 1 nothing plays (snapshot and record off, download only when downloaded), 3 snapshot
// selected, 4 record selected, 5 download selected. isDownloade, disDownloade and isRecording show at the next
// state; a tap on download of a downloaded clip opens it (seeDownloadVideoBlock) and reports nothing.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class SAVideoPreviewControlDeleagte {
public:
    virtual ~SAVideoPreviewControlDeleagte() = default;
    virtual void saClickVideoControlWithAction(NSInteger /*action*/, bool /*select*/) {}
};

class SAMessageVideoControlView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessageVideoControlView>;
    static constexpr NSInteger kFirstTag = 10086;
    void init();

    std::weak_ptr<SAVideoPreviewControlDeleagte> delegate;
    void setDelegate(std::weak_ptr<SAVideoPreviewControlDeleagte> value) { delegate = std::move(value); }
    NSInteger currentState() const { return _currentState; }
    void setCurrentState(NSInteger state);
    bool isDownloade = false;
    bool disDownloade = false;
    bool isRecording = false;
    std::function<void()> seeDownloadVideoBlock;

    UIButton::Ptr getControlBtnWithTag(NSInteger index);
    void buttonClicked(const UIButton::Ptr& button);
    void layoutSubviews() override;

private:
    NSInteger _currentState = 1;
};
