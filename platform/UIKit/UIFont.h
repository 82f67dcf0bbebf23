#pragma once
// Fonts of the view layer. Immutable and shared: make them with the class operations, which hand out
// one object per name and size.
//
// Font names resolve onto the installed fonts by one table (in UIFont.cpp):
//
// | names                                                        | drawn with                     | metrics of  |
// |--------------------------------------------------------------|--------------------------------|-------------|
// | the system font (".SFUI-<Weight>", family ".AppleSystemUIFont") | Noto Sans, then WenQuanYi Micro Hei (CJK), then Noto Color Emoji | Noto Sans |
// | "PingFangSC-Ultralight/Thin/Light/Regular/Medium/Semibold", family "PingFang SC" | the same list (Latin in Noto Sans, CJK in WenQuanYi Micro Hei) | WenQuanYi Micro Hei |
// | "STHeitiSC-Light", "STHeitiSC-Medium", family "Heiti SC"     | as PingFang SC                 | WenQuanYi Micro Hei |
// | "Helvetica…", "HelveticaNeue…", "Arial…MT" and their families | as the system font             | Noto Sans   |
// | "NotoSans-…" ("Noto Sans"), "WenQuanYiMicroHei" ("WenQuanYi Micro Hei"), "NotoColorEmoji" | the font itself first | the font |
//
// A family name given to fontWithName stands for its regular face. Names are matched exactly; any other
// name ("PingFangSC", "DIN Alternate" ...) resolves to no font: fontWithName returns nullptr, and code
// that checks for a missing font sees it missing, as on the platform.
// Weights: the installed faces are regular and bold, so a weight from Medium up draws bold (WenQuanYi
// Micro Hei emboldened) and lighter weights draw regular; the font keeps the asked weight and name.
// Digits of monospacedDigitSystemFontOfSize use the font's tabular figures.
// A size of 0 or less (or not a number) is 12 points, the platform's default.

#include <memory>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"

typedef struct _PangoFontDescription PangoFontDescription;

using UIFontWeight = CGFloat;
inline constexpr UIFontWeight UIFontWeightUltraLight = -0.8;
inline constexpr UIFontWeight UIFontWeightThin = -0.6;
inline constexpr UIFontWeight UIFontWeightLight = -0.4;
inline constexpr UIFontWeight UIFontWeightRegular = 0;
inline constexpr UIFontWeight UIFontWeightMedium = 0.23;
inline constexpr UIFontWeight UIFontWeightSemibold = 0.3;
inline constexpr UIFontWeight UIFontWeightBold = 0.4;
inline constexpr UIFontWeight UIFontWeightHeavy = 0.56;
inline constexpr UIFontWeight UIFontWeightBlack = 0.62;

class UIFont : public NSObject {
public:
    using Ptr = std::shared_ptr<UIFont>;

    static Ptr systemFontOfSize(CGFloat size);
    static Ptr systemFontOfSize(CGFloat size, UIFontWeight weight);
    static Ptr boldSystemFontOfSize(CGFloat size);
    static Ptr italicSystemFontOfSize(CGFloat size);
    static Ptr monospacedDigitSystemFontOfSize(CGFloat size, UIFontWeight weight);
    // nullptr when the name is neither a face nor a family of the table above.
    static Ptr fontWithName(const std::string& name, CGFloat size);
    static std::vector<std::string> familyNames();  // sorted; the system font's family is not listed
    static std::vector<std::string> fontNamesForFamilyName(const std::string& family);
    // The installed families the text engine draws with (Noto Sans, WenQuanYi Micro Hei, Noto Color
    // Emoji when all are installed), sorted; for diagnostics.
    static std::vector<std::string> installedFamilyNames();
    static CGFloat systemFontSize() { return 14; }
    static CGFloat smallSystemFontSize() { return 12; }
    static CGFloat labelFontSize() { return 17; }
    static CGFloat buttonFontSize() { return 18; }

    ~UIFont() override;

    Ptr fontWithSize(CGFloat size) const;
    const std::string& fontName() const { return _fontName; }
    const std::string& familyName() const { return _familyName; }
    CGFloat pointSize() const { return _pointSize; }
    UIFontWeight weight() const { return _weight; }
    bool isItalic() const { return _italic; }
    bool usesMonospacedDigits() const { return _monospacedDigits; }

    // Metrics of the font in points, from the font's own tables. The descender is negative;
    // lineHeight = ascender - descender + leading.
    CGFloat ascender() const { return metrics().ascender; }
    CGFloat descender() const { return metrics().descender; }
    CGFloat capHeight() const { return metrics().capHeight; }
    CGFloat xHeight() const { return metrics().xHeight; }
    CGFloat leading() const { return metrics().leading; }
    CGFloat lineHeight() const { return metrics().ascender - metrics().descender + metrics().leading; }

    bool isEqual(const std::shared_ptr<const NSObject>& other) const override;
    size_t hash() const override;
    std::string description() const override;

    // For the text layout: the Pango description (family list, weight, style, absolute size) that
    // draws this font. Owned by the font.
    const PangoFontDescription* pangoDescription() const { return _pango; }

    // Made by the class operations only (public for NSAlloc).
    struct Face;
    void initWithFace(const Face* face, CGFloat size, UIFontWeight weight, bool monospacedDigits);

private:
    struct Metrics {
        CGFloat ascender = 0, descender = 0, capHeight = 0, xHeight = 0, leading = 0;
    };
    const Metrics& metrics() const;
    static Ptr fontWithFace(const Face* face, CGFloat size, UIFontWeight weight, bool monospacedDigits);

    const Face* _face = nullptr;
    std::string _fontName;
    std::string _familyName;
    CGFloat _pointSize = 12;
    UIFontWeight _weight = 0;
    bool _italic = false;
    bool _monospacedDigits = false;
    PangoFontDescription* _pango = nullptr;
    mutable bool _hasMetrics = false;
    mutable Metrics _metrics;
};
