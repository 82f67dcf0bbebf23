/*
 * Turns a predicate format into a tree of nodes once and then evaluates that tree against values.
 * The Lexer cuts the text into tokens and puts the arguments in for placeholders; the Parser
 * descends from OR through AND and NOT to single comparisons. A failure in either makes the whole
 * predicate false. Evaluation walks the tree, resolves both sides of a comparison against an
 * object or a key reader, and applies the operator. It does not change the nodes.
 */
#include "Foundation/NSPredicate.h"

#include <cctype>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include "Foundation/NSRegularExpression.h"
#include "Foundation/NSStringPrivate.h"

using namespace NSStringPrivate;

namespace {

enum class Operator { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Matches, Like, BeginsWith, EndsWith, Contains, In };

// A fresh expression is a constant. operand() relies on that and sets the kind just for SELF and
// key paths, so it must be given a new one.
struct Expression {
    enum class Kind { Self, KeyPath, Constant } kind = Kind::Constant;
    std::string keyPath;
    PlistValue constant;
};

}  // namespace

struct NSPredicate::Node {
    // And and Or nodes need two children and Not needs one, because evaluateNode indexes them
    // without checking. Longer chains nest to the left: a AND b AND c is And(And(a, b), c).
    enum class Kind { True, False, And, Or, Not, Compare, Block } kind = Kind::False;
    std::vector<std::shared_ptr<const Node>> children;
    Expression left, right;
    Operator op = Operator::Equal;
    bool caseInsensitive = false, diacriticInsensitive = false;
    // MATCHES against a constant pattern: compiled once; nullptr when it does not compile.
    bool precompiled = false;
    // Also null when the pattern comes from a key path; precompiled tells the two cases apart.
    std::shared_ptr<NSRegularExpression> regex;
    std::function<bool(const PlistValue&)> block;
};

using Node = NSPredicate::Node;

namespace {

// ---- Tokens ----

struct Token {
    // A default token is the End marker, which the Lexer appends and the Parser uses as its stop.
    // Value is a placeholder's argument, already converted.
    enum class Type { End, Word, Text, Number, Symbol, Value, KeyPath, Modifier } type = Type::End;
    std::string text;  // words upper-cased in "upper"; symbols as written
    std::string upper;
    PlistValue value;
};

// Borrows the format and the argument array, so both must outlive tokenize().
class Lexer {
public:
    Lexer(std::string_view format, const NSString::FormatArgument* args, size_t count)
        : _f(format), _args(args), _count(count) {}

