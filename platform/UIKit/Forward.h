#pragma once
// The UIKit classes and enumerations that headers name without needing their definitions (in pointers,
// references and signatures), so that naming a view does not include the view layer.

#include "Foundation/NSObjCRuntime.h"

class NSLayoutConstraint;
class NSLayoutEngine;
class NSMutableParagraphStyle;
class NSParagraphStyle;
class NSShadow;
class NSTextAttachment;
class NSTextLayout;
class UIActivityIndicatorView;
class UIActivityViewController;
class UIAlertController;
class UIApplication;
class UIApplicationDelegate;
class UIBarButtonItemView;
class UIBarLabel;
class UIButton;
class UICollectionView;
class UICollectionViewFlowLayout;
class UICollectionViewLayoutAttributes;
class UIColor;
class UIEvent;
class UIFont;
class UIGestureEnvironment;
class UIGestureRecognizer;
class UIImage;
class UIImagePickerController;
class UIImageView;
class UILabel;
class UILayoutContainerView;
class UILayoutGuide;
class UIMotionEffect;
class UINavigationController;
class UINavigationItem;
class UIPanGestureRecognizer;
class UIPickerView;
class UIPinchGestureRecognizer;
class UIScreen;
class UIScrollView;
class UISwipeActionPullView;
class UISwitch;
class UITabBarController;
class UITabBarItem;
class UITableView;
class UITableViewCellSwipeContainerView;
class UITapGestureRecognizer;
class UITextField;
class UITextView;
class UITouch;
class UITraitCollection;
class UIView;
class UIViewController;
class UIVisualEffectView;
class UIWindow;
class UIWindowScene;

enum UIImageRenderingMode : NSInteger;
enum UIViewContentMode : NSInteger;
