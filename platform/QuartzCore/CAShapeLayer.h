#pragma once
// A layer that fills and strokes a path, in its own coordinates (the path is not clipped to the
// bounds: a shape layer with no size still draws it). The drawing is kept in the backing store and
// redrawn when a property changes. strokeStart and strokeEnd (0...1) stroke only that part of the path,
// measured along its flattened length; the fill always covers the whole path.

#include "QuartzCore/CALayer.h"

using CAShapeLayerFillRule = std::string;
using CAShapeLayerLineCap = std::string;
using CAShapeLayerLineJoin = std::string;
inline const CAShapeLayerFillRule kCAFillRuleNonZero = "non-zero";
inline const CAShapeLayerFillRule kCAFillRuleEvenOdd = "even-odd";
inline const CAShapeLayerLineCap kCALineCapButt = "butt";
inline const CAShapeLayerLineCap kCALineCapRound = "round";
inline const CAShapeLayerLineCap kCALineCapSquare = "square";
inline const CAShapeLayerLineJoin kCALineJoinMiter = "miter";
inline const CAShapeLayerLineJoin kCALineJoinRound = "round";
inline const CAShapeLayerLineJoin kCALineJoinBevel = "bevel";

class CAShapeLayer : public CALayer {
public:
    using Ptr = std::shared_ptr<CAShapeLayer>;

    static Ptr layer() { return NSNew<CAShapeLayer>(); }
    CAShapeLayer();
    void initWithLayer(const CALayer& layer) override;

    const std::optional<CGPath>& path() const { return _path; }
    void setPath(std::optional<CGPath> path);
    // Default opaque black; empty for no fill.
    const std::optional<CGColor>& fillColor() const { return _fillColor; }
    void setFillColor(std::optional<CGColor> color);
    // Default none.
    const std::optional<CGColor>& strokeColor() const { return _strokeColor; }
    void setStrokeColor(std::optional<CGColor> color);
    CGFloat lineWidth() const { return _lineWidth; }
    void setLineWidth(CGFloat width);
    CGFloat miterLimit() const { return _miterLimit; }
    void setMiterLimit(CGFloat limit);
    const CAShapeLayerLineCap& lineCap() const { return _lineCap; }
    void setLineCap(const CAShapeLayerLineCap& cap);
    const CAShapeLayerLineJoin& lineJoin() const { return _lineJoin; }
    void setLineJoin(const CAShapeLayerLineJoin& join);
    // Lengths of dashes and gaps in turn; empty for a solid line.
    const std::vector<CGFloat>& lineDashPattern() const { return _lineDashPattern; }
    void setLineDashPattern(std::vector<CGFloat> pattern);
    CGFloat lineDashPhase() const { return _lineDashPhase; }
    void setLineDashPhase(CGFloat phase);
    const CAShapeLayerFillRule& fillRule() const { return _fillRule; }
    void setFillRule(const CAShapeLayerFillRule& rule);
    CGFloat strokeStart() const { return _strokeStart; }
    void setStrokeStart(CGFloat start);
    CGFloat strokeEnd() const { return _strokeEnd; }
    void setStrokeEnd(CGFloat end);

    // Adds path, fillColor, strokeColor, lineWidth, miterLimit, lineDashPhase, strokeStart, strokeEnd.
    CAValue valueForKeyPath(const std::string& keyPath) const override;
    bool setValue(const CAValue& value, const std::string& keyPath) override;
    bool isAnimatableKey(const std::string& key) const override;

    void drawInContext(CGContextRef context) override;
    bool drawsContent() const override { return true; }

protected:
    CALayer::Ptr makeLayerOfSameKind() const override { return NSAlloc<CAShapeLayer>(); }
    CGRect contentRect() const override;
    bool isContentKey(const std::string& key) const override;

private:
    void changeShape(const char* key, const std::function<void()>& assign);

    std::optional<CGPath> _path;
    std::optional<CGColor> _fillColor = CGColor::rgb(0, 0, 0, 1);
    std::optional<CGColor> _strokeColor;
    CGFloat _lineWidth = 1;
    CGFloat _miterLimit = 10;
    CAShapeLayerLineCap _lineCap = kCALineCapButt;
    CAShapeLayerLineJoin _lineJoin = kCALineJoinMiter;
    std::vector<CGFloat> _lineDashPattern;
    CGFloat _lineDashPhase = 0;
    CAShapeLayerFillRule _fillRule = kCAFillRuleNonZero;
    CGFloat _strokeStart = 0;
    CGFloat _strokeEnd = 1;
};
