#pragma once
// The CoreGraphics classes that headers name without needing their definitions.

class CGContext;
class CGImage;
