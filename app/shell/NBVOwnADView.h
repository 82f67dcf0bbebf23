#pragma once
// The splash page's view for an advertisement of the maker's own: a picture from a URL over the whole
// view, a small "AD" tag, a skip button counting down from 5 once the picture is there. The count reaching
// 1 or the skip button runs the time-out handler, once; a tap on the picture runs the click handler with
// the deep link and the web address of the advertisement's "@^@"-joined address text. A picture that does
// not load runs the time-out handler at once. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIView.h"

class MSWeakTimer;
class UIButton;
class UIImageView;
class UILabel;

class NBVOwnADView : public UIView {
public:
    using Ptr = std::shared_ptr<NBVOwnADView>;
    using TimeOutHandler = std::function<void()>;
    using ClickHandler = std::function<void(const std::string& deepLink, const std::string& webURL)>;
    static constexpr int startCount = 5;

    void initWithFrame(CGRect frame) override;
    ~NBVOwnADView() override;

    // The picture's address; setting it starts the load.
    void setImgUrl(const std::string& url);
    // "<deep link>@^@<web address>"; without the separator both are the whole text.
    void setAdUrl(const std::string& text);
    void setTimeOutHandler(TimeOutHandler handler) { _timeOutHandler = std::move(handler); }
    void setClickHandler(ClickHandler handler) { _clickHandler = std::move(handler); }
    // Stops the count; neither handler runs after it.
    void invalidate();

    const std::string& deepLink() const { return _deepLink; }
    const std::string& webURL() const { return _webURL; }
    int count() const { return _count; }
    bool isCounting() const { return _timer != nullptr; }
    const std::shared_ptr<UIImageView>& imageView() const { return _imageView; }
    const std::shared_ptr<UIButton>& skipButton() const { return _skipButton; }
    const std::shared_ptr<UILabel>& adLabel() const { return _adLabel; }
    const std::shared_ptr<UILabel>& detailLabel() const { return _detailLabel; }

    void skipAction();
    void tapAction();

private:
    void tick();
    void stopTimer();
    void timeOut();
    void retitle();

    std::shared_ptr<UIImageView> _imageView;
    std::shared_ptr<UILabel> _adLabel;
    std::shared_ptr<UILabel> _detailLabel;
    std::shared_ptr<UIButton> _skipButton;
    std::shared_ptr<MSWeakTimer> _timer;
    std::string _deepLink, _webURL;
    int _count = startCount;
    bool _ended = false;
    TimeOutHandler _timeOutHandler;
    ClickHandler _clickHandler;
};
