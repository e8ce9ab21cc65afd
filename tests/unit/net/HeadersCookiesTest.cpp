/*
 * Checks the header list, the cookie list and the text helpers for HTTP, both in reading fields
 * and in writing them out. Header names match without regard to case and cookie names do not, and
 * in both lists setting a name again replaces its value in place. Stored values stay as given;
 * characters that would break a line are dealt with only when the wire text is made, by writing a
 * space or by leaving the cookie out.
 */
#include "stdlib/net/HttpCookies.h"
#include "stdlib/net/HttpHeaders.h"
#include "stdlib/net/HttpText.h"

#include <gtest/gtest.h>

using namespace vesk::stdlib;

TEST(HttpHeaders, NamesIgnoreCaseAndKeepFirstSpelling) {
    HttpHeaders headers;
    headers.set("Content-Type", "a");
    // Replaces the value but not the spelling, so the name is still listed and written as
    // Content-Type.
    headers.set("content-type", "b");
    EXPECT_EQ(headers.keys(), std::vector<std::string>{"Content-Type"});
    EXPECT_EQ(headers.get("CONTENT-TYPE"), "b");
    EXPECT_EQ(headers.toWireString(), "Content-Type: b\r\n");
    EXPECT_FALSE(headers.has("Missing"));
    EXPECT_EQ(headers.get("Missing"), "");
    headers.deleteHeader("content-TYPE");
    EXPECT_TRUE(headers.entries.empty());
    EXPECT_EQ(headers.toWireString(), "");
}

TEST(HttpHeaders, ParseHeaderLine) {
    HttpHeaders headers;
    // Only the first colon separates name from value, so the time keeps its own colons, and blanks
    // around both parts are dropped.
    headers.parseHeaderLine("  X-Time :  12:30:00  ");
    headers.parseHeaderLine("no colon here");
    headers.parseHeaderLine("   : empty name");
    headers.parseHeaderLine("Empty:");
    // Two of the four lines count: one without a colon or with a blank name is ignored, while
    // "Empty:" is kept with an empty value.
    EXPECT_EQ(headers.entries.size(), 2u);
    EXPECT_EQ(headers.get("x-time"), "12:30:00");
    // get gives an empty string for a missing header as well, so only has can tell the two apart.
    EXPECT_TRUE(headers.has("Empty"));
    EXPECT_EQ(headers.get("Empty"), "");
}

TEST(HttpHeaders, LineBreaksInsideAreWrittenAsSpaces) {
    HttpHeaders headers;
    headers.set("X-A", "one\r\nInjected: yes");
    // The carriage return and the line feed each become one space, hence the two spaces. Written
    // raw, they would start a second header line.
    EXPECT_EQ(headers.toWireString(), "X-A: one  Injected: yes\r\n");
    EXPECT_EQ(headers.get("X-A"), "one\r\nInjected: yes");
}

TEST(HttpCookies, NamesAreCaseSensitive) {
    HttpCookies cookies;
    cookies.set("a", "1");
    cookies.set("A", "2");
    EXPECT_EQ(cookies.keys(), (std::vector<std::string>{"a", "A"}));
    cookies.deleteCookie("a");
    EXPECT_EQ(cookies.keys(), std::vector<std::string>{"A"});
}

