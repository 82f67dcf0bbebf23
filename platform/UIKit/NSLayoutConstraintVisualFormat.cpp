// NSLayoutConstraint: the visual format language.
//
//   format     := (("H" | "V") ":")? ("|" connection)? view (connection view)* (connection "|")?
//   view       := "[" name ("(" predicate ("," predicate)* ")")? "]"
//   connection := "" | "-" | "-" (number | metric | "(" predicate ("," predicate)* ")") "-"
//   predicate  := ("==" | "<=" | ">=")? (number | metric | name) ("@" (number | metric))?
// "-" alone is the standard spacing: 8 points between views, 20 to the superview's edge.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "Foundation/NSLog.h"
#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/UIView.h"

namespace {
constexpr CGFloat kSiblingSpacing = 8;
constexpr CGFloat kSuperviewSpacing = 20;

// One condition on a length or a spacing. With viewName set, the constant stays 0 and the length
// is compared with that view's length; ">=40@750" gives relation >=, constant 40, priority 750.
struct Predicate {
    NSLayoutRelation relation = NSLayoutRelationEqual;
    CGFloat constant = 0;
    std::string viewName;  // instead of the constant: relative to that view's length
    UILayoutPriority priority = UILayoutPriorityRequired;
};

// A connection: empty (adjacent), standard, or predicates.
struct Connection {
    bool standard = false;
    std::vector<Predicate> predicates;  // empty and not standard: adjacent (== 0)
};

// One bracketed view with the conditions on its length along the format's axis. The item is held
// strongly, so it lives until the constraints are made.
struct ViewTerm {
    std::string name;
    NSLayoutConstraint::Item view;
    std::vector<Predicate> predicates;
};

// A recursive-descent parser over one format string. Each rule reads at _pos, moves past what it
// took and returns false once something fails, with the reason in error; callers pass that false
// straight up. It keeps references to the text and both maps, so these must outlive it, and one
// parser serves one parse() call.
class Parser {
public:
    Parser(const std::string& text, const std::map<std::string, double>& metrics,
           const std::map<std::string, NSLayoutConstraint::Item>& views)
        : _text(text), _metrics(metrics), _views(views) {}

    std::optional<std::string> error;

    // On success terms holds at least one view, and connections holds one entry for each gap, in
    // reading order: a leading '|' adds one, each pair of neighbours one, a trailing '|' one. The
    // caller walks them by that count. trailingSuper is set only to true here, so it must come in
    // as false.
    bool parse(bool& vertical, bool& leadingSuper, std::vector<ViewTerm>& terms, std::vector<Connection>& connections,
               bool& trailingSuper) {
        vertical = false;
        if (_text.compare(0, 2, "V:") == 0) vertical = true, _pos = 2;
        else if (_text.compare(0, 2, "H:") == 0) _pos = 2;
        leadingSuper = accept('|');
        if (leadingSuper) {
            Connection c;
            if (!connection(c)) return false;
            connections.push_back(c);
        }
        for (;;) {
            ViewTerm term;
            if (!view(term)) return false;
            terms.push_back(std::move(term));
            if (atEnd()) break;
            Connection c;
            // Read before it is known whether a view or the closing '|' follows, since both may
            // come after a connection.
            if (!connection(c)) return false;
            connections.push_back(c);
            if (accept('|')) {
                trailingSuper = true;
                break;
            }
        }
        if (!atEnd()) return fail("unexpected text after the end");
        return true;
    }

private:
    bool atEnd() const { return _pos >= _text.size(); }
    // The end reads as '\0', so callers can test for a character without checking the bounds
    // first.
    char peek() const { return atEnd() ? '\0' : _text[_pos]; }
    bool accept(char c) {
        if (peek() != c) return false;
        ++_pos;
        return true;
    }
    bool fail(const std::string& what) {
        // The first failure is kept, as it is the one nearest to the cause. The position is where
        // reading stopped, which for an unknown name is just after it.
        if (!error) error = what + " at position " + std::to_string(_pos);
        return false;
    }

