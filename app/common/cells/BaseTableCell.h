/*
 * Gives each table cell class its own reuse identifier, registration and typed dequeue, worked out
 * at compile time from the class passed as template argument. Register the class with a table
 * before asking that table for a cell, since both calls must use the same identifier.
 */
#pragma once
// The table-cell twin of BaseCollectionCell: a subclass derives from BaseTableCellOf<itself>, answers
// its height with a static cellHeight of its own and fills itself in updateWithModel.

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"

class BaseTableCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<BaseTableCell>;

    const std::shared_ptr<NSObject>& model() const { return _model; }
    // Only stores the object; the cell's views are not refreshed.
    void setModel(std::shared_ptr<NSObject> model) { _model = std::move(model); }
    // An override should call this or setModel, otherwise model() keeps returning the previous
    // row's object.
    virtual void updateWithModel(std::shared_ptr<NSObject> model) { _model = std::move(model); }

    static std::string cellIdentifier() { return "BaseTableCell"; }
    // Static, so not virtual: a call through BaseTableCell gives 1 even when the subclass has its
    // own height.
    static CGFloat cellHeight() { return 1; }
    static PlistValue cellSizeByClass() { return true; }

private:
    std::shared_ptr<NSObject> _model;
};

// Base can be another cell class, which lets a cell extend one that already has these operations
// and still get its own identifier.
template <class Cell, class Base = BaseTableCell> class BaseTableCellOf : public Base {
public:
    // A class derived from Cell without its own BaseTableCellOf inherits this and shares Cell's
    // identifier.
    static std::string cellIdentifier() { return NSStringFromClass(typeid(Cell)); }
    static void registerCellInTableView(const std::shared_ptr<UITableView>& tableView) {
        if (tableView) tableView->template registerClass<Cell>(Cell::cellIdentifier());
    }
    static std::shared_ptr<Cell> cellWithIndexPath(const NSIndexPath& indexPath,
                                                   const std::shared_ptr<UITableView>& tableView) {
        if (!tableView) return nullptr;
        // The result is null when the table hands back a cell of another class.
        return std::dynamic_pointer_cast<Cell>(
            tableView->dequeueReusableCellWithIdentifier(Cell::cellIdentifier(), indexPath));
    }
};
