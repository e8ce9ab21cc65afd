/*
 * Checks splitting a URL into parts, joining the parts again, percent coding, and the ordered list
 * of query parameters. Parsing returns a value for malformed text too, so the tables record what
 * each odd form turns into. Formatting normalises, so text and result agree only for URLs already
 * in the normal form.
 */
#include "stdlib/net/URLSearchParams.h"
#include "stdlib/net/Url.h"

#include <gtest/gtest.h>

using namespace vesk::stdlib;

TEST(UrlParse, Parts) {
    ParsedURL url = Url::parse("HTTP://Example.com:8080/a/b?x=1&y=two#frag?q");
    // The scheme is lowered, but the host keeps its case.
    EXPECT_EQ(url.protocol, "http");
    EXPECT_EQ(url.host, "Example.com:8080");
    EXPECT_EQ(url.hostname, "Example.com");
    EXPECT_EQ(url.port, 8080);
    EXPECT_EQ(url.pathname, "/a/b");
    EXPECT_EQ(url.search, "?x=1&y=two");
    EXPECT_EQ(url.query, "x=1&y=two");
    // The fragment starts at the first "#", so the "?" after it does not begin a query.
    EXPECT_EQ(url.hash, "#frag?q");
    EXPECT_EQ(url.searchParams.get("y"), "two");
}

TEST(UrlParse, EdgeForms) {
    // A missing port becomes 443 for https and 80 for http, but stays 0 for ftp or where a colon
    // has nothing after it. "8080abc" is read up to its last digit, and -5 is passed on as it
    // stands, so callers must check the range. Without "://" there is no host: "a/b" is a path and
    // gains a slash.
    struct Case {
        const char* text;
        const char* protocol;
        const char* hostname;
        int64_t port;
        const char* pathname;
        const char* query;
        const char* hash;
    } cases[] = {
        {"", "", "", 0, "/", "", ""},
        {"#only?x", "", "", 0, "/", "", "#only?x"},
        {"?a=1", "", "", 0, "/", "a=1", ""},
        {"HTTPS://h", "https", "h", 443, "/", "", ""},
        {"http://h:/p", "http", "h", 0, "/p", "", ""},
        {"http://h:8080abc", "http", "h", 8080, "/", "", ""},
        {"http://h:-5/", "http", "h", -5, "/", "", ""},
        {"ftp://h/x", "ftp", "h", 0, "/x", "", ""},
        {"://h/x", "", "h", 0, "/x", "", ""},
        {"a/b", "", "", 0, "/a/b", "", ""},
        {"http://", "http", "", 80, "/", "", ""},
    };
    for (const auto& c : cases) {
        ParsedURL url = Url::parse(c.text);
        EXPECT_EQ(url.href, c.text);
        EXPECT_EQ(url.protocol, c.protocol) << c.text;
        EXPECT_EQ(url.hostname, c.hostname) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.pathname, c.pathname) << c.text;
        EXPECT_EQ(url.query, c.query) << c.text;
        EXPECT_EQ(url.hash, c.hash) << c.text;
    }
    // search keeps the bare "?" while query is empty, so the two differ here.
    EXPECT_EQ(Url::parse("/p?").search, "?");
}

TEST(UrlFormat, RoundTripsAndDefaults) {
    for (const char* text : {"http://example.com/a?x=1#f", "https://h:8443/p", "ftp://h:21/"})
        EXPECT_EQ(Url::format(Url::parse(text)), text);
    // The default port and the empty query are dropped, and the scheme is lowered.
    EXPECT_EQ(Url::format(Url::parse("HTTP://h:80/p?")), "http://h/p");
    ParsedURL https80;
    https80.protocol = "https";
    https80.hostname = "h";
    // 80 is the default of http, not of https, so it has to be written.
    https80.port = 80;
    EXPECT_EQ(Url::format(https80), "https://h:80/");
    ParsedURL noHost;
    noHost.protocol = "http";
    noHost.pathname = "/x";
    // A hash stored without its "#" gets one on writing.
    noHost.hash = "top";
    EXPECT_EQ(Url::format(noHost), "http:///x#top");
    ParsedURL params = Url::parse("http://h/p#f");
    // The parsed URL had no query, so the text written comes from the changed parameters.
    params.searchParams.set("a", "b c");
    EXPECT_EQ(Url::format(params), "http://h/p?a=b%20c#f");
}

TEST(UrlCoding, EncodeAndDecode) {
    EXPECT_EQ(Url::encode("a b&c"), "a%20b%26c");
    // encodeURI leaves "&" alone, where encode turns it into %26; both write a space as %20.
    EXPECT_EQ(Url::encodeURI("a b&c"), "a%20b&c");
    EXPECT_EQ(Url::encode("\n"), "%0A");
    // Coding works on bytes: this one character is two bytes in UTF-8 and gives two escapes.
    EXPECT_EQ(Url::encode("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(Url::encodeURI("!'()*[]"), "%21%27%28%29%2A%5B%5D");
    // Hex digits may be in either case and "+" becomes a space. An escape with bad digits or too
    // few of them stays as it is.
    EXPECT_EQ(Url::decode("%41%4a+%zz%4"), "AJ %zz%4");
    EXPECT_EQ(Url::decodeURI("%2F%3F"), "/?");
    // Explicit lengths are needed, as a plain C string would stop at the zero byte.
    EXPECT_EQ(Url::decode(std::string("%00", 3)), std::string("\0", 1));
}

TEST(URLSearchParams, ReadingAndWriting) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> pairs;
        const char* written;
    } cases[] = {
        {"", {}, ""},
        {"?", {}, ""},
        {"x", {{"x", ""}}, "x="},
        {"a=b=c", {{"a", "b=c"}}, "a=b%3Dc"},
        {"&&a=1&", {{"a", "1"}}, "a=1"},
        {"=v", {{"", "v"}}, "=v"},
        {"q=a+b%2Bc", {{"q", "a b+c"}}, "q=a%20b%2Bc"},
        {"%zz=1", {{"%zz", "1"}}, "%25zz=1"},
        {"??a=1", {{"?a", "1"}}, "%3Fa=1"},
    };
    for (const auto& c : cases) {
        URLSearchParams params(c.text);
        EXPECT_EQ(params.pairs, c.pairs) << c.text;
        EXPECT_EQ(params.toString(), c.written) << c.text;
    }
}

TEST(URLSearchParams, RepeatedNames) {
    URLSearchParams params("a=1&a=2");
    EXPECT_EQ(params.get("a"), "1");
    EXPECT_EQ(params.keys(), (std::vector<std::string>{"a", "a"}));
    // Changes the first pair of that name and leaves the second, so "a=1&a=2" becomes "a=3&a=2".
    // An unknown name is appended instead.
    params.set("a", "3");
    EXPECT_EQ(params.toString(), "a=3&a=2");
    params.set("b", "4");
    EXPECT_EQ(params.values(), (std::vector<std::string>{"3", "2", "4"}));
    EXPECT_FALSE(params.has("A"));
    // Unlike set, this removes both pairs of the name.
    params.deleteParam("a");
    EXPECT_EQ(params.toString(), "b=4");
}
