/*
 * Feeds literal wire text to the HTTP request and response parsers, and compares objects filled in
 * by hand with the exact text they write. The parsers return a bool and fill an output argument,
 * so success is asserted before the parsed fields are read. Several tests reuse one idea: header
 * names match without regard to case, and a repeated name keeps its first spelling and place but
 * takes the last value. Cookies live in their own list beside the headers, and the two lists treat
 * repeated Set-Cookie lines differently.
 */
#include "stdlib/net/HttpRequest.h"
#include "stdlib/net/HttpResponse.h"

#include <gtest/gtest.h>

using namespace vesk::stdlib;

TEST(HttpRequestParse, RequestLineTargetAndHeaders) {
    HttpRequest request;
    ASSERT_TRUE(HttpRequest::parse("GET /a?x=1&y=2 HTTP/1.1\r\nHost: h\r\n\r\n", request));
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url, "/a?x=1&y=2");
    EXPECT_EQ(request.path, "/a");
    EXPECT_EQ(request.query, "x=1&y=2");
    EXPECT_EQ(request.queryParams.pairs.size(), 2u);
    EXPECT_EQ(request.headers.entries.size(), 1u);
    // Without a Content-Length line the body stays empty.
    EXPECT_EQ(request.body, "");
}

// The target is cut at its first question mark and a later one belongs to the query: "/p?a=1?b"
// gives the path "/p" and the query "a=1?b". A trailing "?" leaves the query empty and does not
// stay in the path.
TEST(HttpRequestParse, TargetSplitsAtFirstQuestionMark) {
    HttpRequest a, b;
    ASSERT_TRUE(HttpRequest::parse("GET /? HTTP/1.1\r\n\r\n", a));
    EXPECT_EQ(a.path, "/");
    EXPECT_EQ(a.query, "");
    ASSERT_TRUE(HttpRequest::parse("GET /p?a=1?b HTTP/1.1\r\n\r\n", b));
    EXPECT_EQ(b.path, "/p");
    EXPECT_EQ(b.query, "a=1?b");
}

TEST(HttpRequestParse, RejectsWithoutMethodAndTarget) {
    // The texts are a method without a target, no text, an empty line before an otherwise good
    // request, and a first line holding a lone carriage return. An empty first line is therefore a
    // failure and is not skipped.
    for (const char* text : {"GET\r\n\r\n", "", "\r\nGET / HTTP/1.1\r\n\r\n", "\r\r\n\r\n"}) {
        HttpRequest request;
        // The marker value shows that a failed parse leaves the caller's method alone.
        request.method = "KEEP";
        EXPECT_FALSE(HttpRequest::parse(text, request)) << text;
        EXPECT_EQ(request.method, "KEEP");
    }
}

TEST(HttpRequestParse, BodyFollowsContentLength) {
    // Content-Length is read leniently here: 2 cuts "abcd" to "ab", 10 exceeds the four bytes
    // present and keeps them, "xy" holds no number and keeps the whole rest, and "3zz" counts as
    // 3. The last text ends its lines with a bare line feed; the request line is still accepted,
    // but the body comes out empty.
    struct Case {
        const char* text;
        const char* body;
    } cases[] = {
        {"POST / HTTP/1.1\r\ncontent-length: 2\r\n\r\nabcd", "ab"},
        {"POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabcd", "abcd"},
        {"POST / HTTP/1.1\r\nContent-Length: xy\r\n\r\nabcd", "abcd"},
        {"POST / HTTP/1.1\r\nContent-Length: 3zz\r\n\r\nabcd", "abc"},
        {"POST / HTTP/1.1\nContent-Length: 2\n\nabcd", ""},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        ASSERT_TRUE(HttpRequest::parse(c.text, request));
        EXPECT_EQ(request.body, c.body) << c.text;
    }
}

TEST(HttpRequestParse, RepeatedHeadersAndCookies) {
    HttpRequest request;
    ASSERT_TRUE(HttpRequest::parse("GET / HTTP/1.1\r\nAccept: a\r\nCookie: x=1\r\naccept: b\r\nCookie: y=2\r\n\r\n", request));
    // Both names appear twice in the text but once in the list, spelled as they first came, so
    // "accept: b" updates the value of "Accept".
    EXPECT_EQ(request.headers.keys(), (std::vector<std::string>{"Accept", "Cookie"}));
    EXPECT_EQ(request.headers.get("Accept"), "b");
    // The second Cookie line replaces the first instead of joining it, so x is gone.
    EXPECT_EQ(request.cookies.keys(), std::vector<std::string>{"y"});
}

