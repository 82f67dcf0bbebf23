#pragma once
// A layer that draws a text in its bounds through the view layer's text layout (NSTextLayout), as
// labels do. A plain string takes the layer's font (a font name; a name no font has falls back to
// Helvetica, as on the platform), fontSize, foregroundColor and alignmentMode; an attributed string
// brings its own. wrapped lays the text out in lines at the bounds' width (off: one line);
// truncationMode ends the text with "…" where it does not fit.

#include <optional>

#include "QuartzCore/CALayer.h"
#include "UIKit/NSAttributedString.h"

using CATextLayerAlignmentMode = std::string;
using CATextLayerTruncationMode = std::string;
inline const CATextLayerAlignmentMode kCAAlignmentNatural = "natural";
inline const CATextLayerAlignmentMode kCAAlignmentLeft = "left";
inline const CATextLayerAlignmentMode kCAAlignmentRight = "right";
inline const CATextLayerAlignmentMode kCAAlignmentCenter = "center";
inline const CATextLayerAlignmentMode kCAAlignmentJustified = "justified";
inline const CATextLayerTruncationMode kCATruncationNone = "none";
inline const CATextLayerTruncationMode kCATruncationStart = "start";
inline const CATextLayerTruncationMode kCATruncationEnd = "end";
inline const CATextLayerTruncationMode kCATruncationMiddle = "middle";

class CATextLayer : public CALayer {
public:
    using Ptr = std::shared_ptr<CATextLayer>;

    static Ptr layer() { return NSNew<CATextLayer>(); }
    CATextLayer();
    void initWithLayer(const CALayer& layer) override;

    // The text shown (an attributed string's characters when one is set).
    const std::string& string() const { return _attributed ? _attributed->string() : _string; }
    void setString(const std::string& text);
    void setString(const NSAttributedString& text);
    // Set when the string was given as an attributed string.
    const std::optional<NSAttributedString>& attributedString() const { return _attributed; }
    // Default "Helvetica" 36, as the platform.
    const std::string& font() const { return _font; }
    void setFont(const std::string& fontName);
    CGFloat fontSize() const { return _fontSize; }
    void setFontSize(CGFloat size);
    // Default opaque white.
    const CGColor& foregroundColor() const { return _foregroundColor; }
    void setForegroundColor(const CGColor& color);
    const CATextLayerAlignmentMode& alignmentMode() const { return _alignmentMode; }
    void setAlignmentMode(const CATextLayerAlignmentMode& mode);
    // Off: one line, cut at the bounds (or truncated by truncationMode).
    bool isWrapped() const { return _wrapped; }
    void setWrapped(bool wrapped);
    const CATextLayerTruncationMode& truncationMode() const { return _truncationMode; }
    void setTruncationMode(const CATextLayerTruncationMode& mode);

    // Adds fontSize and foregroundColor.
    CAValue valueForKeyPath(const std::string& keyPath) const override;
    bool setValue(const CAValue& value, const std::string& keyPath) override;
    bool isAnimatableKey(const std::string& key) const override;

    void drawInContext(CGContextRef context) override;
    bool drawsContent() const override { return true; }

protected:
    CALayer::Ptr makeLayerOfSameKind() const override { return NSAlloc<CATextLayer>(); }
    bool isContentKey(const std::string& key) const override;

private:
    void changeText(const char* key, const std::function<void()>& assign);

    std::string _string;
    std::optional<NSAttributedString> _attributed;
    std::string _font = "Helvetica";
    CGFloat _fontSize = 36;
    CGColor _foregroundColor = CGColor::rgb(1, 1, 1, 1);
    CATextLayerAlignmentMode _alignmentMode = kCAAlignmentNatural;
    bool _wrapped = false;
    CATextLayerTruncationMode _truncationMode = kCATruncationNone;
};
