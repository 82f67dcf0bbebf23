#pragma once
// The perimeter page's decisions that need no view: the strip's sections and width, which element a check
// stops at and the title it shows, and the change comparison of leaving. The page maps its models
// onto these small records, so each rule is tested on its own.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"

namespace SADrawAreaGroupRules {

// Section identifiers of the strip: the cell classes' names.
inline const char* const kManage = "SADrawAreaManageCell";
inline const char* const kGroup = "SADrawAreaGroupCell";
inline const char* const kLess = "SADrawAreaLessCell";
using Sections = std::vector<std::string>;

// After loading n elements of at most max: [Group] for none, [Manage, Less] at the maximum.
Sections sectionsAfterLoad(size_t n, NSInteger max);
// After adding, n counting the new element: [Manage, Less] when it reaches the maximum. The first element
// added to an empty list always keeps the add items.
Sections sectionsAfterAdd(size_t n, NSInteger max, bool fromEmpty);
// After removing one of n elements.
Sections sectionsAfterRemove(size_t n);
bool contains(const Sections& sections, const std::string& identifier);
// 206 for [Group] alone (10 + 88 + 10 + 88 + 10); else one 46-pt button an element (at least one) and the add
// items (242) or the remove button alone (36).
CGFloat stripWidth(const Sections& sections, size_t n);
// The strip's frame on a screen of longer side L and shorter side S: 20 pt inside its right and bottom edges.
CGRect stripFrame(const Sections& sections, size_t n, CGFloat L, CGFloat S);

// The three direction buttons (index 0 to 2) 94 x 30, from 20 + B with 6-pt gaps, centred on centerY.
CGRect directionButtonFrame(int index, CGFloat statusBarHeight, CGFloat centerY);
inline constexpr NSInteger kDirectionTagBase = 2000;
// Tag of the direction button for direction d, and the direction of a button's tag (-1 for another tag).
inline NSInteger directionTag(NSInteger direction) { return kDirectionTagBase + direction; }
inline NSInteger directionOfTag(NSInteger tag) {
    const NSInteger d = tag - kDirectionTagBase;
    return d >= 0 && d <= 2 ? d : -1;
}
// A direction the device and the buttons know.
inline bool isDirection(NSInteger mode) { return mode >= 0 && mode <= 2; }
// What a line view is told for its mark: its direction when one was chosen, else 100 (no mark).
inline NSInteger markOf(bool isSelectMode, NSInteger mode) { return isSelectMode ? mode : 100; }

// One element as the checks see it.
struct Element {
    bool line = false;
    bool selected = false;
    bool directionChosen = false;  // lines: isSelectMode
    int points = -1;               // areas: the polygon's points in its view, -1 without a view
    bool crossing = false;         // areas: the outline crosses itself
};
struct Offence {
    size_t index = 0;  // 0-based position in the whole list
    bool selected = false;
};
// The first line without a direction.
std::optional<Offence> firstLineWithoutDirection(const std::vector<Element>& elements);
// The first area whose polygon has two points or fewer (or no view).
std::optional<Offence> firstIncompleteArea(const std::vector<Element>& elements);
// The first area whose outline crosses itself.
std::optional<Offence> firstCrossingArea(const std::vector<Element>& elements);
// A check's title: the selected element's own text, else the 1-based position between the texts given.
std::string directionTitle(const Offence& offence, const std::string& selectedText, const std::string& countText,
                           const std::string& notSetText);
std::string areaTitle(const Offence& offence, const std::string& selectedText, const std::string& notCompleteText);
// The toast at the maximum: "%@%@%@!" of the count text, the maximum and "count".
std::string maximumToast(const std::string& drawCountText, NSInteger max, const std::string& countText);

// A line as leaving compares it: both ends in canvas points (exact) and the direction.
struct LineState {
    CGPoint first{}, other{};
    NSInteger mode = 0;
};
using DevicePoints = std::vector<std::pair<NSInteger, NSInteger>>;
// The first line that differs from its loaded model (or the counts differ).
bool linesDiffer(const std::vector<LineState>& now, const std::vector<LineState>& loaded);
bool pointsDiffer(const DevicePoints& now, const DevicePoints& loaded);

}  // namespace SADrawAreaGroupRules
