/*
 * Checks PDF contexts by reading back the bytes they write into an NSData. The raw text is
 * searched for page boxes and counts, while contents inflates the compressed streams so that
 * drawing operators can be matched as text. The drawing tests go through the ordinary CGContext
 * calls between a page's begin and end. The document appears only when the context is closed or
 * its last reference goes, so the searches come after that point.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <regex>
#include <string>

#include "CoreGraphics/CGPDFContext.h"

namespace {

std::string text(const NSData& data) { return std::string(reinterpret_cast<const char*>(data.bytes()), data.length()); }

// The inflated content streams of a document, in order.
std::string contents(const NSData& data) {
    std::string pdf = text(data), out;
    // Matches a dictionary that ends with its FlateDecode entry, through the newline after
    // "stream", so the end of the match is the first compressed byte.
    static const std::regex stream("/FlateDecode\\s*>>\\s*stream\\r?\\n");
    for (std::sregex_iterator it(pdf.begin(), pdf.end(), stream), end; it != end; ++it) {
        size_t start = size_t(it->position() + it->length());
        size_t stop = pdf.find("endstream", start);
        // size goes in as the room available and comes back as the inflated length. A stream that
        // inflates to more than 64 KiB makes uncompress fail and adds nothing to the result.
        std::string inflated(1 << 16, '\0');
        uLongf size = inflated.size();
        if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(pdf.data() + start), stop - start) == Z_OK)
            out += inflated.substr(0, size);
    }
    return out;
}

}  // namespace

TEST(CGPDFContext, WritesPagesOfTheMediaBoxWithYUp) {
    NSData data;
    CGRect box = CGRectMake(0, 0, 100, 50);
    auto pdf = CGPDFContextCreateWithData(&data, &box);
    ASSERT_TRUE(pdf);
    CGPDFContextBeginPage(pdf);
    CGContextSetRGBFillColor(pdf, 1, 0, 0, 1);
    // In the file y counts from the top: 50 - 10 - 5 = 35.
    CGContextFillRect(pdf, CGRectMake(10, 10, 20, 5));  // 10 up from the bottom edge
    CGContextTranslateCTM(pdf, 50, 0);                  // ends with the page
    CGPDFContextEndPage(pdf);
    CGPDFContextBeginPage(pdf);
    // Comes out as 50 - 2 - 4 = 44. An x of 1 rather than 51 shows that the first page's
    // translation is gone.
    CGContextFillRect(pdf, CGRectMake(1, 2, 3, 4));
    CGPDFContextEndPage(pdf);
    EXPECT_EQ(data.length(), 0u);  // written on close
    CGPDFContextClose(pdf);

    std::string document = text(data);
    EXPECT_EQ(document.rfind("%PDF-", 0), 0u);
    EXPECT_NE(document.find("%%EOF"), std::string::npos);
    EXPECT_NE(document.find("/MediaBox [ 0 0 100 50 ]"), std::string::npos);
    EXPECT_NE(document.find("/Count 2"), std::string::npos);
    // The page's own space is y down from the top (under a flip), so the rectangle sits 35 below the top.
    std::string drawn = contents(data);
    EXPECT_NE(drawn.find("10 35 20 5 re"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("1 44 3 4 re"), std::string::npos) << drawn;

    // Drawing after the close goes nowhere.
    CGContextFillRect(pdf, CGRectMake(0, 0, 10, 10));
    CGPDFContextClose(pdf);
    EXPECT_EQ(text(data), document);
}

TEST(CGPDFContext, ReleasingTheContextClosesTheDocument) {
    NSData data;
    CGRect box = CGRectMake(0, 0, 30, 30);
    {
        auto pdf = CGPDFContextCreateWithData(&data, &box);
        ASSERT_TRUE(pdf);
        CGPDFContextBeginPage(pdf);
        // The page is left open on purpose: releasing the context has to finish the page as well
        // as the document, or the count would not be 1.
        CGContextFillRect(pdf, CGRectMake(0, 0, 5, 5));
    }
    EXPECT_EQ(text(data).rfind("%PDF-", 0), 0u);
    EXPECT_NE(text(data).find("/Count 1"), std::string::npos);
}

TEST(CGPDFContext, RefusesWhatCannotBeADocument) {
    NSData data;
    CGRect empty = CGRectMake(0, 0, 0, 40), infinite = CGRectMake(0, 0, INFINITY, 10), fine = CGRectMake(0, 0, 10, 10);
    EXPECT_EQ(CGPDFContextCreateWithData(&data, &empty), nullptr);
    EXPECT_EQ(CGPDFContextCreateWithData(&data, &infinite), nullptr);
    EXPECT_EQ(CGPDFContextCreateWithData(nullptr, &fine), nullptr);
    // Page operations on other contexts do nothing.
    auto bitmap = CGContext::makeBitmap(4, 4);
    CGPDFContextBeginPage(bitmap);
    CGPDFContextClose(bitmap);
    CGPDFContextClose(nullptr);
    // No box: a letter page.
    auto letter = CGPDFContextCreateWithData(&data, nullptr);
    ASSERT_TRUE(letter);
    CGPDFContextClose(letter);
    EXPECT_NE(text(data).find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
}
