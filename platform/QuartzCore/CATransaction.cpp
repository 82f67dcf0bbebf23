#include "QuartzCore/CATransaction.h"

#include <vector>

#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CAAnimationTicker.h"

namespace {

// Held by the transaction until it commits and by its animations until they stop; the last one out
// hands the block to the animation clock (never runs it from a destructor directly).
struct TransactionCompletionGroup {
    std::function<void()> block;
    ~TransactionCompletionGroup() {
        if (block) CAAnimationTicker::enqueue(std::move(block));
    }
};

struct Transaction {
    CFTimeInterval duration = 0.25;
    CAMediaTimingFunction::Ptr timing;
    bool disableActions = false;
    std::shared_ptr<TransactionCompletionGroup> group;
    bool implicit = false;
};

std::vector<Transaction>& stack() {
    static auto* transactions = new std::vector<Transaction>;  // never destroyed, like the clock it feeds
    return *transactions;
}

Transaction inherited() {
    Transaction t;
    if (!stack().empty()) {
        const Transaction& outer = stack().back();
        t.duration = outer.duration, t.timing = outer.timing, t.disableActions = outer.disableActions;
    }
    return t;
}

// The transaction settings go to: the innermost open one, else a new implicit one that ends when the
// main run loop has run what is due and is about to wait (where the platform commits it too).
Transaction& current() {
    if (stack().empty()) {
        static bool observing = false;
        if (!observing) {
            observing = true;
            NSRunLoop::mainRunLoop()->addBeforeWaitingObserver([] { CATransaction::flush(); });
        }
        Transaction t;
        t.implicit = true;
        stack().push_back(std::move(t));
    }
    return stack().back();
}

}  // namespace

void CATransaction::begin() { stack().push_back(inherited()); }

void CATransaction::commit() {
    if (stack().empty()) return;
    if (stack().back().implicit && stack().size() == 1) return;  // the implicit one ends by itself
    stack().pop_back();
}

void CATransaction::flush() {
    // With explicit transactions still open the implicit one waits for a later pass.
    if (stack().size() == 1 && stack().front().implicit) stack().clear();
}

CFTimeInterval CATransaction::animationDuration() { return stack().empty() ? 0.25 : stack().back().duration; }
void CATransaction::setAnimationDuration(CFTimeInterval duration) { current().duration = duration; }

CAMediaTimingFunction::Ptr CATransaction::animationTimingFunction() {
    return stack().empty() ? nullptr : stack().back().timing;
}
void CATransaction::setAnimationTimingFunction(CAMediaTimingFunction::Ptr function) { current().timing = std::move(function); }

bool CATransaction::disableActions() { return !stack().empty() && stack().back().disableActions; }
void CATransaction::setDisableActions(bool disable) { current().disableActions = disable; }

std::function<void()> CATransaction::completionBlock() {
    return stack().empty() || !stack().back().group ? nullptr : stack().back().group->block;
}

void CATransaction::setCompletionBlock(std::function<void()> block) {
    auto group = std::make_shared<TransactionCompletionGroup>();
    group->block = std::move(block);
    current().group = std::move(group);  // an earlier group keeps waiting for its own animations
}

std::vector<std::shared_ptr<void>> CATransactionCompletionTokens() {
    std::vector<std::shared_ptr<void>> tokens;
    for (auto& t : stack())
        if (t.group) tokens.push_back(t.group);
    return tokens;
}