TEST(HttpCookies, CookieHeaderForms) {
    // Pieces are split at semicolons and then at the first equals sign, so "t=x=y" keeps x=y as
    // its value. Blank pieces are skipped, and a piece without an equals sign becomes a name with
    // an empty value. A repeated name takes the last value but keeps its first place, which is why
    // a=3 comes before b.
    struct Case {
        const char* value;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"a=1; b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=1;;  ; b=2;", {{"a", "1"}, {"b", "2"}}},
        {"flag", {{"flag", ""}}},
        {"a=1; b=2; a=3", {{"a", "3"}, {"b", "2"}}},
        {"=v", {{"", "v"}}},
        {"t=x=y", {{"t", "x=y"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        HttpCookies cookies;
        cookies.parseCookieHeader(c.value);
        EXPECT_EQ(cookies.all(), c.expected) << c.value;
        // A deferred header answers get and has from its text, as the parsed list does.
        for (const auto& [name, value] : c.expected) {
            HttpCookies deferred;
            deferred.deferCookieHeader(c.value);
            EXPECT_TRUE(deferred.has(name)) << c.value;
            EXPECT_EQ(deferred.get(name), value) << c.value;
            // The longer name begins with a real one, so a lookup in the raw text that compared
            // only a prefix would wrongly match.
            EXPECT_FALSE(deferred.has(name + "?")) << c.value;
            EXPECT_EQ(deferred.get(name + "?"), "") << c.value;
        }
    }
}

TEST(HttpCookies, ManyCookiesKeepTheirOrderAndLastValues) {
    // Thousands of names, each twice (second value wins, first place kept), on top of cookies
    // already held, one of which the header names again; names of short and long spelling.
    HttpCookies cookies;
    cookies.set("held", "old");
    cookies.set("k1", "before");
    // Every seventh name gets 20 extra letters, so k0 and k2800 exist only in their long form. The
    // second round adds 10000 to each value, making k2 end as 10002.
    std::string header;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 4000; ++i)
            header += "k" + std::to_string(i) + (i % 7 == 0 ? std::string(20, 'n') : "") + "=" +
                      std::to_string(round * 10000 + i) + "; ";
    cookies.parseCookieHeader(header);
    // The 4000 names of the header plus held; k1 is in both sets and counts once.
    ASSERT_EQ(cookies.all().size(), 4001u);
    EXPECT_EQ(cookies.all()[0], (std::pair<std::string, std::string>{"held", "old"}));
    // k1 was set before the header was parsed, so it keeps second place and takes the later value.
    // k0 therefore comes third, and from k2 on each cookie sits one place past its number.
    EXPECT_EQ(cookies.all()[1], (std::pair<std::string, std::string>{"k1", "10001"}));
    EXPECT_EQ(cookies.all()[2], (std::pair<std::string, std::string>{"k0" + std::string(20, 'n'), "10000"}));
    EXPECT_EQ(cookies.all()[3], (std::pair<std::string, std::string>{"k2", "10002"}));
    EXPECT_EQ(cookies.all()[4000], (std::pair<std::string, std::string>{"k3999", "13999"}));
    EXPECT_EQ(cookies.get("k2808"), "12808");
    // 2807 is 7 times 401, so this cookie has only the long name and the short one must not match
    // it.
    EXPECT_FALSE(cookies.has("k2807"));
    EXPECT_EQ(cookies.get("k2800" + std::string(20, 'n')), "12800");
}

TEST(HttpCookies, SetCookieHeaderForms) {
    HttpCookies cookies;
    // Only the first pair is a cookie; Path and HttpOnly are attributes and are not stored. A text
    // without an equals sign adds nothing here, unlike in a Cookie header.
    cookies.parseSetCookieHeader("sid=abc; Path=/; HttpOnly");
    cookies.parseSetCookieHeader("bare");
    cookies.parseSetCookieHeader("");
    EXPECT_EQ(cookies.all(), (std::vector<std::pair<std::string, std::string>>{{"sid", "abc"}}));
}

TEST(HttpCookies, WireForms) {
    HttpCookies cookies;
    EXPECT_EQ(cookies.toCookieHeader(), "");
    EXPECT_TRUE(cookies.toSetCookieHeaders().empty());
    cookies.set("a", "1");
    cookies.set("b", "2\n");
    // The line feed in the second value is written as a space, so the pair still appears in this
    // form.
    EXPECT_EQ(cookies.toCookieHeader(), "a=1; b=2 ");
    // A pair that would break its Set-Cookie line is never written.
    EXPECT_EQ(cookies.toSetCookieHeaders(), (std::vector<std::string>{"Set-Cookie: a=1; Path=/"}));
}

TEST(HttpCookies, SetCookieRefusals) {
    struct Case {
        std::string name, value;
        // True for names with separators, blanks or bytes outside ASCII, and for an empty name.
        // Values are freer: spaces, quotes, equals signs and non-ASCII bytes pass, while
        // semicolons, commas and control characters such as tab, NUL and 0x7F do not.
        bool refused;
    } cases[] = {
        {"sid", "abc", false},
        {"sid", "", false},
        {"sid", "a b=c\"!", false},
        {"!#$%&'*+-.^_`|~09azAZ", "v", false},
        {"", "v", true},
        {"a;b", "v", true},
        {"a b", "v", true},
        {"a=b", "v", true},
        {"a,b", "v", true},
        {"a\"b", "v", true},
        {"\xC3\xA9", "v", true},
        {"sid", "b; Path=/x", true},
        {"sid", "1,2", true},
        {"sid", "x\r\nSet-Cookie: admin=1", true},
        {"sid", "x\ny", true},
        {"sid", std::string("x\0y", 3), true},
        {"sid", "x\ty", true},
        {"sid", "x\x7Fy", true},
        {"sid", "caf\xC3\xA9", false},
    };
    for (const auto& c : cases) {
        // A null result means the pair is acceptable.
        EXPECT_EQ(HttpCookies::setCookieRefusal(c.name, c.value) != nullptr, c.refused) << c.name << "=" << c.value;
        HttpCookies cookies;
        cookies.set(c.name, c.value);
        // The writer must agree with the check above: a refused pair gives no line, and any other
        // gives exactly one.
        EXPECT_EQ(cookies.toSetCookieHeaders().size(), c.refused ? 0u : 1u) << c.name << "=" << c.value;
    }
}

TEST(HttpText, TrimAndLower) {
    EXPECT_EQ(httptext::trim(" \t\r\n "), "");
    // A vertical tab is not among the characters trimmed, though the C isspace function would
    // count it as white space.
    EXPECT_EQ(httptext::trim("\va b\v"), "\va b\v");
    // Only ASCII letters change. The two bytes of the accented capital stay as they are, so the
    // UTF-8 sequence remains intact.
    EXPECT_EQ(httptext::toLower("AbC\xC3\x89"), "abc\xC3\x89");
}

TEST(HttpText, LengthReaders) {
    // The loose reader skips leading blanks and stops at the first character that is not a digit.
    EXPECT_EQ(httptext::readUnsignedLoose(" 12abc"), 12u);
    // A minus sign is accepted and the value wraps around, as with strtoull, so -1 becomes the
    // largest 64-bit number rather than a failure.
    EXPECT_EQ(httptext::readUnsignedLoose("-1"), UINT64_MAX);
    EXPECT_FALSE(httptext::readUnsignedLoose("abc"));
    // Too large for 64 bits, which gives no value instead of a clamped one.
    EXPECT_FALSE(httptext::readUnsignedLoose("99999999999999999999999"));
    // The strict reader allows blanks only around the number. Signs, inner spaces, trailing
    // letters and values above 18446744073709551615 give no result.
    EXPECT_EQ(httptext::readStrictLength(" 42 "), 42u);
    for (const char* bad : {"", "-1", "+1", "4 2", "12abc", "0x10", "99999999999999999999"})
        EXPECT_FALSE(httptext::readStrictLength(bad)) << bad;
}
