#pragma once
// One feedback the user sent, as an item of the feedback list reply; feedbackId comes from "id".

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SAFeedbackListModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAFeedbackListModel>;

    std::string feedbackId;
    // "SUGGESTION", "EXPERIENCE", "EXCEPTION" or anything else (other).
    std::string type;
    std::string problem;
    std::string addTime;
    std::string answerTime;
    int32_t answerStatus = 0;
    std::string contact;

    // Nil when the item is not an object.
    static Ptr fromKeyValues(const PlistValue& item);
    // The type's text key in a list row, and on the detail page (which names other types "Feedback").
    static std::string listTypeKey(const std::string& type);
    static std::string detailTypeKey(const std::string& type);

    static void mj_describe(MJKeyValues<SAFeedbackListModel>& map) {
        map.property("id", &SAFeedbackListModel::feedbackId)
            .property("type", &SAFeedbackListModel::type)
            .property("problem", &SAFeedbackListModel::problem)
            .property("addTime", &SAFeedbackListModel::addTime)
            .property("answerTime", &SAFeedbackListModel::answerTime)
            .property("answerStatus", &SAFeedbackListModel::answerStatus)
            .property("contact", &SAFeedbackListModel::contact);
    }
};
