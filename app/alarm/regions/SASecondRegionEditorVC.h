#pragma once
// The frame of the five second-generation region editors (motion and face rectangles, trip-wire lines,
// intrusion polygons, e-bike regions): a 4:3 canvas over the scene picture, a row of numbered region buttons
// (100 + i, the add button next), region views on the canvas (200 + i, a placeholder: placeholderTag), delete and hide
// buttons, the save button with its 15 s countdown and spinner, and the unsaved-change question on back.
//
// How a member editor plugs in: it derives from this class and keeps its working and reference lists of its
// own region type (rectangles, line models, shape models). The frame runs the page and calls the hooks under
// "The member's part" below at these points:
//   load     getAlarmAreaData: getCommand (main thread; sent from a global queue), then loadRegions with the
//            decoded result; a member that reads its regions elsewhere overrides getAlarmAreaData and calls
//            markLoaded;
//   views    regionCount, makeRegionView / setRegionViewActive per region, makePlaceholderView when none;
//   select   refreshRegionsFromViews, then the views' active looks;
//   add      canAddRegion (a check that may alert), refreshRegionsFromViews, appendNewRegion;
//   delete   deleteAlertTitle, then removeRegion (the frame drops that region's origin too);
//   save     canSaveRegions (a check that may alert), refreshRegionsFromViews, writeRegions (the converted
//            list into resultMuDic), setCommand with a copy of resultMuDic, built here and sent from a global
//            queue; after the device accepted: settingsAccepted (default: the success block), the origins
//            updated, then regionsSaved;
//   back     regionsUnchanged, changeAlertTitleKey.
// A member that lays out its own row of buttons or deletes differently overrides creatSelectButton,
// deleteButton and the like and calls the frame's helpers (rebuildRegions, applyHide, popPage).
//
// Untouched regions go back as loaded: converting canvas points to the device truncates, so re-sending every
// region would move it towards the origin a little on each save. The frame keeps, per working region, the
// device entry it came from and the canvas values it was drawn with (origins); a member's writeRegions asks
// untouchedOrigin(i, values) and, when it answers, sends that entry as it stands. recordSentEntry states what
// region i is sent as; once the device accepted, those become the origins.
//
// Reply decoding is strict: unreadable "data" or an answer without "error" → "errorcode" is a failure, for
// loads and saves alike. A load with unusable maxima (0 or absent) draws nothing and leaves save unavailable
// until a load with positive maxima. Main thread only; the commands leave from a global queue and every reply
// is handled on the main queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSTimer.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SASecondRegionEditorVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SASecondRegionEditorVC>;
    using SuccessBlock = std::function<void(NSDictionary paramDic)>;

    // Tags.
    static constexpr NSInteger kButtonTag = 100;       // region button i: 100 + i; the add button follows
    static constexpr NSInteger kRegionTag = 200;       // region view i on the canvas: 200 + i
    static constexpr NSInteger kPlaceholderTag = 204;  // the whole-picture view shown with no region
    static constexpr int kMaxRegions = 4;
    static constexpr int kCountdownSeconds = 15;

    ~SASecondRegionEditorVC() override;

    // Inputs.
    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    const SuccessBlock& setSuccessBlock() const { return _setSuccessBlock; }
    void setSetSuccessBlock(SuccessBlock block) { _setSuccessBlock = std::move(block); }

    // State.
    const UIImageView::Ptr& backView() const { return _backView; }
    const UIButton::Ptr& deleteButtonView() const { return _deleteButton; }
    const UIButton::Ptr& hideButton() const { return _hideButton; }
    const UIButton::Ptr& saveBarButton() const { return _saveButton; }
    double selectButtonY() const { return _selectButtonY; }
    double selectButtonSpacer() const { return _selectButtonSpacer; }
    int selectNumber() const { return _selectNumber; }
    bool isOut() const { return _isOut; }
    int second() const { return _second; }
    const std::shared_ptr<NSTimer>& timer() const { return _timer; }
    const NSDictionary& resultMuDic() const { return _resultMuDic; }
    // A load with usable maxima has arrived: the page may save.
    bool canSave() const { return _canSave; }
    // Canvas W × 0.75 W.
    CGFloat canvasWidth() const;
    CGFloat canvasHeight() const { return canvasWidth() * 0.75; }

    // The page.
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // The unsaved-change check; pops when nothing changed.
    void back() override;
    void rightBarItem();
    virtual void creatSubView();
    void captureImageMethod();
    // Starts the load; runs from viewDidLoad.
    virtual void getAlarmAreaData();
    // The reply's "result" (empty when absent) when the device's answer reads and says errorcode 0; nothing
    // for no "data", "data" that does not read, an answer without "error" → "errorcode", or another code.
    static std::optional<NSDictionary> handleCallBackData(const PlistValue& reply);
    virtual void creatSelectButton();
    virtual void creatAreaZoomView();
    virtual void selectAreaButtonClick(const UIButton::Ptr& button);
    virtual void addAreaButtonClick(const UIButton::Ptr& button);
    virtual void deleteButton(const UIButton::Ptr& button);
    void hideButtonClick(const UIButton::Ptr& button);
    void hideMethodOperation();
    // Sender nil: save and leave once the device accepted.
    void saveButton(const UIButton::Ptr& sender);
    void setTimer();
    void secondCountTimer();
    void removeTimer();

    // s(v) = min(screen width, screen height) × v / 750.
    static CGFloat s(CGFloat v);
    // The region view with tag 200 + i on the canvas, or nil.
    UIView::Ptr regionView(NSInteger index) const;

    // What one region was loaded (or last accepted) as: the device entry, and the canvas values it was drawn
    // with (a rectangle's x, y, w, h; a line's or polygon's points, x then y).
    struct Origin {
        PlistValue entry;
        std::vector<double> canvas;
    };
    const std::vector<std::optional<Origin>>& origins() const { return _origins; }

