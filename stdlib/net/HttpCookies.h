#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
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
    // As parseCookieHeader, done when the list is first read or changed: a request whose
    // handler reads no cookie costs no more than one without them, however many it carries.
    void deferCookieHeader(std::string value);
    // The pair of one "Set-Cookie" header value; attributes after ';' are ignored.
    void parseSetCookieHeader(const std::string& value);
    // "a=1; b=2": the value of a "Cookie" header.
    std::string toCookieHeader() const;
    // "Set-Cookie: a=1; Path=/" per cookie, without line ends. A pair that setCookieRefusal
    // refuses is left out: written, it would add attributes, cookies or lines of its own.
    std::vector<std::string> toSetCookieHeaders() const;
    // Why a pair cannot go into a Set-Cookie header: a name that is not a token, or a value
    // holding ';', ',' or a control character. Null when it can.
    static const char* setCookieRefusal(std::string_view name, std::string_view value);

    // The pairs in insertion order.
    const std::vector<std::pair<std::string, std::string>>& all() const {
        settle();
        return entries;
    }

    // Sets many cookies with the meaning of `set`, in time linear in their count where `set`
    // alone scans the list for each. Nothing else may change the list meanwhile.
    class Batch {
    public:
        explicit Batch(HttpCookies& cookies);
        // Room for `count` cookies in all, so the list and its index grow once.
        void reserve(size_t count);
        void set(std::string name, std::string value);
        // As parseSetCookieHeader.
        void parseSetCookieHeader(std::string_view value);

    private:
        // The slot of `name` in the index: the one holding it, or the empty one where it goes.
        size_t slotOf(std::string_view name) const;
        void grow(size_t slotCount);

        HttpCookies& cookies;
        // Open addressing over positions in the list (position + 1; 0: empty), so indexing a
        // cookie copies no name and allocates nothing.
        std::vector<uint32_t> slots;
    };

private:
    // Parses a deferred Cookie header into `entries`, once.
    void settle() const;
    // The value of `name` in the deferred header, as its parsed list would give it, into
    // `value`; false when the header does not name it.
    bool findUnparsed(std::string_view name, std::string_view& value) const;

    mutable std::vector<std::pair<std::string, std::string>> entries;
    mutable std::optional<std::string> deferred;
};

} // namespace vesk::stdlib
