#pragma once
// A layer that draws its sublayers instanceCount times, each copy through instanceTransform once more
// than the one before (about the replicator's anchor point) and tinted by instanceColor plus the
// colour offsets times the copy's index (multiplying the copy's colours). instanceDelay is kept for
// callers but does not stagger animations. The damage of a replicator covers the whole screen.

#include "QuartzCore/CALayer.h"

class CAReplicatorLayer : public CALayer {
public:
    using Ptr = std::shared_ptr<CAReplicatorLayer>;

    static Ptr layer() { return NSNew<CAReplicatorLayer>(); }
    void initWithLayer(const CALayer& layer) override;

    long instanceCount() const { return _instanceCount; }
    void setInstanceCount(long count);
    double instanceDelay() const { return _instanceDelay; }
    void setInstanceDelay(double delay) { _instanceDelay = delay; }
    const CATransform3D& instanceTransform() const { return _instanceTransform; }
    void setInstanceTransform(const CATransform3D& transform);
    const CGColor& instanceColor() const { return _instanceColor; }
    void setInstanceColor(const CGColor& color);
    float instanceRedOffset() const { return _redOffset; }
    void setInstanceRedOffset(float offset);
    float instanceGreenOffset() const { return _greenOffset; }
    void setInstanceGreenOffset(float offset);
    float instanceBlueOffset() const { return _blueOffset; }
    void setInstanceBlueOffset(float offset);
    float instanceAlphaOffset() const { return _alphaOffset; }
    void setInstanceAlphaOffset(float offset);

    CAValue valueForKeyPath(const std::string& keyPath) const override;
    bool setValue(const CAValue& value, const std::string& keyPath) override;

protected:
    CALayer::Ptr makeLayerOfSameKind() const override { return NSAlloc<CAReplicatorLayer>(); }

private:
    long _instanceCount = 1;
    double _instanceDelay = 0;
    CATransform3D _instanceTransform{};
    CGColor _instanceColor = CGColor::rgb(1, 1, 1, 1);
    float _redOffset = 0, _greenOffset = 0, _blueOffset = 0, _alphaOffset = 0;
};
