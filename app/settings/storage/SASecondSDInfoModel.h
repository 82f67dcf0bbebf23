#pragma once
// The storage reply of a second-generation device ("storage_get_info"): its media under "result"."disk",
// the first of them as `info`. Built from the device's answer text (or object) by `modelWithAnswer`.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "network/devicelink/SASecondTransmissionBaseResponseModel.h"

class SASecondSDInfoModel_result_disk : public NSObject {
public:
    using Ptr = std::shared_ptr<SASecondSDInfoModel_result_disk>;

    long long diskNum = 0;
    std::string devName;
    std::string sizeMB;
    std::string usedMB;
    std::string bCurDisk;
    std::string partitionCount;
    std::string curPart;

    const std::string& status() const { return _status; }
    // Also sets after_status, the state's own text.
    void setStatus(const std::string& status);
    const std::string& after_status() const { return _after_status; }

    // The localisation key of a state word; unknown words read as no card.
    static const char* statusKey(const std::string& status);
    static Ptr diskWithKeyValues(const PlistValue& keyValues);
    static void mj_describe(MJKeyValues<SASecondSDInfoModel_result_disk>& map);

private:
    std::string _status;
    std::string _after_status;
};

class SASecondSDInfoModel_result : public NSObject {
public:
    using Ptr = std::shared_ptr<SASecondSDInfoModel_result>;
    std::vector<SASecondSDInfoModel_result_disk::Ptr> disk;
};

class SASecondSDInfoModel : public SASecondTransmissionBaseResponseModel {
public:
    using Ptr = std::shared_ptr<SASecondSDInfoModel>;

    const SASecondSDInfoModel_result::Ptr& result() const { return _result; }
    // The first medium becomes `info`; with none `info` stays as it was.
    void setResult(SASecondSDInfoModel_result::Ptr result);
    const SASecondSDInfoModel_result_disk::Ptr& info() const { return _info; }

    // A medium is known and it is not "none": every other word counts as a card present.
    bool hasSDK() const;

    // Nil when the answer is no object.
    static Ptr modelWithAnswer(const PlistValue& answer);

private:
    SASecondSDInfoModel_result::Ptr _result;
    SASecondSDInfoModel_result_disk::Ptr _info;
};
