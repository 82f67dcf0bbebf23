/*
 * Creates the base collection cell with clipping on, so subviews reaching past its edge are cut
 * off.
 */
#include "common/cells/BaseCollectionCell.h"

void BaseCollectionCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    setClipsToBounds(true);
}
