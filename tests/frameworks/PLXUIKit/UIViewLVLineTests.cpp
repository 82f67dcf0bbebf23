#include <gtest/gtest.h>

#include "PLXUIKit/UIView+LVLine.h"
#include "support/GeometryPrinters.h"
#include "support/LogCapture.h"

TEST(Probe, Lines) {
    NimbravaTest::ScopedLogCapture log;
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 320, 44));
    auto b = LVLine::addBottomLine(view);
    auto r = LVLine::addRightLine(view);
    auto t = LVLine::addTopLine(view, 15, 0);
    auto l = LVLine::addLeftLine(view, 10, 5);
    view->layoutIfNeeded();
    PrintTo(b->frame(), &std::cout); std::cout << "\n";
    PrintTo(r->frame(), &std::cout); std::cout << "\n";
    PrintTo(t->frame(), &std::cout); std::cout << "\n";
    PrintTo(l->frame(), &std::cout); std::cout << "\n";
    for (auto& s : log.lines()) std::cout << s << "\n";
}
