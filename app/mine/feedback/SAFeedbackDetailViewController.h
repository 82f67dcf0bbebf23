#pragma once
// One feedback: its type, a fixed acknowledgement and its text, then its pictures stacked below the text in
// the order their downloads finish, 20 units apart. A picture that does not load, or has no width, takes no
// room.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "mine/feedback/SAFeedbackListModel.h"
#include "shell/BasicViewController.h"

class SAFeedbackDetailViewController : public BasicViewController {
public:
    using Ptr = std::shared_ptr<SAFeedbackDetailViewController>;

    ~SAFeedbackDetailViewController() override;

    // Set before the page is pushed.
    const SAFeedbackListModel::Ptr& feedbackModel() const { return _feedbackModel; }
    void setFeedbackModel(SAFeedbackListModel::Ptr model) { _feedbackModel = std::move(model); }
    const UIScrollView::Ptr& myScrollView() const { return _myScrollView; }
    const UILabel::Ptr& typeLabel() const { return _typeLabel; }
    const UILabel::Ptr& acceptLabel() const { return _acceptLabel; }
    const UILabel::Ptr& contentLabel() const { return _contentLabel; }
    // The picture views in the order creatImageView: added them.
    const std::vector<UIImageView::Ptr>& imageViews() const { return _imageViews; }
    double picY() const { return _picY; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void creatImageView(const std::string& address);

private:
    void creatUI();
    void loadFeedback();
    void placePicture(const UIImageView::Ptr& imageView, const UIImage::Ptr& image);

    SAFeedbackListModel::Ptr _feedbackModel;
    UIScrollView::Ptr _myScrollView;
    UILabel::Ptr _typeLabel, _acceptLabel, _contentLabel;
    std::vector<UIImageView::Ptr> _imageViews;
    double _picY = 0;
};
