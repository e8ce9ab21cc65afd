// Answers one request per input line: an operation name and its arguments, each as
// hexadecimal bytes, separated by blanks; the answer is one line of hexadecimal bytes.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "stdlib/text/Crypto.h"
#include "stdlib/text/Encoding.h"

using vesk::stdlib::Crypto;
using vesk::stdlib::Encoding;

namespace {

std::string fromHex(const std::string& hex) { return Encoding::hexDecode(hex); }

// Takes decimal text, not raw bytes: the request word 31303030 is decoded to "1000" before it gets
// here and becomes 1000. std::stoll throws on text that does not start with a number.
int64_t asNumber(const std::string& bytes) { return std::stoll(bytes); }

// Arguments are read with at(), so a request with too few of them throws std::out_of_range.
// Nothing here catches it, and the process ends without answering that line. Extra arguments are
// ignored.
std::string answer(const std::string& op, const std::vector<std::string>& a) {
    if (op == "md5") return Crypto::md5(a.at(0));
    if (op == "sha1") return Crypto::sha1(a.at(0));
    if (op == "sha256") return Crypto::sha256(a.at(0));
    if (op == "sha512") return Crypto::sha512(a.at(0));
    if (op == "hmacSha256") return Crypto::hmacSha256(a.at(0), a.at(1));
    if (op == "hmacSha512") return Crypto::hmacSha512(a.at(0), a.at(1));
    if (op == "hmacMd5") return Crypto::hmacMd5(a.at(0), a.at(1));
    if (op == "pbkdf2")
        return Crypto::pbkdf2(a.at(0), a.at(1), static_cast<int32_t>(asNumber(a.at(2))),
                              static_cast<uint64_t>(asNumber(a.at(3))));
    // The encryption returns a pair, and only its first part is sent back.
    if (op == "aesEncrypt") return Crypto::aesEncrypt(a.at(0), a.at(1), a.at(2)).first;
    if (op == "aesDecrypt") return Crypto::aesDecrypt(a.at(0), a.at(1), a.at(2));
    if (op == "base64Encode") return Encoding::base64Encode(a.at(0));
    if (op == "base64Decode") return Encoding::base64Decode(a.at(0));
    if (op == "base64UrlEncode") return Encoding::base64UrlEncode(a.at(0));
    if (op == "hexEncode") return Encoding::hexEncode(a.at(0));
    if (op == "urlEncode") return Encoding::urlEncode(a.at(0));
    if (op == "urlDecode") return Encoding::urlDecode(a.at(0));
    if (op == "htmlEscape") return Encoding::htmlEscape(a.at(0));
    if (op == "htmlUnescape") return Encoding::htmlUnescape(a.at(0));
    // Valid text is written back in compact form; otherwise the parser's message takes its place
    // behind "error: ".
    if (op == "json") {
        std::string error;
        vesk::stdlib::JsonValue value = Encoding::jsonParse(a.at(0), &error);
        return error.empty() ? Encoding::jsonStringify(value, 0) : "error: " + error;
    }
    // An unknown name still gets an answer, which keeps answers and requests in step line by line.
    return "unknown operation " + op;
}

} // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string op, word;
        words >> op;
        // Words are split at blanks, so an empty argument could not be seen; a lone "-" stands for
        // it.
        std::vector<std::string> args;
        while (words >> word) args.push_back(word == "-" ? std::string() : fromHex(word));
        std::cout << Encoding::hexEncode(answer(op, args)) << '\n';
    }
    return 0;
}
