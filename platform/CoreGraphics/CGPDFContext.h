#pragma once
// PDF contexts: drawing becomes the pages of a PDF document, as the platform's PDF contexts. Each page
// is the media box, in points, with the platform's PDF user space: y up, origin at the box's bottom
// left. Vector drawing stays vector; images are embedded.
//
// The document's bytes go to *data when the context is closed (CGPDFContextClose, or when the last
// reference to the context goes); data must outlive the context. A page begun and not ended is ended
// by the close. One thread at a time.

#include <memory>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSData.h"

// The platform's CGPDFContextCreate over a data consumer of a mutable data object. nullptr when data
// is null, the media box is empty or not finite, or the document cannot be made. A null media box is
// the platform's default, 612 x 792 points.
std::shared_ptr<CGContext> CGPDFContextCreateWithData(NSData* data, const CGRect* mediaBox);

// Pages: the graphics state set inside a page (balanced saves and restores aside) ends with it, so each
// page starts from the state of the context outside pages. Nothing for other contexts.
void CGPDFContextBeginPage(CGContextRef c);
void CGPDFContextEndPage(CGContextRef c);
// Ends the open page and writes the document; drawing afterwards does nothing.
void CGPDFContextClose(CGContextRef c);
