#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vsm {

struct UserCredentials {
    std::string token;
    std::string username;
    std::string email;
    std::string registryUrl;
};

// The registry login in <root>/credentials.json, readable by its owner only.
class CredentialsManager {
public:
    static std::filesystem::path getCredentialsPath();
    static std::optional<UserCredentials> load();
    static bool save(const UserCredentials& credentials, std::string* error = nullptr);
    static bool clear(std::string* error = nullptr);
    // The --token value, else VSM_TOKEN, else the saved token of this registry.
    // Throws VsmException (exit 8) when the token chosen cannot be sent (see requireSendableToken).
    static std::string resolveToken(const std::string& optionToken, const std::string& registryUrl);
};

// A token travels in HTTP headers, where a control character (a line break,
// above all) would end the header and start another. Throws VsmException
// (exit 8) naming `origin` (where the token came from) when `token` holds one.
void requireSendableToken(const std::string& token, const std::string& origin);
// True when `token` holds no control character.
bool isSendableToken(const std::string& token);

}  // namespace vsm
