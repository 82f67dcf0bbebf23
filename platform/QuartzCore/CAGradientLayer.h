#pragma once
// A layer filled with a gradient over its bounds: axial from startPoint to endPoint, radial from
// startPoint (the centre) out to the ellipse through endPoint, or conic around startPoint starting in
// the direction of endPoint, clockwise. Points are unit coordinates of the bounds ((0, 0) top left).
// locations (0...1, one per colour) place the colours; without them they are evenly spread. Redrawn when
// a property or the size changes.

#include "QuartzCore/CALayer.h"

using CAGradientLayerType = std::string;
inline const CAGradientLayerType kCAGradientLayerAxial = "axial";
inline const CAGradientLayerType kCAGradientLayerRadial = "radial";
inline const CAGradientLayerType kCAGradientLayerConic = "conic";

class CAGradientLayer : public CALayer {
public:
    using Ptr = std::shared_ptr<CAGradientLayer>;

    static Ptr layer() { return NSNew<CAGradientLayer>(); }
    CAGradientLayer();
    void initWithLayer(const CALayer& layer) override;

    const std::vector<CGColor>& colors() const { return _colors; }
    void setColors(std::vector<CGColor> colors);
    const std::vector<CGFloat>& locations() const { return _locations; }
    void setLocations(std::vector<CGFloat> locations);
    CGPoint startPoint() const { return _startPoint; }
    void setStartPoint(CGPoint point);
    CGPoint endPoint() const { return _endPoint; }
    void setEndPoint(CGPoint point);
    const CAGradientLayerType& type() const { return _type; }
    void setType(const CAGradientLayerType& type);

    // Adds colors, locations, startPoint, endPoint.
    CAValue valueForKeyPath(const std::string& keyPath) const override;
    bool setValue(const CAValue& value, const std::string& keyPath) override;
    bool isAnimatableKey(const std::string& key) const override;

    void drawInContext(CGContextRef context) override;
    bool drawsContent() const override { return true; }

protected:
    CALayer::Ptr makeLayerOfSameKind() const override { return NSAlloc<CAGradientLayer>(); }
    bool isContentKey(const std::string& key) const override;

private:
    void changeGradient(const char* key, const std::function<void()>& assign);

    std::vector<CGColor> _colors;
    std::vector<CGFloat> _locations;
    CGPoint _startPoint{0.5, 0};
    CGPoint _endPoint{0.5, 1};
    CAGradientLayerType _type = kCAGradientLayerAxial;
};
