/*
 * Makes an empty region record for the polygon editors.
 */
#include "alarm/regions/QZCSecondShapeModel.h"

QZCSecondShapeModel::Ptr QZCSecondShapeModel::model() { return NSAlloc<QZCSecondShapeModel>(); }
