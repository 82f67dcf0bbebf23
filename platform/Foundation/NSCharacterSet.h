#pragma once
// Sets of Unicode code points. A value: copies share one frozen set and are cheap; the mutating
// operations (those of the platform's NSMutableCharacterSet) copy on write. Safe to read from any
// thread; a value is changed by one thread at a time.

#include <memory>
#include <string_view>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSRange.h"

class NSCharacterSet {
public:
    NSCharacterSet();  // empty

    // The platform's standard sets, by Unicode general category.
    static NSCharacterSet whitespaceCharacterSet();            // Zs and tab
    static NSCharacterSet whitespaceAndNewlineCharacterSet();  // Zs, U+0009-U+000D, U+0085, U+2028, U+2029
    static NSCharacterSet newlineCharacterSet();               // U+000A-U+000D, U+0085, U+2028, U+2029
    static NSCharacterSet decimalDigitCharacterSet();          // Nd
    static NSCharacterSet letterCharacterSet();                // L*, M*
    static NSCharacterSet alphanumericCharacterSet();          // L*, M*, N*
    static NSCharacterSet punctuationCharacterSet();           // P*
    static NSCharacterSet symbolCharacterSet();                // S*
    static NSCharacterSet uppercaseLetterCharacterSet();       // Lu, Lt
    static NSCharacterSet lowercaseLetterCharacterSet();       // Ll
    static NSCharacterSet capitalizedLetterCharacterSet();     // Lt
    static NSCharacterSet controlCharacterSet();               // Cc, Cf
    static NSCharacterSet nonBaseCharacterSet();               // M*
    static NSCharacterSet illegalCharacterSet();               // Cn

    // What each part of a URL may hold unencoded: ASCII letters and digits plus
    //   query, fragment  !$&'()*+,-./:;=?@_~
    //   path             !$&'()*+,-./:=@_~
    //   host             !$&'()*+,-.:;=[]_~
    //   user, password   !$&'()*+,-.;=_~
    static NSCharacterSet URLQueryAllowedCharacterSet();
    static NSCharacterSet URLFragmentAllowedCharacterSet();
    static NSCharacterSet URLPathAllowedCharacterSet();
    static NSCharacterSet URLHostAllowedCharacterSet();
    static NSCharacterSet URLUserAllowedCharacterSet();
    static NSCharacterSet URLPasswordAllowedCharacterSet();

    static NSCharacterSet characterSetWithCharactersInString(std::string_view characters);
    // Code points from range.location, range.length of them (past U+10FFFF is cut off).
    static NSCharacterSet characterSetWithRange(NSRange range);

    NSCharacterSet invertedSet() const;
    bool characterIsMember(char32_t character) const;
    bool longCharacterIsMember(char32_t character) const { return characterIsMember(character); }
    bool isSupersetOfSet(const NSCharacterSet& other) const;
    bool isEmpty() const;
    bool operator==(const NSCharacterSet& other) const;

    void addCharactersInString(std::string_view characters);
    void removeCharactersInString(std::string_view characters);
    void addCharactersInRange(NSRange range);
    void removeCharactersInRange(NSRange range);
    void formUnionWithCharacterSet(const NSCharacterSet& other);
    void formIntersectionWithCharacterSet(const NSCharacterSet& other);
    void invert();

    struct Storage;  // the ICU set, private to the library
    const Storage& storage() const { return *_storage; }

private:
    explicit NSCharacterSet(std::shared_ptr<const Storage> storage);
    Storage& mutableStorage();

    std::shared_ptr<const Storage> _storage;
};

using NSMutableCharacterSet = NSCharacterSet;
