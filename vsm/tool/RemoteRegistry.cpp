// The transport of the registry client, and login, download and publish.
#include "vsm/tool/RemoteRegistry.h"

#include "vsm/model/JsonText.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/CredentialsManager.h"
#include "vsm/tool/OfflineMode.h"
#include "vsm/tool/RegistryText.h"
#include "vsm/tool/Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>

#ifndef VSM_DEFAULT_REGISTRY
#define VSM_DEFAULT_REGISTRY "https://registry.vesk-lang.org"
#endif

namespace fs = std::filesystem;

namespace vsm {

namespace {

constexpr const char* USER_AGENT = "vsm-client/1.0";
// A registry answer is small; anything past this is not one.
constexpr size_t MAX_BODY_BYTES = 64u << 20;
// Archives are limited to 4 GiB by their format.
constexpr curl_off_t MAX_DOWNLOAD_BYTES = 0xFFFFFFFFll;

long stallSeconds() { return networkTimeoutSeconds(); }

// Connection limits shared by every request: a registry that never answers
// ends the request instead of hanging vsm.
void limitConnection(CURL* curl, bool followRedirects) {
    long stall = stallSeconds();
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, stall < 15 ? stall : 15L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t bytes = size * count;
    if (body->size() + bytes > MAX_BODY_BYTES) return 0;  // ends the transfer
    body->append(data, bytes);
    return bytes;
}

// The largest archive a download may bring: the format's limit, or less
// where VSM_MAX_DOWNLOAD_BYTES says so.
uint64_t downloadLimit() { return maxDownloadBytes(uint64_t(MAX_DOWNLOAD_BYTES)); }

// Held to the limit while the body streams in: an answer without a length
// (or with a false one) stops at the limit instead of filling the disk.
struct DownloadSink {
    std::ofstream* out;
    uint64_t limit;
    uint64_t written = 0;
    bool tooLarge = false;
};

size_t writeFile(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<DownloadSink*>(user);
    size_t bytes = size * count;
    if (sink->written + bytes > sink->limit) {
        sink->tooLarge = true;
        return 0;  // ends the transfer
    }
    sink->out->write(data, static_cast<std::streamsize>(bytes));
    sink->written += bytes;
    return *sink->out ? bytes : 0;
}

// A file sent as a request body: curl asks for the next piece as the
// connection takes it, so only one piece is in memory at a time.
struct FileUpload {
    std::istream* in;
    std::istream::pos_type start;  // where the body starts in the file
    uint64_t size;
    uint64_t sent = 0;
};

size_t readFile(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<FileUpload*>(user);
    uint64_t wanted = std::min<uint64_t>(size * count, upload->size - upload->sent);
    if (wanted == 0) return 0;
    upload->in->read(buffer, static_cast<std::streamsize>(wanted));
    auto got = static_cast<size_t>(upload->in->gcount());
    // A file that shrank or cannot be read would leave the request short of
    // the length it announced: end it instead.
    if (got == 0) return CURL_READFUNC_ABORT;
    upload->sent += got;
    return got;
}

// Called when curl must send the body again from an earlier point.
int seekFile(void* user, curl_off_t offset, int origin) {
    auto* upload = static_cast<FileUpload*>(user);
    if (origin != SEEK_SET || offset < 0 || uint64_t(offset) > upload->size) return CURL_SEEKFUNC_CANTSEEK;
    upload->in->clear();
    if (!upload->in->seekg(upload->start + std::streamoff(offset))) return CURL_SEEKFUNC_FAIL;
    upload->sent = uint64_t(offset);
    return CURL_SEEKFUNC_OK;
}

// The few words that tell a user what happened to a transfer.
std::string describeTransfer(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT: return "connection refused";
        case CURLE_OPERATION_TIMEDOUT: return "timed out after " + std::to_string(stallSeconds()) + " s";
        case CURLE_COULDNT_RESOLVE_HOST: return "host not found";
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return "malformed registry URL";
        case CURLE_TOO_MANY_REDIRECTS: return "too many redirects";
        case CURLE_FILESIZE_EXCEEDED: return "answer too large";
        default: return curl_easy_strerror(code);
    }
}

// The start of a body that is not what was asked for, printable and short.
std::string excerpt(const std::string& body) {
    std::string shown;
    for (char c : body.substr(0, 40)) shown += (c >= 0x20 && c < 0x7F) ? c : ' ';
    return body.size() > 40 ? shown + "..." : shown;
}

}  // namespace

std::string RemoteRegistry::defaultRegistryUrl() { return VSM_DEFAULT_REGISTRY; }

