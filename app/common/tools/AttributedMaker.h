#pragma once
// Builds an attributed text piece by piece with chained calls:
//   text.ysy_Attributed([](auto& make) { make.font(f)->foregroundColor(c)->append("12")->foregroundColor(d); });
// Each chain operation returns a callable that applies one setting to the last piece and returns the
// maker; the callable holds the maker weakly. Paragraph settings made so far carry into later pieces'
// styles; a setting of 0 is never carried.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "UIKit/NSAttributedString.h"

#include "UIKit/Forward.h"

class AttributedMaker : public NSObject {
public:
    using Ptr = std::shared_ptr<AttributedMaker>;
    template <class T> using Chain = std::function<Ptr(T)>;

    const std::vector<std::string>& stringArr() const { return _stringArr; }
    void setStringArr(std::vector<std::string> texts) { _stringArr = std::move(texts); }
    const std::vector<NSMutableAttributedString>& attributedStringArr() const { return _attributedStringArr; }
    void setAttributedStringArr(std::vector<NSMutableAttributedString> texts) { _attributedStringArr = std::move(texts); }
    float pLineSpacing() const { return _pLineSpacing; }
    void setPLineSpacing(float spacing) { _pLineSpacing = spacing; }
    NSInteger pLineBreakMode() const { return _pLineBreakMode; }
    void setPLineBreakMode(NSInteger mode) { _pLineBreakMode = mode; }
    NSInteger pAlignment() const { return _pAlignment; }
    void setPAlignment(NSInteger alignment) { _pAlignment = alignment; }

    Chain<std::shared_ptr<UIFont>> font();
    Chain<std::shared_ptr<UIColor>> foregroundColor();
    Chain<std::shared_ptr<UIColor>> backgroundColor();
    Chain<NSInteger> strikethroughStyle();
    Chain<NSInteger> baselineOffset();
    Chain<std::shared_ptr<UIColor>> strikethroughColor();
    Chain<NSInteger> underlineStyle();
    Chain<std::shared_ptr<UIColor>> underlineColor();
    Chain<std::shared_ptr<UIColor>> strokeColor();
    Chain<float> strokeWidth();
    Chain<std::shared_ptr<NSShadow>> shadow();
    Chain<float> obliqueness();
    Chain<std::string> link();
    Chain<float> kern();
    Chain<float> lineSpacing();
    Chain<NSInteger> textAlignment();
    Chain<NSInteger> lineBreakMode();
    // Inserts the image as an attachment into the last piece at the index (its plain text unchanged);
    // an index past the end appends it.
    std::function<Ptr(std::shared_ptr<UIImage>, CGRect, NSInteger)> insertImage();
    Chain<std::string> append();

    // Joins every piece into one; later calls style all of it.
    Ptr merge();
    // Everything built so far, joined.
    NSMutableAttributedString joined() const;

private:
    template <class T> Chain<T> chain(std::function<void(AttributedMaker&, const T&)> apply);
    void setAttribute(const NSAttributedStringKey& name, NSAttributeValue value);
    void setParagraph();

    std::vector<std::string> _stringArr;
    std::vector<NSMutableAttributedString> _attributedStringArr;
    float _pLineSpacing = 0;
    NSInteger _pLineBreakMode = 0;
    NSInteger _pAlignment = 0;
};

namespace ysy_Attributed {

// The text as the first piece, styled and extended by the block, joined.
NSMutableAttributedString ysy_Attributed(const std::string& text, const std::function<void(AttributedMaker&)>& block);

}  // namespace ysy_Attributed
