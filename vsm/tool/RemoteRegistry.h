#pragma once

#include "vsm/tool/IRegistry.h"

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace vsm {

struct LoginResult {
    bool success = false;
    std::string token;
    std::string username;
    std::string email;
    std::string error;
};

// The registry client over libcurl: one blocking request per call. TLS
// verification stays on; requests that carry a password or a token never
// follow redirects; every connection has a connect time-out and a stall limit.
class RemoteRegistry : public IRegistry {
public:
    struct HttpResponse {
        int32_t status = 0;
        std::string body;
        std::string error;
        std::string failure;  // what went wrong with the transfer, in a few words ("connection refused")
    };

    // What a request sends: bytes held in memory, or `fileSize` bytes of an
    // open file read piece by piece while the transfer runs, so that a large
    // upload costs no memory. The file is read from its current position.
    struct RequestBody {
        std::string_view bytes = {};
        std::istream* file = nullptr;
        uint64_t fileSize = 0;
    };

    explicit RemoteRegistry(std::string baseUrl);

    static std::string defaultRegistryUrl();

    std::vector<Version> getAvailableVersions(const std::string& name) const override;
    std::optional<PackageReleaseInfo> getPackageInfo(const std::string& name, const Version& version) const override;
    std::string getRegistryUrl() const override { return baseUrl_; }
    std::vector<SearchResult> search(const std::string& query) override;
    std::optional<PackageDetail> getPackageDetail(const std::string& name) override;
    bool downloadPackage(const std::string& name, const Version& version, const std::string& destPath,
                         std::string* errorOut) override;
    bool publishPackage(const std::string& archivePath, const std::string& token, std::string* errorOut) override;

    LoginResult login(const std::string& usernameOrEmail, const std::string& password) const;
    std::string getWebUrl() const { return baseUrl_ + "/#packages"; }

    HttpResponse executeHttp(const std::string& method, const std::string& path, const RequestBody& body,
                             const std::string& contentType, const std::string& token,
                             bool followRedirects = true) const;
    std::string httpGet(const std::string& path, int32_t* statusOut = nullptr) const;
    bool httpPost(const std::string& path, const RequestBody& body, const std::string& token,
                  std::string* errorOut) const;
    bool httpDownload(const std::string& path, const std::string& destPath, std::string* errorOut) const;

private:
    std::string requestUrl(const std::string& path) const;
    // The body of a GET answered 200 whose first byte is one of `starts`;
    // empty when the registry answered 404. Anything else (no answer, another
    // status, a body that is no registry JSON) throws VsmException with
    // ExitCode::RegistryUnavailable.
    std::optional<std::string> fetch(const std::string& path, const char* starts) const;
    [[noreturn]] void unusable(const std::string& method, const std::string& path, const std::string& failure) const;

    std::string baseUrl_;
    bool offline_ = false;
};

}  // namespace vsm
