/*
 * Decides, with plain functions over small records, which sections the strip shows, where the
 * strip and the direction buttons sit, which element a check reports and whether the shapes have
 * changed. Nothing here touches a view or keeps state, so the caller first maps its models onto
 * Element, LineState or DevicePoints. The checks return an Offence, which directionTitle or
 * areaTitle then turns into the text to show.
 */
#include "alarm/regions/SADrawAreaGroupRules.h"

#include <algorithm>

namespace SADrawAreaGroupRules {

Sections sectionsAfterLoad(size_t n, NSInteger max) {
    if (n == 0) return {kGroup};
    if (NSInteger(n) == max) return {kManage, kLess};
    return {kManage, kGroup, kLess};
}

Sections sectionsAfterAdd(size_t n, NSInteger max, bool fromEmpty) {
    if (!fromEmpty && NSInteger(n) == max) return {kManage, kLess};
    return {kManage, kGroup, kLess};
}

Sections sectionsAfterRemove(size_t n) {
    // n is the count before the removal, so n == 1 means the list becomes empty and just the add
    // buttons stay.
    if (n > 1) return {kManage, kGroup, kLess};
    return {kGroup};
}

bool contains(const Sections& sections, const std::string& identifier) {
    return std::find(sections.begin(), sections.end(), identifier) != sections.end();
}

CGFloat stripWidth(const Sections& sections, size_t n) {
    if (sections.size() == 1 && sections.front() == kGroup) return 206;
    // Three elements with the add items take 46 * 3 + 242 = 380; without them 46 * 3 + 36 = 174.
    const CGFloat buttons = 46.0 * CGFloat(std::max<size_t>(n, 1));
    return buttons + (contains(sections, kGroup) ? 242 : 36);
}

CGRect stripFrame(const Sections& sections, size_t n, CGFloat L, CGFloat S) {
    const CGFloat width = stripWidth(sections, n);
    // 56 is the height of 36 plus the 20-pt margin. On an 800 x 400 screen a strip 334 wide starts
    // at x = 446, y = 344.
    return CGRectMake(L - width - 20, S - 56, width, 36);
}

CGRect directionButtonFrame(int index, CGFloat statusBarHeight, CGFloat centerY) {
    return CGRectMake(20 + statusBarHeight + index * (94 + 6), centerY - 15, 94, 30);
}

std::optional<Offence> firstLineWithoutDirection(const std::vector<Element>& elements) {
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].line && !elements[i].directionChosen) return Offence{i, elements[i].selected};
    return std::nullopt;
}

std::optional<Offence> firstIncompleteArea(const std::vector<Element>& elements) {
    for (size_t i = 0; i < elements.size(); ++i)
        if (!elements[i].line && elements[i].points <= 2) return Offence{i, elements[i].selected};
    return std::nullopt;
}

std::optional<Offence> firstCrossingArea(const std::vector<Element>& elements) {
    for (size_t i = 0; i < elements.size(); ++i)
        if (!elements[i].line && elements[i].crossing) return Offence{i, elements[i].selected};
    return std::nullopt;
}

std::string directionTitle(const Offence& offence, const std::string& selectedText, const std::string& countText,
                           const std::string& notSetText) {
    if (offence.selected) return selectedText;
    // The index is 0-based: an offence at index 2 shows "3" between the two texts.
    return countText + std::to_string(offence.index + 1) + notSetText;
}

std::string areaTitle(const Offence& offence, const std::string& selectedText, const std::string& notCompleteText) {
    if (offence.selected) return selectedText;
    return std::to_string(offence.index + 1) + notCompleteText;
}

std::string maximumToast(const std::string& drawCountText, NSInteger max, const std::string& countText) {
    return drawCountText + std::to_string(max) + countText + "!";
}

bool linesDiffer(const std::vector<LineState>& now, const std::vector<LineState>& loaded) {
    if (now.size() != loaded.size()) return true;
    for (size_t i = 0; i < now.size(); ++i) {
        // Lines are paired by position, so the same lines in another order count as a change.
        const LineState& a = now[i];
        const LineState& b = loaded[i];
        if (a.first.x != b.first.x || a.first.y != b.first.y || a.other.x != b.other.x || a.other.y != b.other.y ||
            a.mode != b.mode)
            return true;
    }
    return false;
}

bool pointsDiffer(const DevicePoints& now, const DevicePoints& loaded) { return now != loaded; }

}  // namespace SADrawAreaGroupRules