RemoteRegistry::RemoteRegistry(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
    size_t hash = baseUrl_.find('#');
    if (hash != std::string::npos) baseUrl_.resize(hash);
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    if (baseUrl_.empty()) baseUrl_ = defaultRegistryUrl();
    offline_ = offlineMode();
    // Settings that do not read are refused before any request.
    stallSeconds();
    downloadLimit();
}

std::string RemoteRegistry::requestUrl(const std::string& path) const {
    if (path.empty()) return baseUrl_;
    return baseUrl_ + (path[0] == '/' ? "" : "/") + path;
}

RemoteRegistry::HttpResponse RemoteRegistry::executeHttp(const std::string& method, const std::string& path,
                                                         const RequestBody& body,
                                                         const std::string& contentType, const std::string& token,
                                                         bool followRedirects) const {
    HttpResponse response;
    if (offline_) {
        response.error = "Cannot access registry in offline mode.";
        response.failure = "offline mode (--offline or VSM_OFFLINE) forbids network access";
        return response;
    }
    // A control character would end the header and start another one.
    if (!isSendableToken(token)) {
        response.error = "The token holds a control character, so it cannot be sent.";
        response.failure = "a token with a control character";
        return response;
    }
    std::string url = requestUrl(path);
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "Failed to initialize libcurl networking.";
        response.failure = "libcurl could not be started";
        return response;
    }
    curl_slist* headers = nullptr;
    if (!token.empty()) {
        headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
        headers = curl_slist_append(headers, ("X-Vesk-Token: " + token).c_str());
        headers = curl_slist_append(headers, ("X-VSM-Token: " + token).c_str());
    }
    if (!contentType.empty()) headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    headers = curl_slist_append(headers, "Accept: application/json, text/plain, */*");
    headers = curl_slist_append(headers, (std::string("User-Agent: ") + USER_AGENT).c_str());

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    FileUpload upload{body.file, body.file ? body.file->tellg() : std::istream::pos_type(0), body.fileSize};
    if (body.file) {
        // The same request as for bytes in memory (length, headers and all);
        // only where curl takes the body from differs.
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, seekFile);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.fileSize));
    } else if (!body.bytes.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.bytes.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.bytes.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    limitConnection(curl, followRedirects);

    CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        // appendBody refuses data only past the limit.
        bool tooLarge = result == CURLE_WRITE_ERROR;
        response.failure = tooLarge ? "the answer passed its size limit of " + std::to_string(MAX_BODY_BYTES >> 20) +
                                          " MiB"
                                    : describeTransfer(result);
        response.error = "Network transmission failed: " +
                         (tooLarge ? response.failure : std::string(curl_easy_strerror(result)));
    } else {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int32_t>(status);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

std::string RemoteRegistry::httpGet(const std::string& path, int32_t* statusOut) const {
    HttpResponse response = executeHttp("GET", path, {}, "", "");
    if (statusOut) *statusOut = response.status;
    return response.body;
}

std::optional<std::string> RemoteRegistry::fetch(const std::string& path, const char* starts) const {
    HttpResponse response = executeHttp("GET", path, {}, "", "");
    if (!response.failure.empty()) unusable("GET", path, response.failure);
    if (response.status == 404) return std::nullopt;
    if (response.status != 200) unusable("GET", path, "HTTP " + std::to_string(response.status));
    size_t first = response.body.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) unusable("GET", path, "an empty answer");
    if (!std::strchr(starts, response.body[first]))
        unusable("GET", path, "an answer that is not registry JSON (\"" + excerpt(response.body.substr(first)) + "\")");
    return std::move(response.body);
}

void RemoteRegistry::unusable(const std::string& method, const std::string& path, const std::string& failure) const {
    throw VsmException(ErrorCode::RegistryError,
                       "The registry " + baseUrl_ + " could not be used: " + failure + " (" + method + " " + path + ")",
                       "Check VSM_REGISTRY and the network; 'vsm install --offline' installs from vesk.lock and "
                       "the package cache.",
                       ExitCode::RegistryUnavailable);
}

bool RemoteRegistry::httpPost(const std::string& path, const RequestBody& body, const std::string& token,
                              std::string* errorOut) const {
    if (offline_) {
        if (errorOut) *errorOut = "Cannot publish package in offline mode.";
        return false;
    }
    if (token.empty()) {
        if (errorOut) *errorOut = "Authentication token missing. Please run 'vsm login' or pass '--token <token>'.";
        return false;
    }
    // The token must not travel on to wherever a redirect points.
    HttpResponse response = executeHttp("POST", path, body, "application/octet-stream", token, false);
    if (response.status == 200 || response.status == 201) return true;
    if (errorOut) {
        if (!response.error.empty()) *errorOut = response.error;
        else if (response.status >= 300 && response.status < 400)
            *errorOut = "Registry answered with a redirect (HTTP " + std::to_string(response.status) +
                        "); authenticated requests are not redirected.";
        else *errorOut = extractErrorMessage(response.body, response.status);
    }
    return false;
}

