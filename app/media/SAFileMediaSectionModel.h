#pragma once
// One day of the local album: its files.

#include <memory>
#include <vector>

#include "Foundation/NSObject.h"
#include "media/SAFileMediaModel.h"

class SAFileMediaSectionModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAFileMediaSectionModel>;

    // The day's files; the album changes the list in place.
    std::vector<SAFileMediaModel::Ptr>& data() { return _data; }
    const std::vector<SAFileMediaModel::Ptr>& data() const { return _data; }
    void setData(std::vector<SAFileMediaModel::Ptr> data) { _data = std::move(data); }

private:
    std::vector<SAFileMediaModel::Ptr> _data;
};