    // False means that the text could not be cut into tokens; the tokens gathered so far are then
    // of no use.
    bool tokenize(std::vector<Token>& out) {
        for (;;) {
            while (_i < _f.size() && std::isspace(static_cast<unsigned char>(_f[_i]))) ++_i;
            if (_i >= _f.size()) {
                out.push_back({});
                return true;
            }
            Token t;
            if (!next(t)) return false;
            out.push_back(std::move(t));
        }
    }

private:
    bool next(Token& t) {
        char c = _f[_i];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '@' || c == '#') {
            size_t start = _i;
            // Dots belong to the word, so a path such as "owner.name" arrives as one token.
            while (_i < _f.size() && (std::isalnum(static_cast<unsigned char>(_f[_i])) || _f[_i] == '_' ||
                                      _f[_i] == '.' || _f[_i] == '@' || _f[_i] == '$' || _f[_i] == '#'))
                ++_i;
            t.type = Token::Type::Word;
            t.text = std::string(_f.substr(start, _i - start));
            if (t.text[0] == '#' || t.text[0] == '$') t.text.erase(0, 1);  // escaped reserved word / variable
            // Keywords are compared in upper case and so match in any case, while text keeps the
            // spelling that a key path needs.
            t.upper = NSString::uppercaseString(t.text);
            return true;
        }
        // Either quote opens a text and the same one closes it. Placeholders and operators inside
        // are plain characters, so a quoted "%@" uses up no argument.
        if (c == '"' || c == '\'') {
            ++_i;
            std::string text;
            while (_i < _f.size() && _f[_i] != c) {
                if (_f[_i] == '\\' && _i + 1 < _f.size()) {
                    char e = _f[++_i];
                    // Other escaped characters stand for themselves, which is how the closing
                    // quote can appear inside the text.
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                    ++_i;
                    continue;
                }
                text += _f[_i++];
            }
            if (_i >= _f.size()) return false;  // unterminated
            ++_i;
            t.type = Token::Type::Text;
            t.value = PlistValue(text);
            return true;
        }
        // The format has no arithmetic, so a minus directly before a digit can be taken as a sign.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '-' && _i + 1 < _f.size() && std::isdigit(static_cast<unsigned char>(_f[_i + 1])))) {
            size_t start = _i++;
            bool real = false;
            while (_i < _f.size() && (std::isdigit(static_cast<unsigned char>(_f[_i])) || _f[_i] == '.' ||
                                      _f[_i] == 'e' || _f[_i] == 'E')) {
                // The spelling decides the type: 3 becomes an integer and 3.0 a double.
                // equalValues compares two integers exactly, so the difference matters for large
                // numbers.
                if (!std::isdigit(static_cast<unsigned char>(_f[_i]))) real = true;
                ++_i;
            }
            std::string_view number = _f.substr(start, _i - start);
            t.type = Token::Type::Number;
            t.value = real ? PlistValue(NSString::doubleValue(number)) : PlistValue(NSString::longLongValue(number));
            return true;
        }
        if (c == '%') return placeholder(t);
        if (c == '[') {
            size_t close = _f.find(']', _i);
            if (close == std::string_view::npos) return false;
            t.type = Token::Type::Modifier;
            // Takes the flags without judging them: "[cd]" gives "CD", and comparison() refuses
            // letters it does not know.
            t.upper = NSString::uppercaseString(_f.substr(_i + 1, close - _i - 1));
            _i = close + 1;
            return true;
        }
        // Two-character symbols must come first. Otherwise "<=" would match "<" and leave a stray
        // "=" that no operand can start with.
        static constexpr std::string_view symbols[] = {"==", "!=", "<>", "<=", "=<", ">=", "=>", "&&", "||",
                                                       "=",  "<",  ">",  "!",  "(",  ")",  "{",  "}",  ","};
        for (std::string_view s : symbols) {
            if (_f.substr(_i, s.size()) == s) {
                t.type = Token::Type::Symbol;
                t.text = std::string(s);
                _i += s.size();
                return true;
            }
        }
        return false;
    }

    // Length letters carry no meaning here because arguments bring their own type: "%lu" is read
    // as "%u". An unknown conversion, "%%" included, fails the format.
    bool placeholder(Token& t) {
        ++_i;
        while (_i < _f.size() && std::string_view("lhqzL").find(_f[_i]) != std::string_view::npos) ++_i;
        if (_i >= _f.size()) return false;
        char conversion = _f[_i++];
        // A placeholder beyond the last argument gets a shared default argument instead of reading
        // past the array.
        const NSString::FormatArgument& arg = _next < _count ? _args[_next] : missing();
        ++_next;
        switch (conversion) {
        case 'K':
            // The name goes straight to a key path token, which operand() takes without a keyword
            // test, so a key named "in" can be used this way.
            t.type = Token::Type::KeyPath;
            t.text = arg.objectDescription();
            return true;
        case '@':
        case 'd':
        case 'i':
        case 'u':
        case 'f':
        case 'g':
        case 'e':
        case 's':
        case 'c':
            // The argument becomes a finished value and is not read as format text, so quotes or
            // operators in it are just data.
            t.type = Token::Type::Value;
            if (conversion == '@' || conversion == 's') {
                t.value = arg.plistValue();
            } else if (conversion == 'f' || conversion == 'g' || conversion == 'e') {
                t.value = PlistValue(arg.realValue());
            } else if (arg.kind() == NSString::FormatArgument::Kind::Unsigned) {
                // The argument's own kind decides here, not the letter: an unsigned argument given
                // to "%d" is still read as unsigned.
                t.value = PlistValue(arg.unsignedValue());
            } else {
                t.value = PlistValue(arg.signedValue());
            }
            return true;
        default: return false;
        }
    }

    static const NSString::FormatArgument& missing() {
        static const NSString::FormatArgument nil;
        return nil;
    }

    std::string_view _f;
    size_t _i = 0;
    const NSString::FormatArgument* _args;
    size_t _count;
    size_t _next = 0;
};

