#include "CoreGraphics/CGPDFContext.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace {

// The document behind a PDF context's surface, kept as the surface's user data so that it lives as long
// as the surface and sees the bytes the surface writes when it is finished.
struct PDFDocument {
    std::vector<uint8_t> bytes;
    NSData* target = nullptr;
    bool pageOpen = false;
    bool closed = false;
};

const cairo_user_data_key_t kDocumentKey{};

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* document = static_cast<PDFDocument*>(closure);
    document->bytes.insert(document->bytes.end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Runs after the surface has been finished (cairo destroys user data last), so the bytes are complete.
void releaseDocument(void* data) {
    auto* document = static_cast<PDFDocument*>(data);
    if (!document->closed && document->target) *document->target = NSData(std::move(document->bytes));
    delete document;
}

PDFDocument* documentOf(CGContextRef c) {
    if (!c || cairo_surface_get_type(c->surface()) != CAIRO_SURFACE_TYPE_PDF) return nullptr;
    return static_cast<PDFDocument*>(cairo_surface_get_user_data(c->surface(), &kDocumentKey));
}

}  // namespace

std::shared_ptr<CGContext> CGPDFContextCreateWithData(NSData* data, const CGRect* mediaBox) {
    CGRect box = mediaBox ? CGRectStandardize(*mediaBox) : CGRectMake(0, 0, 612, 792);
    if (!data || !std::isfinite(box.origin.x) || !std::isfinite(box.origin.y) || !std::isfinite(box.size.width) ||
        !std::isfinite(box.size.height) || box.size.width <= 0 || box.size.height <= 0)
        return nullptr;
    auto* document = new PDFDocument;
    document->target = data;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(appendBytes, document, box.size.width, box.size.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kDocumentKey, document, releaseDocument) != CAIRO_STATUS_SUCCESS) {
        // Not attached: the document goes after the surface, which may still write to it while finishing.
        cairo_surface_destroy(surface);
        delete document;
        return nullptr;
    }
    // Cairo's page is y down from the top left; the platform's PDF space is y up from the box's corner.
    CGAffineTransform flip = CGAffineTransformMake(1, 0, 0, -1, -box.origin.x, box.size.height + box.origin.y);
    auto context = CGContext::makeWithSurface(surface, flip, 1);
    cairo_surface_destroy(surface);  // the context holds its own reference
    return context;
}

void CGPDFContextBeginPage(CGContextRef c) {
    PDFDocument* document = documentOf(c);
    if (!document || document->closed || document->pageOpen) return;
    document->pageOpen = true;
    CGContextSaveGState(c);
}

void CGPDFContextEndPage(CGContextRef c) {
    PDFDocument* document = documentOf(c);
    if (!document || !document->pageOpen) return;
    document->pageOpen = false;
    CGContextRestoreGState(c);
    cairo_show_page(c->cairo());
}

void CGPDFContextClose(CGContextRef c) {
    PDFDocument* document = documentOf(c);
    if (!document || document->closed) return;
    CGPDFContextEndPage(c);
    cairo_surface_finish(c->surface());
    document->closed = true;
    if (document->target) *document->target = NSData(std::move(document->bytes));
}
