/*
 * Checks the text rules for names, emptiness, phone numbers, cards and identity numbers, then
 * small text edits and text measuring. Most validators are driven by tables, with one row per text
 * and one column per rule, and the text is printed when a row fails. Replace and Judge each have
 * their own idea of emptiness, so the two are tested side by side. The last test runs the load
 * hooks and then expects the library's LVString to answer by the application's rule.
 */
#include <gtest/gtest.h>

#include "UIKit/UIFont.h"
#include "common/categories/NSString+Judge.h"
#include "common/categories/NSString+Replace.h"
#include "common/categories/NSString+Size.h"

namespace {

TEST(TextValidation, NamesAndCertificationTexts) {
    // The sets narrow from left to right for non-empty text: matchAction also takes spaces,
    // hyphens and brackets, the next takes letters, digits and Chinese, the third drops the
    // digits, and isChinese drops the letters. Empty text turns this round, passing isChinese
    // alone.
    struct Case {
        const char* text;
        bool action, numCharChinese, chineseAndChar, chinese;
    } cases[] = {
        {"客厅 Camera-1 (二楼)", true, false, false, false},
        {"前门", true, true, true, true},
        {"abc123", true, true, false, false},
        {"abc", true, true, true, false},
        {"门口📷", false, false, false, false},
        {"“quoted”", false, false, false, false},  // curly double quotes are not in the set
        {"it’s", true, false, false, false},
        {"", false, false, false, true},
        {"tab\there", true, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Replace::matchAction(c.text), c.action) << c.text;
        EXPECT_EQ(Replace::matchNumCharacterChinese(c.text), c.numCharChinese) << c.text;
        EXPECT_EQ(Replace::matchChineseAndCharacter(c.text), c.chineseAndChar) << c.text;
        EXPECT_EQ(Replace::isChinese(c.text), c.chinese) << c.text;
    }
    EXPECT_TRUE(Replace::matchCertificationCharacter("公司😀"));
    EXPECT_FALSE(Replace::matchCertificationCharacter("公司 Ltd."));
}

TEST(TextValidation, EmptinessOfTheApplication) {
    // The brackets in the failure message make blanks and tabs visible.
    for (const char* text : {"", "null", "   ", "\t \t"}) EXPECT_TRUE(Replace::isEmpty(text)) << '[' << text << ']';
    for (const char* text : {"\n", " a ", "NULL", "(null)"}) EXPECT_FALSE(Replace::isEmpty(text)) << '[' << text << ']';
    EXPECT_TRUE(Replace::isEmpty(PlistValue()));
    // The two rules are not interchangeable: Judge counts "(null)" as empty but not "null", while
    // Replace does the opposite.
    EXPECT_TRUE(Judge::isEmptyString("(null)"));
    EXPECT_TRUE(Judge::isEmptyString("<nil>"));
    EXPECT_FALSE(Judge::isEmptyString("null"));
}

TEST(TextValidation, NumbersCardsAndAccounts) {
    // A phone number has 11 digits, and the prefix matters: 138 passes where 128 fails. A password
    // needs both letters and digits, no underscore, and fewer than 13 characters.
    struct Case {
        const char* text;
        bool phone, mobile, password;
    } cases[] = {
        {"13800138000", true, true, false},
        {"138001380001", false, false, false},  // 12 digits
        {"12800138000", false, false, false},
        {"abc123", false, false, true},
        {"abcdef", false, false, false},
        {"123456", false, false, false},
        {"abc1234567890", false, false, false},  // 13 characters
        {"abc_123", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Judge::isPhoneFormat(c.text), c.phone) << c.text;
        EXPECT_EQ(Replace::isMobileNo(c.text), c.mobile) << c.text;
        EXPECT_EQ(Judge::isPasswordFormat(c.text), c.password) << c.text;
    }
    // Luhn check: doubling every second digit from the right gives 8 + 7 × 2 + 8 × 1 = 30, a
    // multiple of 10. With 2 as the last digit the sum is 31.
    EXPECT_TRUE(Replace::isBankCard("4111111111111111"));
    EXPECT_FALSE(Replace::isBankCard("4111111111111112"));
    EXPECT_TRUE(Replace::isBankCard("0"));
    EXPECT_FALSE(Replace::isBankCard("5"));
    EXPECT_TRUE(Replace::isEmail("user.name+tag@example.com"));
    EXPECT_FALSE(Replace::isEmail("user@example"));
    EXPECT_TRUE(Judge::IsEmailAdress("张三@example.com.cn"));
    EXPECT_TRUE(Replace::isIdentityCard("11010519491231002X"));
    EXPECT_FALSE(Replace::isIdentityCard(""));
    // Two decimals are the most an amount may have, so three are refused.
    EXPECT_TRUE(Replace::isMoeny("12.5"));
    EXPECT_FALSE(Replace::isMoeny("12.555"));
    EXPECT_TRUE(Replace::isVerification(""));
    EXPECT_TRUE(Replace::issureInput("abc-1"));
    EXPECT_FALSE(Replace::issureInput("abc1"));
}

TEST(TextValidation, ResidentIdentityNumbers) {
    // Eighteen characters hold the area, the birth date, a sequence number and a check character.
    // For the first row the weighted sum of the 17 digits is 167, which leaves 2 when divided by
    // 11, and 2 stands for X. The row with 29 February 1995 has a correct check digit, so the date
    // alone refuses it. The 15-digit form has a two-digit year and no check character.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"11010519491231002X", true},
        {"11010519491231002x", false},  // the check letter is upper case
        {"110105194912310021", false},  // wrong check digit
        {"110105200012310020", false},  // born after 1999
        {"11010519960229002X", true},   // 29 February of a leap year
        {"110105199502290022", false},
        {"990105194912310020", false},  // no such area
        {"110105491231002", true},      // 15 digits
        {" 11010519491231002X\n", true},
        {"1101051949123100", false},
        {"11０105194912310０2X", false},  // full-width digits
    };
    for (const auto& c : cases) EXPECT_EQ(Replace::validateIDCardNumber(c.text), c.valid) << c.text;
}

