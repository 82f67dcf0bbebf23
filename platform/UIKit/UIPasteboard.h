#pragma once
// The general pasteboard: the text that copy put there, kept for the life of the process (nothing
// reaches the desktop's clipboard). changeCount grows with every write, as on the platform.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/NSObjCRuntime.h"

class UIPasteboard : public NSObject {
public:
    using Ptr = std::shared_ptr<UIPasteboard>;

    static Ptr generalPasteboard();

    // The first text, nil when the pasteboard holds none.
    std::optional<std::string> string() const;
    // Replaces the contents with the text; nil empties the pasteboard.
    void setString(const std::optional<std::string>& text);
    const std::vector<std::string>& strings() const { return _strings; }
    void setStrings(std::vector<std::string> strings);
    bool hasStrings() const { return !_strings.empty(); }
    NSInteger changeCount() const { return _changeCount; }

private:
    std::vector<std::string> _strings;
    NSInteger _changeCount = 0;
};
