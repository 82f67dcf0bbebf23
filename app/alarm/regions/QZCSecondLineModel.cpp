/*
 * Creates, copies and compares the records of the line editor.
 */
#include "alarm/regions/QZCSecondLineModel.h"

QZCSecondLineModel::Ptr QZCSecondLineModel::model() { return NSNew<QZCSecondLineModel>(); }

QZCSecondLineModel::Ptr QZCSecondLineModel::copy() const {
    auto line = model();
    line->firstPoint = firstPoint;
    line->otherPoint = otherPoint;
    line->type = type;
    line->nIvpCheckMode = nIvpCheckMode;
    return line;
}

// Coordinates must match exactly and in order, so a line with its ends swapped counts as
// different; type is not compared.
bool QZCSecondLineModel::sameLine(const QZCSecondLineModel& other) const {
    return firstPoint.x == other.firstPoint.x && firstPoint.y == other.firstPoint.y &&
           otherPoint.x == other.otherPoint.x && otherPoint.y == other.otherPoint.y &&
           nIvpCheckMode == other.nIvpCheckMode;
}
