/*
 * Keeps a single registry login in a JSON file and decides which token a request should carry.
 * save writes the four fields that load reads back, and each load reads the file again, so no copy
 * is held in memory between calls. resolveToken picks one source and checks the token before
 * handing it out, so a caller gets a sendable token, an empty string or an exception.
 */
#include "vsm/tool/CredentialsManager.h"

#include "vsm/model/AtomicFile.h"
#include "vsm/model/JsonText.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/PackageCache.h"
#include "vsm/tool/RegistryText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vsm {

namespace {

// The decoded string value of the first quoted `key` in the text.
std::string extractJsonField(const std::string& text, const std::string& key) {
    // The scan stops at the first unescaped quote, so `start` has to lie just past the opening
    // one.
    size_t start = findJsonValueStart(text, key);
    if (start == std::string::npos) return "";
    std::string value;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') return value;
        if (c != '\\' || i + 1 == text.size()) {
            value += c;
            continue;
        }
        char next = text[++i];
        switch (next) {
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'u':
                if (i + 4 < text.size()) {
                    appendUtf8(value, static_cast<unsigned>(std::strtoul(text.substr(i + 1, 4).c_str(), nullptr, 16)));
                    i += 4;
                }
                break;
            // Covers the escaped quote, backslash and slash, which stand for themselves.
            default: value += next;
        }
    }
    // Text that ends before the closing quote gives nothing rather than a cut-off value.
    return "";
}

}  // namespace

fs::path CredentialsManager::getCredentialsPath() { return PackageCache::instance().getRootDir() / "credentials.json"; }

std::optional<UserCredentials> CredentialsManager::load() {
    std::string text;
    if (!readWholeFile(getCredentialsPath().string(), text)) return std::nullopt;
    UserCredentials credentials{extractJsonField(text, "token"), extractJsonField(text, "username"),
                                extractJsonField(text, "email"), extractJsonField(text, "registryUrl")};
    // A file without a token is treated like no file at all: there is no login.
    if (credentials.token.empty()) return std::nullopt;
    return credentials;
}

bool CredentialsManager::save(const UserCredentials& credentials, std::string* error) {
    fs::path path = getCredentialsPath();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        if (error) *error = "Failed to create directory: " + ec.message();
        return false;
    }
    std::string text = "{\n  \"token\": " + jsonQuote(credentials.token) + ",\n  \"username\": " +
                       jsonQuote(credentials.username) + ",\n  \"email\": " + jsonQuote(credentials.email) +
                       ",\n  \"registryUrl\": " + jsonQuote(credentials.registryUrl) + "\n}\n";
    // The token never sits in a file others can read, not even for a moment:
    // the old file is narrowed first, and the new one is created owner-only.
    ::chmod(path.c_str(), 0600);
    // The mask belongs to the whole process, so it is put back right after the write, whether or
    // not that succeeded.
    mode_t previous = ::umask(077);
    std::string writeError;
    bool written = writeFileAtomically(path.string(), text, &writeError);
    ::umask(previous);
    if (!written) {
        if (error) *error = "Failed to open credentials file for writing: " + path.string() + " (" + writeError + ")";
        return false;
    }
    ::chmod(path.c_str(), 0600);
    return true;
}

bool CredentialsManager::clear(std::string* error) {
    fs::path path = getCredentialsPath();
    std::error_code ec;
    // Looks at the link itself, so a dangling one is still found and removed. A login that is
    // already gone counts as success.
    if (!fs::exists(fs::symlink_status(path, ec))) return true;
    fs::remove(path, ec);
    if (ec) {
        if (error) *error = "Failed to remove credentials file: " + ec.message();
        return false;
    }
    return true;
}

// The first source that is not empty is final: an unsendable --token throws and does not fall back
// to VSM_TOKEN or the saved login.
std::string CredentialsManager::resolveToken(const std::string& optionToken, const std::string& registryUrl) {
    if (!optionToken.empty()) {
        requireSendableToken(optionToken, "the --token option");
        return optionToken;
    }
    const char* environment = std::getenv("VSM_TOKEN");
    if (environment && *environment) {
        requireSendableToken(environment, "VSM_TOKEN");
        return environment;
    }
    auto saved = load();
    // The addresses must match exactly, so a login saved for one registry is not offered to
    // another; even a trailing slash makes a difference. The empty result means no token.
    if (!saved || saved->registryUrl != registryUrl) return "";
    requireSendableToken(saved->token, "the saved login " + getCredentialsPath().string());
    return saved->token;
}

namespace {

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
// and pass for control characters.
bool isControl(char c) { return uint8_t(c) < 0x20 || c == 0x7F; }

}  // namespace

bool isSendableToken(const std::string& token) { return std::none_of(token.begin(), token.end(), isControl); }

// Reports the first offending byte, for example 0x0A for "abc\n", together with the origin. The
// token itself is left out of the message, so it does not end up on a screen or in a log.
void requireSendableToken(const std::string& token, const std::string& origin) {
    auto bad = std::find_if(token.begin(), token.end(), isControl);
    if (bad == token.end()) return;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", unsigned(uint8_t(*bad)));
    throw VsmException(ErrorCode::AuthenticationError,
                       "The token from " + origin + " holds a control character (byte " + byte +
                           "), so it cannot be sent: a token travels in an HTTP header, which such a byte would end.",
                       "Copy the token again without line breaks or other control characters.",
                       ExitCode::AuthenticationFailure);
}

}  // namespace vsm
