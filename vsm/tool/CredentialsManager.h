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
    static std::string resolveToken(const std::string& optionToken, const std::string& registryUrl);
};

}  // namespace vsm