bool RemoteRegistry::httpDownload(const std::string& path, const std::string& destPath, std::string* errorOut) const {
    if (offline_) {
        if (errorOut) *errorOut = "Cannot download package in offline mode.";
        return false;
    }
    std::string url = requestUrl(path);
    fs::path dest(destPath);
    if (!dest.parent_path().empty()) fs::create_directories(dest.parent_path());
    std::ofstream out(dest, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (errorOut) *errorOut = "Could not open destination file: " + destPath;
        return false;
    }
    auto failed = [&](const std::string& message) {
        out.close();
        std::error_code ec;
        fs::remove(dest, ec);
        if (errorOut) *errorOut = message;
        return false;
    };
    CURL* curl = curl_easy_init();
    if (!curl) return failed("Failed to initialize libcurl for download.");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    DownloadSink sink{&out, downloadLimit()};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, USER_AGENT);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
    limitConnection(curl, true);
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return failed("Download failed: the archive is larger than " + std::to_string(sink.limit) +
                      " bytes, the most vsm downloads.");
    if (result != CURLE_OK || (status >= 400 && status != 404)) {
        // A registry that cannot be reached is told apart from a missing release.
        failed("");
        unusable("GET", path, result != CURLE_OK ? describeTransfer(result) : "HTTP " + std::to_string(status));
    }
    if (status != 200) return failed("Registry returned HTTP " + std::to_string(status) + " on download.");
    out.close();
    if (!out) return failed("Download failed: cannot write " + destPath);
    return true;
}

LoginResult RemoteRegistry::login(const std::string& usernameOrEmail, const std::string& password) const {
    LoginResult result;
    if (usernameOrEmail.empty() || password.empty()) {
        result.error = "Username and password cannot be empty.";
        return result;
    }
    std::string body = "{\"usernameOrEmail\":" + jsonQuote(usernameOrEmail) + ",\"password\":" + jsonQuote(password) + "}";
    // The password must not travel on to wherever a redirect points.
    HttpResponse response = executeHttp("POST", "/api/v1/auth/login", {.bytes = body}, "application/json", "", false);
    if (!response.error.empty()) {
        result.error = response.error;
    } else if (response.status == 200) {
        std::string token = extractJsonString(response.body, "cliToken");
        if (token.empty()) token = extractJsonString(response.body, "token");
        std::string username = extractJsonString(response.body, "username");
        if (token.empty()) {
            result.error = "Invalid login response: authentication token missing.";
        } else {
            result.success = true;
            result.token = token;
            result.username = username.empty() ? usernameOrEmail : username;
            result.email = extractJsonString(response.body, "email");
        }
    } else if (response.status >= 300 && response.status < 400) {
        result.error = "Registry answered with a redirect (HTTP " + std::to_string(response.status) +
                       "); authenticated requests are not redirected.";
    } else {
        result.error = extractErrorMessage(response.body, response.status);
    }
    return result;
}

bool RemoteRegistry::downloadPackage(const std::string& name, const Version& version, const std::string& destPath,
                                     std::string* errorOut) {
    std::string path = "/api/v1/packages/" + encodePathSegment(name) + "/" + encodePathSegment(version.toString()) +
                       "/download";
    return httpDownload(path, destPath, errorOut);
}

bool RemoteRegistry::publishPackage(const std::string& archivePath, const std::string& token, std::string* errorOut) {
    if (token.empty()) {
        if (errorOut)
            *errorOut =
                "Authentication token missing. Please run 'vsm login' or supply '--token <token>' / set VSM_TOKEN.";
        return false;
    }
    // Only a regular file has a length to announce before it is sent.
    std::error_code ec;
    std::ifstream in(archivePath, std::ios::binary);
    if (!in || !fs::is_regular_file(archivePath, ec)) {
        if (errorOut) *errorOut = "Could not open archive to publish: " + archivePath;
        return false;
    }
    // The archive is sent from disk as the connection takes it; it may be
    // as large as the format allows, so it is never held whole.
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in) {
        if (errorOut) *errorOut = "Could not read archive to publish: " + archivePath;
        return false;
    }
    if (size == 0) {
        if (errorOut) *errorOut = "Package archive is empty: " + archivePath;
        return false;
    }
    bool sent = httpPost("/api/v1/packages/publish", {.file = &in, .fileSize = uint64_t(size)}, token, errorOut);
    // A short read ended the transfer before the whole archive went out.
    if (!sent && in.fail() && errorOut)
        *errorOut = "Could not read archive to publish: " + archivePath + " (it ended early or could not be read).";
    return sent;
}

}  // namespace vsm