protected:
    // ---- The member's part ----
    // Title key of the page.
    virtual const char* titleKey() const = 0;
    // Delete button title key and normal-state gradient (the highlighted one is shared).
    virtual const char* deleteTitleKey() const { return "devset_dev_alarm_delect"; }
    virtual const char* deleteNormalFrom() const { return "#0095FF"; }
    virtual const char* deleteNormalTo() const { return "#46B2FF"; }
    // The bottom reserve T of the layout: 122 on system 11 and later with a bottom safe-area inset, else 64.
    virtual CGFloat bottomReserve() const;
    // The get command {"method", "param"}.
    virtual NSDictionary getCommand() const = 0;
    // The set command for a copy of resultMuDic (after writeRegions).
    virtual NSDictionary setCommand(NSDictionary settings) const = 0;
    // How a load went: regions read; maxima unusable (nothing drawn, save unavailable); or leave the page.
    enum class LoadOutcome { Loaded, Unusable, Leave };
    // resultMuDic holds the result: read the maxima and the regions into the member's lists (canvas points),
    // noting each region's origin with noteLoadedOrigin (in order).
    virtual LoadOutcome loadRegions() = 0;
    virtual NSInteger regionCount() const = 0;
    // Rebuild the working list from the region views' current geometry.
    virtual void refreshRegionsFromViews() = 0;
    // A new view for region i (the frame tags it, adds it and sets its look).
    virtual UIView::Ptr makeRegionView(NSInteger index) = 0;
    // The whole-picture view with no region; nil for none.
    virtual UIView::Ptr makePlaceholderView() { return nullptr; }
    virtual NSInteger placeholderTag() const { return kPlaceholderTag; }
    virtual void setRegionViewActive(const UIView::Ptr& view, bool active) = 0;
    // The add button is offered (default: fewer than four regions).
    virtual bool offersAddButton() const { return regionCount() < kMaxRegions; }
    // A check before adding / saving that may show its own alert; false stops the operation.
    virtual bool canAddRegion() { return true; }
    virtual bool canSaveRegions() { return true; }
    // Append a new region to the working list (the frame selects it and adds an empty origin).
    virtual void appendNewRegion() = 0;
    // Remove working region i.
    virtual void removeRegion(NSInteger index) = 0;
    // The delete question's title; nullopt: the frame shows "devset_dev_alarm_areaNoDelect" (no region).
    virtual std::optional<std::string> deleteAlertTitle() const;
    // Store the converted working regions into resultMuDic (recordSentEntry for each, in order).
    virtual void writeRegions(NSDictionary& settings) = 0;
    // The device accepted the settings sent (a copy of resultMuDic): hands them to the success block.
    virtual void settingsAccepted(const NSDictionary& sent);
    // The device accepted (after settingsAccepted and the origins' update): reference list := the working list.
    virtual void regionsSaved() = 0;
    // Working list equals the reference list, against the views' current geometry.
    virtual bool regionsUnchanged() = 0;
    virtual const char* changeAlertTitleKey() const { return "devset_dev_alarm_change_tip"; }

    // ---- Helpers for members ----
    NSDictionary& mutableResult() { return _resultMuDic; }
    void setSelectNumber(int number) { _selectNumber = number; }
    // Buttons and region views rebuilt, then the hide mode applied.
    void rebuildRegions();
    void applyHide() { hideMethodOperation(); }
    // Pops the page (animated) without any check.
    void popPage();
    // The regions were read without getCommand: the page may save.
    void markLoaded();
    // Made by this page, added to its view: removed by creatSelectButton with the tagged ones.
    void trackButton(const UIView::Ptr& view) { _madeButtons.push_back(view); }
    // Origins: note a loaded region (in load order), or ask whether region i is drawn as it came.
    void noteLoadedOrigin(PlistValue entry, std::vector<double> canvas);
    void clearOrigins() { _origins.clear(); }
    const Origin* untouchedOrigin(NSInteger index, const std::vector<double>& canvas) const;
    void recordSentEntry(NSInteger index, PlistValue entry, std::vector<double> canvas);

private:
    void loadArrived(const PlistValue& reply);
    void loadFailed();
    void saveArrived(const PlistValue& reply);
    void saveFailed();
    void sendCommand(const NSDictionary& command, std::function<void(const PlistValue&)> answered,
                     std::function<void()> failed);
    void confirmDelete();
    void showChangeAlert();
    void updateSaveAvailability();

    SADeviceBaseModel::Ptr _deviceModel;
    SuccessBlock _setSuccessBlock;
    std::shared_ptr<NSTimer> _timer;
    int _second = 0;
    bool _isOut = false;
    int _selectNumber = 0;
    bool _canSave = false;
    UIImageView::Ptr _backView;
    UIButton::Ptr _deleteButton, _hideButton, _saveButton;
    double _selectButtonY = 0, _selectButtonSpacer = 0;
    NSDictionary _resultMuDic;
    std::vector<std::optional<Origin>> _origins;
    std::vector<std::optional<Origin>> _sentOrigins;
    std::vector<UIView::Ptr> _madeButtons, _madeRegionViews;
};
