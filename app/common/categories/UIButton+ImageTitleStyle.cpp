/*
 * Shifts a button's image and title by laying the button out without insets, reading both frames
 * and computing insets that lead from there to the target places. The result holds for the current
 * size, image and title only, so the call has to be repeated when one of them changes.
 */
#include "common/categories/UIButton+ImageTitleStyle.h"

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace ImageTitleStyle {

void setButtonImageTitleStyle(const UIButton::Ptr& button, NSInteger style, CGFloat padding) {
    if (!button) return;
    // Clearing comes before the layout: otherwise the frames would include an earlier arrangement,
    // and a second call would shift from the shifted places. It also leaves zero insets behind on
    // the early return.
    button->setTitleEdgeInsets(UIEdgeInsetsZero);
    button->setImageEdgeInsets(UIEdgeInsetsZero);
    if (!button->currentImage() || button->titleLabel()->text().empty()) return;
    // The frames without insets.
    button->layoutIfNeeded();
    const CGFloat p = padding;
    const CGRect image = button->imageView()->frame(), title = button->titleLabel()->frame();
    const CGFloat ix = image.origin.x, iy = image.origin.y, iw = image.size.width, ih = image.size.height;
    const CGFloat tx = title.origin.x, ty = title.origin.y, tw = title.size.width, th = title.size.height;
    const CGFloat W = button->frame().size.width, H = button->frame().size.height;
    // A moves the image to the horizontal centre: W = 100 and a 20-wide image at x = 25 give 50 -
    // 25 - 10 = 15. u is the same shift for the title, v half the width the title leaves free, and
    // B the top of the stacked pair when centred, negative if the pair is taller than the button.
    const CGFloat A = W / 2 - ix - iw / 2, u = W / 2 - tx - tw / 2, v = (W - tw) / 2, B = (H - (ih + p + th)) / 2;
    UIEdgeInsets titleInsets = UIEdgeInsetsZero, imageInsets = UIEdgeInsetsZero;
    // The left and right insets add up to -2v, that is tw - W, which widens the title's room to W
    // while u centres it. C moves it down by opposite top and bottom insets.
    auto spanTitle = [&](CGFloat C) { titleInsets = UIEdgeInsetsMake(C, u - v, -C, -u - v); };
    const UIEdgeInsets imageCentred = UIEdgeInsetsMake(0, A, 0, -A);
    switch (style) {
    case 0:
        titleInsets = UIEdgeInsetsMake(0, p / 2, 0, -p / 2);
        imageInsets = UIEdgeInsetsMake(0, -p / 2, 0, p / 2);
        break;
    case 2:
        titleInsets = UIEdgeInsetsMake(0, -(iw + p / 2), 0, iw + p / 2);
        imageInsets = UIEdgeInsetsMake(0, tw + p / 2, 0, -(tw + p / 2));
        break;
    case 3:
        // Each shift is target top minus current top. H = 60, ih = 20, th = 16 and p = 4 give B =
        // 10, so the image goes to 10 and the title to 34.
        spanTitle(ih + B + p - ty);
        imageInsets = UIEdgeInsetsMake(B - iy, A, -(B - iy), -A);
        break;
    case 4: {
        spanTitle(B - ty);
        CGFloat E = th + B + p - iy;
        imageInsets = UIEdgeInsetsMake(E, A, -E, -A);
        break;
    }
    case 5: spanTitle(p - ty), imageInsets = imageCentred; break;
    case 6: spanTitle(H - p - ty - th), imageInsets = imageCentred; break;
    case 7: spanTitle(-(ty + th - iy + p)), imageInsets = imageCentred; break;
    case 8: spanTitle(iy + ih - ty + p), imageInsets = imageCentred; break;
    case 9: {
        titleInsets = UIEdgeInsetsMake(0, -(tx - p), 0, tx - p);
        // F takes the image's right edge from ix + iw to W - p.
        CGFloat F = W - p - ix - iw;
        imageInsets = UIEdgeInsetsMake(0, F, 0, -F);
        break;
    }
    case 10: {
        CGFloat G = W - p - tx - tw;
        titleInsets = UIEdgeInsetsMake(0, G, 0, -G);
        imageInsets = UIEdgeInsetsMake(0, -(ix - p), 0, ix - p);
        break;
    }
    default: break;  // 1 and unknown styles: the platform's arrangement
    }
    button->setTitleEdgeInsets(titleInsets);
    button->setImageEdgeInsets(imageInsets);
}

}  // namespace ImageTitleStyle