TEST(HttpMessageParse, ManyFieldsKeepFirstSpellingPlaceAndLastValue) {
    // Thousands of fields, each twice under another letter case, and as many Set-Cookie lines
    // naming cookies twice: the same lists one `set` per line would give.
    std::string fields, setCookies;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3000; ++i) {
            // The value encodes the round: field 1234 is 1234 in the first round and 11234 in the
            // second, so each expected value below shows which round it came from.
            fields += (round == 0 ? "X-F" : "x-f") + std::to_string(i) + ": " + std::to_string(round * 10000 + i) + "\r\n";
            setCookies += "Set-Cookie: c" + std::to_string(i) + "=" + std::to_string(round * 10000 + i) + "; Path=/\r\n";
        }
    HttpRequest request;
    ASSERT_TRUE(HttpRequest::parse("GET / HTTP/1.1\r\n" + fields + "\r\n", request));
    // This must be an ASSERT, since the next lines index up to 2999 and would read past the end of
    // a shorter list.
    ASSERT_EQ(request.headers.entries.size(), 3000u);
    EXPECT_EQ(request.headers.entries[0], (std::pair<std::string, std::string>{"X-F0", "10000"}));
    EXPECT_EQ(request.headers.entries[2999], (std::pair<std::string, std::string>{"X-F2999", "12999"}));
    EXPECT_EQ(request.headers.get("x-F1234"), "11234");

    HttpResponse response;
    ASSERT_TRUE(HttpResponse::parse("HTTP/1.1 200 OK\r\n" + fields + setCookies + "\r\n", response));
    // 3000 distinct fields plus a single Set-Cookie entry make 3001. The header list folds the
    // repeated Set-Cookie lines into one, while the cookie list below keeps 3000 names.
    ASSERT_EQ(response.headers.entries.size(), 3001u);
    EXPECT_EQ(response.headers.entries[1500], (std::pair<std::string, std::string>{"X-F1500", "11500"}));
    // Set-Cookie follows the fields in the text, so its entry is last, at index 3000. It holds the
    // full text of the last line, attributes included.
    EXPECT_EQ(response.headers.entries[3000], (std::pair<std::string, std::string>{"Set-Cookie", "c2999=12999; Path=/"}));
    ASSERT_EQ(response.cookies.all().size(), 3000u);
    // The cookie list stores just name and value; "; Path=/" is cut off.
    EXPECT_EQ(response.cookies.all()[0], (std::pair<std::string, std::string>{"c0", "10000"}));
    EXPECT_EQ(response.cookies.all()[2999], (std::pair<std::string, std::string>{"c2999", "12999"}));
}

TEST(HttpRequest, GetParamPrefersRouteParameter) {
    HttpRequest request;
    ASSERT_TRUE(HttpRequest::parse("GET /u?id=q&other=o HTTP/1.1\r\n\r\n", request));
    // Route parameters are set by hand because no route has matched this request. The query also
    // has an id, so the next check shows which source wins.
    request.params["id"] = "route";
    EXPECT_EQ(request.getParam("id"), "route");
    EXPECT_EQ(request.getParam("other"), "o");
    // A name found in neither place gives an empty string, so a caller cannot tell it from an
    // empty value this way.
    EXPECT_EQ(request.getParam("none"), "");
}

TEST(HttpRequestWrite, DefaultLinesAndOrder) {
    HttpRequest request;
    request.url = "/p";
    // Neither method nor headers were set, so this shows the defaults: GET, and the Host,
    // User-Agent and Connection lines in that order.
    EXPECT_EQ(request.toWireString("h"),
              "GET /p HTTP/1.1\r\nHost: h\r\nUser-Agent: Vesk-HttpClient/1.0\r\nConnection: close\r\n\r\n");
    // A header set by the caller suppresses the default of the same name, whatever its case, and
    // is written after the generated lines in the caller's spelling. The empty host argument
    // leaves out the Host line.
    request.headers.set("user-agent", "me");
    EXPECT_EQ(request.toWireString(""), "GET /p HTTP/1.1\r\nConnection: close\r\nuser-agent: me\r\n\r\n");
    // The body adds a Content-Length counted from its size, here 3, and the cookies become one
    // Cookie line. Both come before the caller's own headers.
    request.body = "xyz";
    request.cookies.set("c", "1");
    EXPECT_EQ(request.toWireString(""),
              "GET /p HTTP/1.1\r\nConnection: close\r\nCookie: c=1\r\nContent-Length: 3\r\nuser-agent: me\r\n\r\nxyz");
}

