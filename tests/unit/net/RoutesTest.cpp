/*
 * Checks how a path is split into segments and how a route built from a method and a pattern
 * decides whether a request fits. The match also fills a map of parameters, which the table of
 * cases ignores and the last test examines.
 */
#include "stdlib/net/HttpRoute.h"

#include <gtest/gtest.h>

using namespace vesk::stdlib;

namespace {
// For the cases where only the verdict counts; the captured parameters are dropped.
bool matches(const char* method, const char* pattern, const char* requestMethod, const char* path) {
    std::unordered_map<std::string, std::string> params;
    return HttpRoute(method, pattern).match(requestMethod, path, params);
}
} // namespace

TEST(SplitPath, DropsEmptySegments) {
    EXPECT_TRUE(splitPath("").empty());
    EXPECT_TRUE(splitPath("/").empty());
    EXPECT_EQ(splitPath("/a//b/"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(splitPath("a/b"), (std::vector<std::string>{"a", "b"}));
}

TEST(HttpRoute, Matching) {
    struct Case {
        const char* method;
        const char* pattern;
        const char* requestMethod;
        const char* path;
        bool expected;
    } cases[] = {
        {"GET", "/static/*", "GET", "/static", true},
        {"GET", "/static/*", "GET", "/static/", true},
        {"GET", "/static/*", "GET", "/static/a/b.css", true},
        {"GET", "/*", "GET", "/", true},
        {"GET", "/", "GET", "/", true},
        {"GET", "/", "GET", "", true},
        {"GET", "/", "GET", "/a", false},
        {"GET", "/a/*/b", "GET", "/a/*/b", true},
        {"GET", "/a/*/b", "GET", "/a/x/b", false},
        {"Get", "/x", "get", "/x", true},
        {"ANY", "/x", "DELETE", "/x", true},
        {"*", "/x", "PATCH", "/x", true},
        {"POST", "/x", "post", "/x", true},
        {"POST", "/x", "GET", "/x", false},
        {"GET", "/a/b", "GET", "//a///b", true},
        {"GET", "/A", "GET", "/a", false},
        {"GET", "/files/a b", "GET", "/files/a%20b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matches(c.method, c.pattern, c.requestMethod, c.path), c.expected)
            << c.method << " " << c.pattern << " " << c.requestMethod << " " << c.path;
}

TEST(HttpRoute, ParametersAreDecoded) {
    std::unordered_map<std::string, std::string> params;
    ASSERT_TRUE(HttpRoute("GET", "/files/:name").match("GET", "/files/a%20b", params));
    EXPECT_EQ(params["name"], "a b");
    // Emptied so that the next check sees just what the second match stores.
    params.clear();
    ASSERT_TRUE(HttpRoute("GET", "/users/:id").match("GET", "/users/me", params));
    EXPECT_EQ(params["id"], "me");
}
