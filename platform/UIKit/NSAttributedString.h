#pragma once
// Attributed texts: a UTF-8 text with attributes over ranges counted in UTF-16 units, as the platform's.
//
// NSAttributedString is a value (copying copies); NSMutableAttributedString is the same value with the
// editing operations, so either passes where an NSAttributedString is asked for. Attribute values are
// NSAttributeValue: nil, a number, a text, or a shared object (UIFont, UIColor, NSParagraphStyle,
// NSTextAttachment, NSShadow ...); the objects are shared, not copied.
//
// Out-of-range input never fails: ranges are clamped to the text (a location past the end becomes the
// end), an index past the end reads no attributes with the effective range {length, 0}. Text edits
// never split a character: a range cutting a surrogate pair grows to the whole pair. Ill-formed UTF-8
// is stored as U+FFFD. Adjacent runs with equal attributes are merged, so an effective range is always
// the longest one.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSRange.h"
#include "UIKit/NSParagraphStyle.h"

#include "UIKit/Forward.h"

using NSAttributedStringKey = std::string;

inline const NSAttributedStringKey NSFontAttributeName = "NSFont";
inline const NSAttributedStringKey NSForegroundColorAttributeName = "NSColor";
inline const NSAttributedStringKey NSBackgroundColorAttributeName = "NSBackgroundColor";
inline const NSAttributedStringKey NSParagraphStyleAttributeName = "NSParagraphStyle";
inline const NSAttributedStringKey NSUnderlineStyleAttributeName = "NSUnderline";
inline const NSAttributedStringKey NSUnderlineColorAttributeName = "NSUnderlineColor";
inline const NSAttributedStringKey NSStrikethroughStyleAttributeName = "NSStrikethrough";
inline const NSAttributedStringKey NSStrikethroughColorAttributeName = "NSStrikethroughColor";
inline const NSAttributedStringKey NSBaselineOffsetAttributeName = "NSBaselineOffset";
inline const NSAttributedStringKey NSKernAttributeName = "NSKern";
inline const NSAttributedStringKey NSAttachmentAttributeName = "NSAttachment";
inline const NSAttributedStringKey NSLinkAttributeName = "NSLink";
inline const NSAttributedStringKey NSStrokeColorAttributeName = "NSStrokeColor";
inline const NSAttributedStringKey NSStrokeWidthAttributeName = "NSStrokeWidth";
inline const NSAttributedStringKey NSShadowAttributeName = "NSShadow";
inline const NSAttributedStringKey NSObliquenessAttributeName = "NSObliqueness";
inline const NSAttributedStringKey NSExpansionAttributeName = "NSExpansion";

enum NSUnderlineStyle : NSInteger {
    NSUnderlineStyleNone = 0x00,
    NSUnderlineStyleSingle = 0x01,
    NSUnderlineStyleThick = 0x02,
    NSUnderlineStyleDouble = 0x09,
    NSUnderlineStylePatternSolid = 0x0000,
    NSUnderlineStylePatternDot = 0x0100,
    NSUnderlineStylePatternDash = 0x0200,
    NSUnderlineStylePatternDashDot = 0x0300,
    NSUnderlineStylePatternDashDotDot = 0x0400,
    NSUnderlineStyleByWord = 0x8000,
};

using NSAttributedStringEnumerationOptions = NSUInteger;
inline constexpr NSAttributedStringEnumerationOptions NSAttributedStringEnumerationReverse = 1UL << 1;
inline constexpr NSAttributedStringEnumerationOptions NSAttributedStringEnumerationLongestEffectiveRangeNotRequired = 1UL << 20;

// One attribute's value. Numbers compare by value, texts by content, objects by isEqual.
class NSAttributeValue {
public:
    NSAttributeValue() = default;
    NSAttributeValue(std::nullptr_t) {}
    template <class T>
        requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    NSAttributeValue(T number) : _value(double(number)) {}
    NSAttributeValue(std::string text) : _value(std::move(text)) {}
    NSAttributeValue(const char* text) : _value(std::string(text ? text : "")) {}
    template <class T>
        requires std::is_base_of_v<NSObject, T>
    NSAttributeValue(std::shared_ptr<T> object) {
        if (object) _value = std::shared_ptr<NSObject>(std::move(object));
    }