TEST(HttpRequestWrite, LineBreaksInFieldsCannotAddLines) {
    HttpRequest request;
    request.method = "GET";
    // The target and, below, the host argument each carry a line break followed by what would be a
    // header of its own.
    request.url = "/a HTTP/1.1\r\nX-Evil: 1";
    std::string wire = request.toWireString("h\r\nX: y");
    // The checks ask only that neither text starts a new line; they leave open whether the line
    // breaks are dropped or replaced.
    EXPECT_EQ(wire.find("\r\nX-Evil"), std::string::npos);
    EXPECT_EQ(wire.find("\r\nX: y"), std::string::npos);
}

TEST(HttpResponseParse, StatusLines) {
    HttpResponse a, b, c;
    ASSERT_TRUE(HttpResponse::parse("HTTP/1.1 404 Not Found\r\n\r\n", a));
    EXPECT_EQ(a.statusCode, 404);
    EXPECT_EQ(a.statusText, "Not Found");
    // The reason phrase may be missing, together with the space before it.
    ASSERT_TRUE(HttpResponse::parse("HTTP/1.0 204\r\n\r\n", b));
    EXPECT_EQ(b.statusCode, 204);
    EXPECT_EQ(b.statusText, "");
    // One response takes three failing parses in turn: a code that is no number, one too large for
    // a 32-bit integer (99999999999 against 2147483647), and empty text. The default 200 at the
    // end shows that none of them wrote a status.
    EXPECT_FALSE(HttpResponse::parse("HTTP/1.1 abc\r\n\r\n", c));
    EXPECT_FALSE(HttpResponse::parse("HTTP/1.1 99999999999\r\n\r\n", c));
    EXPECT_FALSE(HttpResponse::parse("", c));
    EXPECT_EQ(c.statusCode, 200);
}

TEST(HttpResponseParse, SetCookieLines) {
    HttpResponse response;
    ASSERT_TRUE(HttpResponse::parse("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: b=2\r\n\r\n", response));
    EXPECT_EQ(response.cookies.keys(), (std::vector<std::string>{"a", "b"}));
    // Both cookies survive in the cookie list, but the header list has one Set-Cookie entry with
    // the last value. Code that needs each cookie has to read the cookie list.
    EXPECT_EQ(response.headers.entries.size(), 1u);
    EXPECT_EQ(response.headers.get("set-cookie"), "b=2");
}

TEST(HttpResponse, StatusTable) {
    HttpResponse response;
    // 418 is accepted as a code although its text comes out as "OK". A new response already starts
    // with that text, so this check cannot tell a fallback from a value left unchanged.
    response.status(418);
    EXPECT_EQ(response.statusCode, 418);
    EXPECT_EQ(response.statusText, "OK");
    response.status(404);
    EXPECT_EQ(response.statusText, "Not Found");
}

