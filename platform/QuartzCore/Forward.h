#pragma once
// The QuartzCore classes that headers name without needing their definitions.

class CAAnimation;
class CAGradientLayer;
class CALayer;
class CARenderer;
class CAShapeLayer;