// ---- Parser ----

class Parser {
public:
    // The list must end with the End token, as tokenize() leaves it. peek() and advance() stop
    // there, so lookahead cannot run off the list.
    explicit Parser(std::vector<Token> tokens) : _t(std::move(tokens)) {}

    std::shared_ptr<const Node> parse() {
        auto root = orExpression();
        // Leftover tokens fail the parse: "a == 1 b" is refused rather than cut short to "a == 1".
        if (!root || peek().type != Token::Type::End) return nullptr;
        return root;
    }

private:
    const Token& peek() const { return _t[std::min(_p, _t.size() - 1)]; }
    bool isWord(const char* upper) const { return peek().type == Token::Type::Word && peek().upper == upper; }
    bool isSymbol(const char* s) const { return peek().type == Token::Type::Symbol && peek().text == s; }
    void advance() {
        if (_p < _t.size() - 1) ++_p;
    }

    // AND is parsed one level down and so binds tighter: "a OR b AND c" gives Or(a, And(b, c)). A
    // null from below is passed up, and nothing is retried.
    std::shared_ptr<const Node> orExpression() {
        auto left = andExpression();
        while (left && (isWord("OR") || isSymbol("||"))) {
            advance();
            auto right = andExpression();
            if (!right) return nullptr;
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Or;
            node->children = {left, right};
            left = node;
        }
        return left;
    }

    std::shared_ptr<const Node> andExpression() {
        auto left = notExpression();
        while (left && (isWord("AND") || isSymbol("&&"))) {
            advance();
            auto right = notExpression();
            if (!right) return nullptr;
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::And;
            node->children = {left, right};
            left = node;
        }
        return left;
    }

    // NOT takes the next unit alone: "NOT a == 1 AND b == 2" means (NOT a == 1) AND b == 2.
    // Calling itself allows repeated NOTs.
    std::shared_ptr<const Node> notExpression() {
        if (isWord("NOT") || isSymbol("!")) {
            advance();
            auto inner = notExpression();
            if (!inner) return nullptr;
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Not;
            node->children = {inner};
            return node;
        }
        // Parentheses group whole conditions. A bracketed operand, as in "(a) == 1", is refused,
        // because a comparison is expected inside.
        if (isSymbol("(")) {
            advance();
            auto inner = orExpression();
            if (!inner || !isSymbol(")")) return nullptr;
            advance();
            return inner;
        }
        // Handled before comparison(), where these words are reserved and would be refused as
        // operands.
        if (isWord("TRUEPREDICATE") || isWord("FALSEPREDICATE")) {
            auto node = std::make_shared<Node>();
            // The word must be read before advance() moves past it.
            node->kind = isWord("TRUEPREDICATE") ? Node::Kind::True : Node::Kind::False;
            advance();
            return node;
        }
        return comparison();
    }

    // After false the position may already have moved. That does no harm, since the callers give
    // up the whole parse.
    bool operand(Expression& e) {
        const Token& t = peek();
        switch (t.type) {
        case Token::Type::Word:
            if (t.upper == "SELF") {
                e.kind = Expression::Kind::Self;
            } else if (t.upper == "YES" || t.upper == "TRUE") {
                e.constant = PlistValue(true);
            } else if (t.upper == "NO" || t.upper == "FALSE") {
                e.constant = PlistValue(false);
            } else if (t.upper == "NIL" || t.upper == "NULL") {
                e.constant = PlistValue();
            } else if (isReserved(t.upper)) {
                return false;
            } else {
                e.kind = Expression::Kind::KeyPath;
                e.keyPath = t.text;
                // Key paths are resolved starting from the object itself, so "SELF.name" must
                // become "name" or SELF would be looked up as a key.
                if (NSString::hasPrefix(e.keyPath, "SELF.")) e.keyPath.erase(0, 5);
            }
            advance();
            return true;
        case Token::Type::KeyPath:
            e.kind = Expression::Kind::KeyPath;
            e.keyPath = t.text;
            advance();
            return true;
        case Token::Type::Text:
        case Token::Type::Number:
        case Token::Type::Value:
            e.constant = t.value;
            advance();
            return true;
        case Token::Type::Symbol:
            if (t.text == "{") {
                advance();
                // Collects a constant list such as {1, 2}. Lists may be nested or empty and may
                // end in a comma; a key path inside is refused. A missing brace ends at the End
                // token, which is no operand.
                PlistValue::Array items;
                while (!isSymbol("}")) {
                    Expression item;
                    if (!operand(item) || item.kind != Expression::Kind::Constant) return false;
                    items.push_back(item.constant);
                    if (isSymbol(",")) advance();
                    else if (!isSymbol("}")) return false;
                }
                advance();
                e.constant = PlistValue(std::move(items));
                return true;
            }
            return false;
        default: return false;
        }
    }

