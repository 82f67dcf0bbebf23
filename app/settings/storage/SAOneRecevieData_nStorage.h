#pragma once
// A first-generation device's SD-card information, from the items of its answer (every value a text):
// "nStorage" "1" with a card, capacity and used space in MB, and the card's state "nStatus" (1 not formatted,
// 2 full, 3 recording, 4 free; anything else, 0 included, means no card and takes "nStorage" to "0").

#include <map>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAOneRecevieData_nStorage : public NSObject {
public:
    using Ptr = std::shared_ptr<SAOneRecevieData_nStorage>;

    std::string nStorage;
    std::string nTotalSize;
    std::string nUsedSize;
    // Kept as the device's layout has them; nothing sets or reads them.
    std::string after_totalSize;
    std::string after_usedSize;

    const std::string& nStatus() const { return _nStatus; }
    // Also sets after_status; a state that is no card sets nStorage to "0".
    void setNStatus(const std::string& status);
    const std::string& after_status() const { return _after_status; }

    // A card is in and its state is one.
    bool hasSd() const;

    // The localisation key of a state's integer value.
    static const char* statusKey(int status);
    // Filled in the mapper's order: nStorage before nStatus, so the state has the last word.
    static Ptr modelWithItems(const std::map<std::string, std::string>& items);
    static void mj_describe(MJKeyValues<SAOneRecevieData_nStorage>& map);

private:
    std::string _nStatus;
    std::string _after_status;
};
