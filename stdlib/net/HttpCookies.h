#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesk::stdlib {

// The cookies of one message (name and value only) in insertion order; names compare byte for
// byte.
class HttpCookies {
public:
    void set(const std::string& name, const std::string& value);
    std::string get(const std::string& name) const;
    bool has(const std::string& name) const;
    void deleteCookie(const std::string& name);
    std::vector<std::string> keys() const;
    // The pairs of one "Cookie" header value ("a=1; b=2"; a bare word is a cookie with an
    // empty value).
    void parseCookieHeader(const std::string& value);
    // The pair of one "Set-Cookie" header value; attributes after ';' are ignored.
    void parseSetCookieHeader(const std::string& value);
    // "a=1; b=2": the value of a "Cookie" header.
    std::string toCookieHeader() const;
    // "Set-Cookie: a=1; Path=/" per cookie, without line ends.
    std::vector<std::string> toSetCookieHeaders() const;

    // Sets many cookies with the meaning of `set`, in time linear in their count where `set`
    // alone scans the list for each. Nothing else may change the list meanwhile.
    class Batch {
    public:
        explicit Batch(HttpCookies& cookies);
        void set(std::string name, std::string value);
        // As parseSetCookieHeader.
        void parseSetCookieHeader(std::string_view value);

    private:
        HttpCookies& cookies;
        std::unordered_map<std::string, size_t> positions;
    };

    std::vector<std::pair<std::string, std::string>> entries;
};

} // namespace vesk::stdlib