    // ANY, ALL, SOME, NONE and BETWEEN are listed although nothing here parses them. A format that
    // uses them is thereby malformed instead of reading them as key names.
    static bool isReserved(const std::string& word) {
        static const char* reserved[] = {"AND", "OR", "NOT", "MATCHES", "LIKE", "BEGINSWITH", "ENDSWITH", "CONTAINS",
                                         "IN", "TRUEPREDICATE", "FALSEPREDICATE", "ANY", "ALL", "SOME", "NONE", "BETWEEN"};
        for (const char* r : reserved)
            if (word == r) return true;
        return false;
    }

    bool readOperator(Operator& op) {
        const Token& t = peek();
        if (t.type == Token::Type::Word) {
            static const std::pair<const char*, Operator> words[] = {
                {"MATCHES", Operator::Matches},     {"LIKE", Operator::Like},         {"BEGINSWITH", Operator::BeginsWith},
                {"ENDSWITH", Operator::EndsWith},   {"CONTAINS", Operator::Contains}, {"IN", Operator::In}};
            for (const auto& [word, value] : words)
                if (t.upper == word) {
                    op = value;
                    advance();
                    return true;
                }
            return false;
        }
        if (t.type != Token::Type::Symbol) return false;
        static const std::pair<const char*, Operator> symbols[] = {
            {"==", Operator::Equal},         {"=", Operator::Equal},         {"!=", Operator::NotEqual},
            {"<>", Operator::NotEqual},      {"<", Operator::Less},          {"<=", Operator::LessEqual},
            {"=<", Operator::LessEqual},     {">", Operator::Greater},       {">=", Operator::GreaterEqual},
            {"=>", Operator::GreaterEqual}};
        // Whole symbols are compared, so the order of this table does not matter, unlike in the
        // Lexer.
        for (const auto& [symbol, value] : symbols)
            if (t.text == symbol) {
                op = value;
                advance();
                return true;
            }
        return false;
    }

    std::shared_ptr<const Node> comparison() {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Compare;
        if (!operand(node->left) || !readOperator(node->op)) return nullptr;
        if (peek().type == Token::Type::Modifier) {
            // N and L are accepted and set no flag; another letter fails the format.
            for (char m : peek().upper) {
                if (m == 'C') node->caseInsensitive = true;
                else if (m == 'D') node->diacriticInsensitive = true;
                else if (m != 'N' && m != 'L') return nullptr;
            }
            advance();
        }
        if (!operand(node->right)) return nullptr;
        // A fixed pattern is compiled here once rather than at each evaluation. One that does not
        // compile leaves the format well-formed and makes this comparison false.
        if (node->op == Operator::Matches && node->right.kind == Expression::Kind::Constant) {
            node->precompiled = true;
            NSRegularExpressionOptions options = 0;
            if (node->caseInsensitive) options |= NSRegularExpressionCaseInsensitive;
            node->regex = NSRegularExpression::regularExpressionWithPattern(node->right.constant.stringValue(), options);
        }
        return node;
    }

    std::vector<Token> _t;
    size_t _p = 0;
};

// ---- Evaluation ----

