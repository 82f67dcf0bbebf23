#pragma once
// One day of the local album: its files, newest first.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "media/SAFileMediaModel.h"

class SAFileMediaSectionModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAFileMediaSectionModel>;

    // The day folder's name ("20240517").
    const std::string& keyName() const { return _keyName; }
    void setKeyName(std::string keyName) { _keyName = std::move(keyName); }
    // The day's files; the album changes the list in place.
    std::vector<SAFileMediaModel::Ptr>& data() { return _data; }
    const std::vector<SAFileMediaModel::Ptr>& data() const { return _data; }
    void setData(std::vector<SAFileMediaModel::Ptr> data) { _data = std::move(data); }

private:
    std::string _keyName;
    std::vector<SAFileMediaModel::Ptr> _data;
};