TEST(TextValidation, SmallTextOperations) {
    // The range starts at index 3 and covers four characters, each replaced by an asterisk.
    EXPECT_EQ(Replace::replacestr("13800138000", NSMakeRange(3, 4)), "138****8000");
    // 2 + 5 reaches past the three characters, so nothing is masked, not even the part that fits.
    EXPECT_EQ(Replace::replacestr("abc", NSMakeRange(2, 5)), "abc");  // out of the text: unchanged
    EXPECT_EQ(Replace::deleteStringLast0("12.500"), "12.5");
    EXPECT_EQ(Replace::deleteStringLast0("000"), "");
    EXPECT_EQ(Replace::transformHTML("<p>Hello <b>world</b></p><p>!</p>"), "Hello world!");
    // A lone "<" with no closing bracket is not a tag and stays.
    EXPECT_EQ(Replace::transformHTML("a < b"), "a < b");
    // Year and seconds are cut off; text too short to hold those parts gives no result.
    EXPECT_EQ(Replace::checkLongForMM_DD_HH_mm("2024-06-12 10:30:59"), "06-12 10:30");
    EXPECT_FALSE(Replace::checkLongForMM_DD_HH_mm("06-12"));
    // The page replaces %ld; other placeholders such as %@ are left as they are.
    EXPECT_EQ(Replace::urlWithPage("/list?page=%ld&size=20", 3), "/list?page=3&size=20");
    EXPECT_EQ(Replace::urlWithPage("/list?name=%@", 3), "/list?name=%@");
    // The path already has a query, so the pair is joined with "&", and the space is encoded as
    // %20.
    EXPECT_EQ(Replace::urlDictToStringWithWithDict("/a?x=1", NSDictionary{{"k", PlistValue("a b")}}), "/a?x=1&k=a%20b");
    EXPECT_EQ(Replace::urlDictToStringWithWithDict("/a", NSDictionary{}), "/a&");
    EXPECT_EQ(Replace::urlDictToStringWithWithDict("/a", std::nullopt), "/a");
}

TEST(TextSizing, LineLimitsAndSingleLines) {
    auto font = UIFont::systemFontOfSize(14);
    CGFloat L = font->lineHeight();
    std::string longText(400, 'x');
    CGSize two = Size::yt_textSizeWithFont(longText, font, 2, 100);
    EXPECT_DOUBLE_EQ(two.width, 100);
    // Two line heights plus one extra point.
    EXPECT_DOUBLE_EQ(two.height, 2 * L + 1);
    // This overload takes the line spacing before the width. Three lines have two gaps, hence 2 *
    // 4.
    CGSize spaced = Size::yt_textSizeWithFont(longText, font, 3, 4, 100);
    EXPECT_DOUBLE_EQ(spaced.height, 3 * L + 2 * 4);
    EXPECT_EQ(Size::yt_textSizeWithFont("", font, 2, 100).height, 0);
    CGSize single = Size::yt_textSizeWithFont("short", font, 2, 300);
    EXPECT_LE(single.width, 300);
    // Widths are rounded up to whole points, so a label of this size does not cut its text.
    EXPECT_EQ(single.width, std::ceil(single.width));
    EXPECT_EQ(Size::yt_textSizeWithFont(longText, font, 50.0).width, 50);
}

}  // namespace

#include "PLXFoundation/NSString+LVString.h"
#include "shell/NimbravaLoadHooks.h"

namespace {

TEST(TextValidation, TheApplicationsEmptinessAnswersForTheLibrarys) {
    // Must come before the LVString calls, whose expected answers are those of Replace::isEmpty.
    NimbravaRunLoadHooks();
    // The application's rule: blanks and tabs only are empty, a line break is content.
    EXPECT_TRUE(LVString::isEmpty(" \t "));
    EXPECT_FALSE(LVString::isEmpty("\n"));
    EXPECT_TRUE(LVString::isEmpty("null"));
}

}  // namespace