struct Context {
    // Both pointers are borrowed for one evaluation. The entry points set one of them, or neither
    // when the reader is empty.
    const PlistValue* self = nullptr;
    const NSPredicate::KeyValueReader* reader = nullptr;
};

PlistValue resolve(const Expression& e, const Context& context) {
    switch (e.kind) {
    case Expression::Kind::Constant: return e.constant;
    case Expression::Kind::Self: return context.self ? *context.self : PlistValue();
    case Expression::Kind::KeyPath:
        // The reader gets the whole dotted path and does its own stepping.
        if (context.reader) return (*context.reader)(e.keyPath);
        if (context.self) {
            const PlistValue* value = context.self;
            // "a.b" is followed by reference as self["a"]["b"], and just the final value is
            // copied.
            for (const auto& key : NSString::componentsSeparatedByString(e.keyPath, ".")) value = &(*value)[key];
            return *value;
        }
        return PlistValue();
    }
    return PlistValue();
}

// Case and diacritic folding for the string operators.
std::string foldedText(const std::string& text, bool caseless, bool diacriticless) {
    // Without flags the text is compared as it stands, with no Unicode normalisation: a
    // precomposed and a decomposed accent then differ.
    if (!caseless && !diacriticless) return text;
    // ASCII has no diacritics, so lower-casing is enough and the Unicode work is skipped.
    if (isASCII(text)) return caseless ? NSString::lowercaseString(text) : text;
    icu::UnicodeString u = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    if (diacriticless) {
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        // Decomposition splits "é" into "e" and a combining accent. The loop below drops such
        // marks and leaves "e".
        if (U_SUCCESS(status)) u = nfd->normalize(u, status);
        icu::UnicodeString kept;
        // Steps by whole code points, so a surrogate pair is not split.
        for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
            UChar32 c = u.char32At(i);
            if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        }
        u = kept;
    }
    // Folding goes further than lower-casing: "ß" becomes "ss" and so equals "SS".
    if (caseless) u.foldCase();
    // Recomposing gives both sides of a comparison the same form, even when case alone was to be
    // ignored.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) u = nfc->normalize(u, status);
    return fromUnicode(u);
}

// Lets "?" in LIKE stand for one code point: "é" is two bytes in UTF-8 but one element here.
std::u32string codePoints(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        auto d = decodeUtf8(text, i);
        out += d.codePoint;
        i += d.size;
    }
    return out;
}

// "*" any run, "?" one character; the whole text must match.
bool like(const std::u32string& text, const std::u32string& pattern) {
    // Remembers the last star and where its run ends. For "abcb" against "a*b" the star first
    // takes nothing and "b" matches at index 1, but text is left over. The run then grows, "c"
    // fails at index 2, and "b" at index 3 finishes both. Going back to the last star is enough;
    // earlier ones need no second try.
    size_t t = 0, p = 0, starP = std::u32string::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starT = t;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    // Stars left at the end match nothing, so "ab*" accepts "ab"; other leftover pattern
    // characters mean no match.
    return p == pattern.size();
}

// At least one side must be a real number. 10 and "10" then compare as numbers, while the two
// texts "10" and "9" compare as text.
bool numericPair(const PlistValue& a, const PlistValue& b) {
    auto numericText = [](const PlistValue& v) {
        if (!v.isString()) return false;
        std::string text = NSString::stringByTrimmingCharactersInSet(v.stringValue(), NSCharacterSet::whitespaceCharacterSet());
        if (text.empty()) return false;
        char* end = nullptr;
        std::strtod(text.c_str(), &end);
        // The whole trimmed text must be a number, so "12px" does not count as one.
        return end && *end == '\0';
    };
    return (a.isNumber() && (b.isNumber() || numericText(b))) || (b.isNumber() && numericText(a));
}