TEST(HttpResponseWrite, ExactWireForms) {
    HttpResponse sent;
    // The fixed order is Content-Length, Connection, the stored headers, then one Set-Cookie line
    // for each cookie. The type was set by send, and the length 2 is counted from "hi".
    sent.send("hi");
    EXPECT_EQ(sent.toWireString(),
              "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\nContent-Type: text/plain; "
              "charset=utf-8\r\n\r\nhi");
    // A response without a body still states a length of 0, and has no Content-Type since no body
    // setter ran.
    HttpResponse empty;
    EXPECT_EQ(empty.toWireString(), "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    HttpResponse withCookie;
    withCookie.headers.set("X-A", "1");
    // The cookie was given without attributes; "; Path=/" is added on writing.
    withCookie.cookies.set("s", "v");
    EXPECT_EQ(withCookie.toWireString(),
              "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\nX-A: 1\r\nSet-Cookie: s=v; Path=/\r\n\r\n");
}

TEST(HttpResponse, BodySettersAndContentType) {
    HttpResponse a;
    // send fills in text/plain only where no type is set, so the JSON type from the earlier call
    // stays. html, tested below, replaces the type that send left, and does so in the same entry.
    a.json("{}");
    a.send("x");
    EXPECT_EQ(a.headers.get("Content-Type"), "application/json; charset=utf-8");
    HttpResponse b;
    b.send("x");
    b.html("<p>");
    EXPECT_EQ(b.headers.get("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(b.headers.entries.size(), 1u);
    EXPECT_EQ(b.body, "<p>");
}

TEST(HttpResponseParse, TakingTheTextGivesTheSameResponse) {
    std::string wire = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nSet-Cookie: a=1\r\n\r\nhello and more";
    HttpResponse copied, taken;
    ASSERT_TRUE(HttpResponse::parse(wire, copied));
    // The temporary is passed as an rvalue, whereas wire above is an lvalue, so the two calls can
    // reach different overloads. Both must yield equal bodies, headers and cookies.
    ASSERT_TRUE(HttpResponse::parse(std::string(wire), taken));
    // Content-Length 5 cuts "hello and more" to "hello", also where the text is handed over.
    EXPECT_EQ(taken.body, "hello");
    EXPECT_EQ(taken.body, copied.body);
    EXPECT_EQ(taken.headers.entries, copied.headers.entries);
    EXPECT_EQ(taken.cookies.all(), copied.cookies.all());
    HttpResponse failed;
    EXPECT_FALSE(HttpResponse::parse(std::string("nonsense"), failed));
    EXPECT_EQ(failed.statusCode, 200);
}

TEST(HttpRequest, CookiesReadLaterAreTheCookiesParsedAtOnce) {
    // The Cookie header is parsed when the cookies are first used, whatever that use is.
    const std::string text = "GET / HTTP/1.1\r\nCookie: a=1; b=2; a=3\r\n\r\n";
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // A repeated cookie name keeps its first place and takes its last value: a=1, b=2, a=3 becomes
    // a=3, b=2.
    const Pairs parsed{{"a", "3"}, {"b", "2"}};
    struct Case {
        const char* name;
        // Runs as the first access to the cookies after the parse. The case "all" does nothing
        // here, so the later call to all() is itself the first use, and "copy" assigns the cookies
        // a copy made before anything has read them.
        std::function<void(HttpCookies&)> use;
        Pairs expected;
    } cases[] = {
        {"all", [](HttpCookies&) {}, parsed},
        {"get", [](HttpCookies& c) { EXPECT_EQ(c.get("b"), "2"); }, parsed},
        {"get of a name given twice", [](HttpCookies& c) { EXPECT_EQ(c.get("a"), "3"); }, parsed},
        {"get of no such name", [](HttpCookies& c) { EXPECT_EQ(c.get("c"), ""); }, parsed},
        {"has", [](HttpCookies& c) { EXPECT_FALSE(c.has("c")); }, parsed},
        {"has of one", [](HttpCookies& c) { EXPECT_TRUE(c.has("b")); }, parsed},
        {"keys", [](HttpCookies& c) { EXPECT_EQ(c.keys(), (std::vector<std::string>{"a", "b"})); }, parsed},
        {"set", [](HttpCookies& c) { c.set("a", "4"); }, Pairs{{"a", "4"}, {"b", "2"}}},
        {"set new", [](HttpCookies& c) { c.set("c", "5"); }, Pairs{{"a", "3"}, {"b", "2"}, {"c", "5"}}},
        {"delete", [](HttpCookies& c) { c.deleteCookie("a"); }, Pairs{{"b", "2"}}},
        {"header", [](HttpCookies& c) { EXPECT_EQ(c.toCookieHeader(), "a=3; b=2"); }, parsed},
        {"copy", [](HttpCookies& c) { c = HttpCookies(c); }, parsed},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh request, because once the cookies have been used, a later use no
        // longer tests the first one.
        HttpRequest request;
        ASSERT_TRUE(HttpRequest::parse(text, request));
        c.use(request.cookies);
        EXPECT_EQ(request.cookies.all(), c.expected) << c.name;
    }
}