    bool isNil() const { return std::holds_alternative<std::monostate>(_value); }
    bool isNumber() const { return std::holds_alternative<double>(_value); }
    double doubleValue() const;  // 0 unless a number
    NSInteger integerValue() const;
    const std::string* text() const { return std::get_if<std::string>(&_value); }
    std::shared_ptr<NSObject> object() const;
    template <class T> std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    bool operator==(const NSAttributeValue& other) const;
    std::string description() const;

private:
    std::variant<std::monostate, double, std::string, std::shared_ptr<NSObject>> _value;
};

using NSAttributes = std::map<NSAttributedStringKey, NSAttributeValue, std::less<>>;

// The attributes a view that shows plain text gives all of it: font, colour and, unless the alignment is
// natural, a paragraph style with that alignment.
NSAttributes NSPlainTextAttributes(std::shared_ptr<UIFont> font, std::shared_ptr<UIColor> color, NSTextAlignment alignment);

class NSAttributedString {
public:
    NSAttributedString() = default;
    explicit NSAttributedString(std::string_view text);
    NSAttributedString(std::string_view text, NSAttributes attributes);
    static NSAttributedString attributedStringWithAttachment(const std::shared_ptr<NSTextAttachment>& attachment);

    const std::string& string() const { return _string; }
    NSUInteger length() const { return _length; }

    NSAttributes attributesAtIndex(NSUInteger index, NSRange* effectiveRange = nullptr) const;
    // The longest effective range cut to rangeLimit.
    NSAttributes attributesAtIndex(NSUInteger index, NSRange* longestEffectiveRange, NSRange rangeLimit) const;
    NSAttributeValue attribute(std::string_view name, NSUInteger index, NSRange* effectiveRange = nullptr) const;
    NSAttributeValue attribute(std::string_view name, NSUInteger index, NSRange* longestEffectiveRange,
                               NSRange rangeLimit) const;

    // Calls the block for each longest range (inside range) over which the attribute's value, or all
    // attributes, stay the same; *stop = true ends it. The block sees a snapshot, so it may edit the text.
    using AttributeBlock = std::function<void(const NSAttributeValue& value, NSRange range, bool* stop)>;
    using AttributesBlock = std::function<void(const NSAttributes& attributes, NSRange range, bool* stop)>;
    void enumerateAttribute(std::string_view name, NSRange range, NSAttributedStringEnumerationOptions options,
                            const AttributeBlock& block) const;
    void enumerateAttributesInRange(NSRange range, NSAttributedStringEnumerationOptions options,
                                    const AttributesBlock& block) const;

    NSAttributedString attributedSubstringFromRange(NSRange range) const;
    bool isEqualToAttributedString(const NSAttributedString& other) const;
    bool operator==(const NSAttributedString& other) const { return isEqualToAttributedString(other); }
    // The platform's form: each run's text followed by its attributes in braces.
    std::string description() const;

protected:
    struct Run {
        NSUInteger length = 0;  // UTF-16 units, never 0
        NSAttributes attributes;
    };
    // The runs covering the range, split at its ends; returns the first and one past the last index.
    std::pair<size_t, size_t> splitRuns(NSRange range);
    void mergeRuns();
    size_t runIndexAt(NSUInteger index, NSUInteger* runStart) const;
    void replaceRange(NSRange range, std::string_view text, const std::vector<Run>& runs);

    std::string _string;
    NSUInteger _length = 0;
    std::vector<Run> _runs;

    friend class NSTextLayout;
    friend class NSMutableAttributedString;
};

class NSMutableAttributedString : public NSAttributedString {
public:
    using NSAttributedString::NSAttributedString;
    NSMutableAttributedString() = default;
    NSMutableAttributedString(const NSAttributedString& other) : NSAttributedString(other) {}

    void addAttribute(const NSAttributedStringKey& name, NSAttributeValue value, NSRange range);
    void addAttributes(const NSAttributes& attributes, NSRange range);
    void setAttributes(const NSAttributes& attributes, NSRange range);
    void removeAttribute(std::string_view name, NSRange range);

    // The new text takes the attributes of the first replaced character; for an empty range those of
    // the character before it, else of the one after it.
    void replaceCharactersInRange(NSRange range, std::string_view text);
    void replaceCharactersInRange(NSRange range, const NSAttributedString& text);
    void insertAttributedString(const NSAttributedString& text, NSUInteger location);
    void appendAttributedString(const NSAttributedString& text);
    void deleteCharactersInRange(NSRange range);
    void setAttributedString(const NSAttributedString& text) { NSAttributedString::operator=(text); }
    // The platform's mutableString appendString: plain text with the attributes of the last character.
    void appendString(std::string_view text) { replaceCharactersInRange(NSMakeRange(length(), 0), text); }
    void beginEditing() {}
    void endEditing() {}
};
