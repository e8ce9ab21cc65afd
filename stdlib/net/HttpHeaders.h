#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesk::stdlib {

// The header fields of one message in insertion order. Names compare ignoring ASCII case and
// keep the spelling of their first insertion; a later set replaces the value in place.
class HttpHeaders {
public:
    void set(const std::string& name, const std::string& value);
    std::string get(const std::string& name) const;
    bool has(const std::string& name) const;
    void deleteHeader(const std::string& name);
    std::vector<std::string> keys() const;
    // One "name: value" line of a request head (blank-trimmed; lines without ':' or with an
    // empty name are ignored).
    void parseHeaderLine(const std::string& line);
    // "name: value\r\n" per entry; CR, LF and NUL inside are written as spaces.
    std::string toWireString() const;
    void appendWire(std::string& out) const;

    // Sets the fields of a whole head with the meaning of `set`, in time linear in their count
    // where `set` alone scans the list for each. Nothing else may change the list meanwhile.
    class Batch {
    public:
        explicit Batch(HttpHeaders& headers);
        void set(std::string name, std::string value);
        // As parseHeaderLine.
        void parseLine(std::string_view line);

    private:
        HttpHeaders& headers;
        std::unordered_map<std::string, size_t> positions; // by lower-cased name
    };

    std::vector<std::pair<std::string, std::string>> entries;
};

} // namespace vesk::stdlib
