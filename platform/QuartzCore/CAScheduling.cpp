/*
 * Holds one-shot blocks in a process-wide agenda and runs them in due order when advance or runDue
 * asks. Both loop over runOne, which takes the earliest due block off the agenda before calling
 * it. No lock guards the agenda, so calls must come from one thread.
 */
#include "QuartzCore/CAScheduling.h"

#include <map>
#include <utility>

#include "Foundation/NSClock.h"

namespace {

struct Agenda {
    // Ordered by due time, then by the order of scheduling.
    std::map<std::pair<NSTimeInterval, CAScheduling::Task>, std::function<void()>> items;
    // Lets cancel rebuild the key in items from the task alone, so both maps must gain and lose
    // entries together.
    std::map<CAScheduling::Task, NSTimeInterval> dueOf;
    CAScheduling::Task next = 1;
};

Agenda& agenda() {
    static Agenda a;
    return a;
}

bool runOne(NSTimeInterval limit, bool moveClock) {
    auto& a = agenda();
    if (a.items.empty() || a.items.begin()->first.first > limit) return false;
    // Taken out before the call, so the block can schedule more work or cancel its own task
    // without disturbing the running node.
    auto node = a.items.extract(a.items.begin());
    a.dueOf.erase(node.key().second);
    // With the clock at 3, a task due at 5 sees 5, and a delay of 1 set inside it falls due at 6.
    if (moveClock && NSClock::isManual() && node.key().first > NSClock::uptime()) NSClock::setManualUptime(node.key().first);
    node.mapped()();
    return true;
}

}  // namespace

namespace CAScheduling {

Task after(NSTimeInterval delay, std::function<void()> block) {
    auto& a = agenda();
    Task task = a.next++;
    NSTimeInterval due = NSClock::uptime() + (delay > 0 ? delay : 0);
    a.items.emplace(std::make_pair(due, task), std::move(block));
    a.dueOf[task] = due;
    return task;
}

void cancel(Task task) {
    auto& a = agenda();
    auto it = a.dueOf.find(task);
    if (it == a.dueOf.end()) return;
    a.items.erase({it->second, task});
    a.dueOf.erase(it);
}

void advance(NSTimeInterval seconds) {
    NSTimeInterval target = NSClock::uptime() + seconds;
    while (runOne(target, true)) {
    }
    if (NSClock::isManual() && target > NSClock::uptime()) NSClock::setManualUptime(target);
}

void runDue() {
    while (runOne(NSClock::uptime(), false)) {
    }
}

}  // namespace CAScheduling