bool equalValues(const PlistValue& a, const PlistValue& b, bool caseless, bool diacriticless) {
    // Null equals null and nothing else. Testing it first keeps null away from the conversions
    // below.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (numericPair(a, b)) {
        // Whole numbers are compared as 64-bit integers because a double cannot tell
        // 9007199254740993 from 9007199254740992.
        if ((a.isInteger() || a.isBool()) && (b.isInteger() || b.isBool())) return a.longLongValue() == b.longLongValue();
        return a.doubleValue() == b.doubleValue();
    }
    if (a.isString() && b.isString())
        return foldedText(a.stringValue(), caseless, diacriticless) == foldedText(b.stringValue(), caseless, diacriticless);
    return a == b;
}

// Negative, zero or positive; nullopt when the values do not order.
std::optional<int> order(const PlistValue& a, const PlistValue& b, bool caseless, bool diacriticless) {
    if (numericPair(a, b)) {
        double x = a.doubleValue(), y = b.doubleValue();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.isString() && b.isString()) {
        NSStringCompareOptions options = 0;
        if (caseless) options |= NSCaseInsensitiveSearch;
        if (diacriticless) options |= NSDiacriticInsensitiveSearch;
        // The result is -1, 0 or 1, so it fits an int.
        return static_cast<int>(NSString::compare(a.stringValue(), b.stringValue(), options));
    }
    if (a.isDate() && b.isDate()) {
        double x = a.dateValue().timeIntervalSince1970(), y = b.dateValue().timeIntervalSince1970();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return std::nullopt;
}

// Numbers take part in the text operators through stringValue(). Where an operand fails this test,
// the operator answers false.
bool stringOperand(const PlistValue& v) { return v.isString() || v.isNumber(); }

bool evaluateNode(const Node& node, const Context& context);

bool compareNode(const Node& node, const Context& context) {
    PlistValue left = resolve(node.left, context), right = resolve(node.right, context);
    bool c = node.caseInsensitive, d = node.diacriticInsensitive;
    switch (node.op) {
    case Operator::Equal: return equalValues(left, right, c, d);
    // The exact opposite of equality, so null != 5 is true although null < 5 and null > 5 are both
    // false.
    case Operator::NotEqual: return !equalValues(left, right, c, d);
    case Operator::Less:
    case Operator::LessEqual:
    case Operator::Greater:
    case Operator::GreaterEqual: {
        auto o = order(left, right, c, d);
        if (!o) return false;
        switch (node.op) {
        case Operator::Less: return *o < 0;
        case Operator::LessEqual: return *o <= 0;
        case Operator::Greater: return *o > 0;
        default: return *o >= 0;
        }
    }
    case Operator::Matches: {
        if (!stringOperand(left) || !stringOperand(right)) return false;
        if (node.precompiled) return node.regex && node.regex->matchesEntireString(left.stringValue());
        NSRegularExpressionOptions options = 0;
        if (c) options |= NSRegularExpressionCaseInsensitive;
        // A pattern that comes from a key path can differ for each object, so it is compiled at
        // each evaluation.
        auto regex = NSRegularExpression::regularExpressionWithPattern(right.stringValue(), options);
        return regex && regex->matchesEntireString(left.stringValue());
    }
    case Operator::Like:
        if (!stringOperand(left) || !stringOperand(right)) return false;
        // Text and pattern are folded alike, so the flags hold for both; the wildcards are ASCII
        // and survive the folding.
        return like(codePoints(foldedText(left.stringValue(), c, d)), codePoints(foldedText(right.stringValue(), c, d)));
    case Operator::BeginsWith:
    case Operator::EndsWith: {
        if (!stringOperand(left) || !stringOperand(right)) return false;
        std::string text = foldedText(left.stringValue(), c, d), part = foldedText(right.stringValue(), c, d);
        // An empty part is found at either end of each text.
        if (part.empty()) return true;
        return node.op == Operator::BeginsWith ? NSString::hasPrefix(text, part) : NSString::hasSuffix(text, part);
    }
    case Operator::Contains:
        // On an array this is membership under equalValues, not a text search: a list holding the
        // text "1" contains the number 1.
        if (left.isArray()) {
            for (const auto& item : left.arrayValue())
                if (equalValues(item, right, c, d)) return true;
            return false;
        }
        if (!stringOperand(left) || !stringOperand(right)) return false;
        return foldedText(left.stringValue(), c, d).find(foldedText(right.stringValue(), c, d)) != std::string::npos;
    case Operator::In:
        if (right.isArray()) {
            for (const auto& item : right.arrayValue())
                if (equalValues(left, item, c, d)) return true;
            return false;
        }
        // On a dictionary IN asks for a key, and the c and d flags play no part.
        if (right.isDictionary()) return left.isString() && right.contains(left.stringValue());
        if (!stringOperand(left) || !stringOperand(right)) return false;
        // CONTAINS with the sides exchanged: "cat" IN "concatenate" looks for the left text inside
        // the right one.
        return foldedText(right.stringValue(), c, d).find(foldedText(left.stringValue(), c, d)) != std::string::npos;
    }
    return false;
}

bool evaluateNode(const Node& node, const Context& context) {
    switch (node.kind) {
    case Node::Kind::True: return true;
    case Node::Kind::False: return false;
    // The right side is not evaluated once the left has settled the answer, so a key reader may
    // not be asked for each key in the format.
    case Node::Kind::And: return evaluateNode(*node.children[0], context) && evaluateNode(*node.children[1], context);
    case Node::Kind::Or: return evaluateNode(*node.children[0], context) || evaluateNode(*node.children[1], context);
    case Node::Kind::Not: return !evaluateNode(*node.children[0], context);
    case Node::Kind::Compare: return compareNode(node, context);
    // A block receives null when the predicate is evaluated through a key reader, since there is
    // no object then. An empty block counts as false.
    case Node::Kind::Block: return node.block && node.block(context.self ? *context.self : PlistValue::null());
    }
    return false;
}

}  // namespace