    std::string identifier() {
        size_t start = _pos;
        while (!atEnd() && (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_')) ++_pos;
        return _text.substr(start, _pos - start);
    }

    // A number or a metric's value.
    bool value(CGFloat& out) {
        char c = peek();
        // A sign or dot also starts a number. In "-8-[b]" the first dash is already taken by
        // connection(), strtod reads 8 and stops at the second dash, which is left for
        // connection() to match.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '+') {
            const char* begin = _text.c_str() + _pos;
            char* end = nullptr;
            out = std::strtod(begin, &end);
            // Refuses a lone sign or dot, from which strtod takes nothing, and results such as
            // infinity that would spoil the layout arithmetic.
            if (end == begin || !std::isfinite(out)) return fail("a number expected");
            _pos += size_t(end - begin);
            return true;
        }
        std::string name = identifier();
        if (name.empty()) return fail("a number or metric expected");
        auto it = _metrics.find(name);
        if (it == _metrics.end()) return fail("unknown metric '" + name + "'");
        out = it->second;
        return true;
    }

    bool predicate(Predicate& p, bool allowViews) {
        // Without an operator the relation stays ==. Comparing at the very end of the text is
        // fine, but std::string::compare throws for a start beyond it, so _pos must never pass the
        // size.
        if (_text.compare(_pos, 2, "==") == 0) _pos += 2;
        else if (_text.compare(_pos, 2, "<=") == 0) p.relation = NSLayoutRelationLessThanOrEqual, _pos += 2;
        else if (_text.compare(_pos, 2, ">=") == 0) p.relation = NSLayoutRelationGreaterThanOrEqual, _pos += 2;
        char c = peek();
        bool isName = std::isalpha(static_cast<unsigned char>(c)) || c == '_';
        size_t save = _pos;
        if (isName && allowViews) {
            std::string name = identifier();
            // A metric wins over a view of the same name. The name is read here only to decide, so
            // for a metric the position is put back and value() reads it again.
            if (!_metrics.count(name)) {
                if (!_views.count(name)) return fail("unknown view or metric '" + name + "'");
                p.viewName = name;
            } else {
                _pos = save;
                if (!value(p.constant)) return false;
            }
        } else if (!value(p.constant)) {
            return false;
        }
        if (accept('@')) {
            CGFloat priority = 0;
            if (!value(priority)) return false;
            // Checked here because setPriority would quietly clamp it: "@1200" is an error in a
            // format, not 1000.
            if (priority < 1 || priority > 1000) return fail("a priority outside 1...1000");
            p.priority = UILayoutPriority(priority);
        }
        return true;
    }

    bool predicateList(std::vector<Predicate>& list, bool allowViews) {
        // Without parentheses only a plain number or metric is taken. "-8@750-" therefore fails at
        // the '@', and has to be written "-(8@750)-".
        if (!accept('(')) {
            Predicate p;
            if (!value(p.constant)) return false;
            list.push_back(p);
            return true;
        }
        do {
            Predicate p;
            if (!predicate(p, allowViews)) return false;
            list.push_back(p);
        } while (accept(','));
        if (!accept(')')) return fail("')' expected");
        return true;
    }

    bool connection(Connection& c) {
        if (!accept('-')) return true;  // adjacent
        // A dash directly before a view or '|' is the whole connection, so there is no second dash
        // to match.
        if (peek() == '[' || peek() == '|') {
            c.standard = true;
            return true;
        }
        if (!predicateList(c.predicates, false)) return false;
        if (!accept('-')) return fail("'-' expected after a spacing");
        return true;
    }

    bool view(ViewTerm& term) {
        if (!accept('[')) return fail("'[' expected");
        term.name = identifier();
        if (term.name.empty()) return fail("a view name expected");
        auto it = _views.find(term.name);
        // A name mapped to a null item is refused like a missing one, so term.view is never null
        // after success.
        if (it == _views.end() || !it->second) return fail("unknown view '" + term.name + "'");
        term.view = it->second;
        if (peek() == '(' && !predicateList(term.predicates, true)) return false;
        if (!accept(']')) return fail("']' expected");
        return true;
    }

    const std::string& _text;
    const std::map<std::string, double>& _metrics;
    const std::map<std::string, NSLayoutConstraint::Item>& _views;
    size_t _pos = 0;
};

// Null for a layout guide as well as for a view without a superview, so a format with '|' needs a
// real view next to it.
std::shared_ptr<UIView> superviewOf(const NSLayoutConstraint::Item& item) {
    auto view = std::dynamic_pointer_cast<UIView>(item);
    return view ? view->superview() : nullptr;
}
}  // namespace

// Parses the whole format first and only then builds, so a malformed one yields no constraints at
// all. "H:|-8-[a(>=40@750)]-[b(==a)]|" without options gives five, in this order: a.leading =
// super.leading + 8, a.width >= 40 at 750, b.leading = a.trailing + 8, b.width = a.width,
// super.trailing = b.trailing. They are returned inactive.
std::vector<NSLayoutConstraint::Ptr> NSLayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, NSLayoutFormatOptions options, const std::map<std::string, double>& metrics,
    const std::map<std::string, Item>& views) {
    Parser parser(format, metrics, views);
    bool vertical = false, leadingSuper = false, trailingSuper = false;
    std::vector<ViewTerm> terms;
    std::vector<Connection> connections;
    auto reject = [&](const std::string& why) {
        NSLogMessage("Unable to parse constraint format: " + why + "\n" + format);
        return std::vector<Ptr>{};
    };
    if (!parser.parse(vertical, leadingSuper, terms, connections, trailingSuper))
        return reject(parser.error.value_or("malformed"));

    // From here on the axis matters only through these three attributes. The horizontal ones are
    // leading and trailing, not left and right.
    NSLayoutAttribute leading = vertical ? NSLayoutAttributeTop : NSLayoutAttributeLeading;
    NSLayoutAttribute trailing = vertical ? NSLayoutAttributeBottom : NSLayoutAttributeTrailing;
    NSLayoutAttribute length = vertical ? NSLayoutAttributeHeight : NSLayoutAttributeWidth;
    Item super;
    if (leadingSuper || trailingSuper) {
        // '|' is the superview of the first view, and with a closing '|' the last view must share
        // it. Views in between are not checked.
        super = superviewOf(terms.front().view);
        if (!super || (trailingSuper && superviewOf(terms.back().view) != super))
            return reject("a view has no superview for '|'");
    }

    std::vector<Ptr> result;
    auto add = [&](const Item& a, NSLayoutAttribute aa, NSLayoutRelation relation, const Item& b,
                   NSLayoutAttribute ba, CGFloat constant, UILayoutPriority priority) {
        // A pairing that constraintWithItem rejects is left out and the rest is still built. The
        // constraint is not active yet, so setPriority may freely take it from required to
        // optional.
        if (auto c = constraintWithItem(a, aa, relation, b, ba, 1, constant)) {
            c->setPriority(priority);
            result.push_back(c);
        }
    };
    // later.leadingEdge (relation) earlier.trailingEdge + spacing
    auto connect = [&](const Connection& connection, const Item& later, NSLayoutAttribute laterAttr,
                       const Item& earlier, NSLayoutAttribute earlierAttr, bool toSuperview) {
        if (connection.predicates.empty()) {
            CGFloat spacing = connection.standard ? (toSuperview ? kSuperviewSpacing : kSiblingSpacing) : 0;
            add(later, laterAttr, NSLayoutRelationEqual, earlier, earlierAttr, spacing, UILayoutPriorityRequired);
            return;
        }
        // Several conditions on one gap become one constraint each: "-(>=8,<=20)-" keeps the gap
        // between 8 and 20.
        for (auto& p : connection.predicates)
            add(later, laterAttr, p.relation, earlier, earlierAttr, p.constant, p.priority);
    };

    // Index of the next unused connection. It must move on in the order parse() stored them, or
    // spacings would land on the wrong gaps.
    size_t next = 0;
    if (leadingSuper) {
        // Against the superview the leading edge is its own leading edge.
        connect(connections[next++], terms.front().view, leading, super, leading, true);
    }
    for (size_t i = 0; i < terms.size(); ++i) {
        for (auto& p : terms[i].predicates) {
            if (!p.viewName.empty())
                add(terms[i].view, length, p.relation, views.at(p.viewName), length, 0, p.priority);
            else
                add(terms[i].view, length, p.relation, nullptr, NSLayoutAttributeNotAnAttribute, p.constant, p.priority);
        }
        if (i + 1 < terms.size()) {
            connect(connections[next++], terms[i + 1].view, leading, terms[i].view, trailing, false);
            // Tests the bits from left (1) to firstBaseline (12); the margin attributes lie above
            // that range. Each chosen attribute ties a view to its next neighbour, so three views
            // with AlignAllTop get two constraints that line up all three.
            for (int attribute = NSLayoutAttributeLeft; attribute <= NSLayoutAttributeFirstBaseline; ++attribute)
                if (options & (NSUInteger(1) << attribute))
                    add(terms[i].view, NSLayoutAttribute(attribute), NSLayoutRelationEqual, terms[i + 1].view,
                        NSLayoutAttribute(attribute), 0, UILayoutPriorityRequired);
        }
    }
    // The superview takes the place of the later item, which keeps the spacing positive: in a
    // superview 320 wide, "-8-|" puts the last view's trailing edge at 312.
    if (trailingSuper) connect(connections[next++], super, trailing, terms.back().view, trailing, true);
    return result;
}