std::shared_ptr<NSPredicate> NSPredicate::predicateWithFormatArguments(std::string_view format,
                                                                       const NSString::FormatArgument* arguments,
                                                                       size_t count) {
    auto predicate = NSAlloc<NSPredicate>();
    predicate->_format = std::string(format);
    std::vector<Token> tokens;
    if (Lexer(format, arguments, count).tokenize(tokens)) predicate->_root = Parser(std::move(tokens)).parse();
    // The whole predicate becomes false, not just the unreadable part, so a broken "NOT ..." does
    // not start to accept objects. _wellFormed lets this be told apart from a real FALSEPREDICATE.
    if (!predicate->_root) {
        predicate->_wellFormed = false;
        auto never = std::make_shared<Node>();
        never->kind = Node::Kind::False;
        predicate->_root = never;
    }
    return predicate;
}

std::shared_ptr<NSPredicate> NSPredicate::predicateWithValue(bool value) {
    auto predicate = NSAlloc<NSPredicate>();
    auto node = std::make_shared<Node>();
    node->kind = value ? Node::Kind::True : Node::Kind::False;
    predicate->_root = node;
    predicate->_format = value ? "TRUEPREDICATE" : "FALSEPREDICATE";
    return predicate;
}

std::shared_ptr<NSPredicate> NSPredicate::predicateWithBlock(std::function<bool(const PlistValue&)> block) {
    auto predicate = NSAlloc<NSPredicate>();
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Block;
    node->block = std::move(block);
    predicate->_root = node;
    // A label, not a format: parsed again, it would be a lone key name and be refused.
    predicate->_format = "BLOCKPREDICATE";
    return predicate;
}

NSPredicate::~NSPredicate() = default;

bool NSPredicate::evaluateWithObject(const PlistValue& object) const {
    Context context;
    context.self = &object;
    return _root && evaluateNode(*_root, context);
}

bool NSPredicate::evaluateWithKeyValues(const KeyValueReader& reader) const {
    Context context;
    // With an empty reader, key paths resolve to the same value as NIL, so the evaluation still
    // gives an answer.
    if (reader) context.reader = &reader;
    return _root && evaluateNode(*_root, context);
}

// Keeps order and duplicates and leaves the given array unchanged. Items are passed as objects, so
// key paths are looked up inside each item.
NSArray filteredArrayUsingPredicate(const NSArray& array, const NSPredicate& predicate) {
    NSArray kept;
    for (const auto& item : array)
        if (predicate.evaluateWithObject(item)) kept.push_back(item);
    return kept;
}
