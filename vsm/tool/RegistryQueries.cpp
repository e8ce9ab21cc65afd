// The read-only queries of the registry client; answers are scanned as text.
#include "vsm/tool/RegistryText.h"
#include "vsm/tool/RemoteRegistry.h"

namespace vsm {

namespace {

// Every quoted text between `begin` and `end`.
std::vector<std::string> quotedTexts(const std::string& text, size_t begin, size_t end) {
    std::vector<std::string> items;
    size_t at = begin;
    while (at < end) {
        size_t open = text.find('"', at);
        if (open == std::string::npos || open + 1 >= end) break;
        size_t close = text.find('"', open + 1);
        if (close == std::string::npos || close >= end) break;
        items.push_back(text.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return items;
}

// Flat "{...}" pieces of a text: each ends at the first "}" after its "{".
std::vector<std::string> objectTexts(const std::string& text, size_t begin, size_t end) {
    std::vector<std::string> objects;
    size_t at = begin;
    while (at < end) {
        size_t open = text.find('{', at);
        if (open == std::string::npos || open >= end) break;
        size_t close = text.find('}', open + 1);
        if (close == std::string::npos || close >= end) break;
        objects.push_back(text.substr(open, close - open + 1));
        at = close + 1;
    }
    return objects;
}

// The bracketed list after the first quoted `key`: [begin, end) of "[" to "]".
bool findList(const std::string& body, const std::string& key, size_t& begin, size_t& end) {
    size_t at = body.find("\"" + key + "\"");
    if (at == std::string::npos) return false;
    begin = body.find('[', at);
    if (begin == std::string::npos) return false;
    end = body.find(']', begin);
    if (end == std::string::npos) return false;
    ++end;
    return true;
}

}  // namespace

std::vector<SearchResult> RemoteRegistry::search(const std::string& query) {
    std::vector<SearchResult> results;
    auto body = fetch("/api/v1/packages?q=" + encodeQueryValue(query), "[{");
    std::string fallback = "/api/v1/search?q=" + encodeQueryValue(query);
    if (!body) body = fetch(fallback, "[{");
    if (!body) unusable("GET", fallback, "HTTP 404: the registry offers no search");
    for (const std::string& object : objectTexts(*body, 0, body->size())) {
        SearchResult result;
        result.name = extractJsonString(object, "name");
        if (result.name.empty()) continue;
        result.description = extractJsonString(object, "description");
        if (auto latest = Version::parse(extractJsonString(object, "latest"))) result.latest = *latest;
        results.push_back(std::move(result));
    }
    return results;
}

std::vector<Version> RemoteRegistry::getAvailableVersions(const std::string& name) const {
    std::vector<Version> versions;
    std::string path = "/api/v1/packages/" + encodePathSegment(name) + "/versions";
    // A JSON list, or one version per line; a body of neither kind is no answer.
    auto body = fetch(path, "[0123456789");
    if (!body) return versions;
    size_t first = body->find_first_not_of("\t\n\r ");
    if ((*body)[first] == '[') {
        for (const std::string& text : quotedTexts(*body, first, body->size()))
            if (auto version = Version::parse(text)) versions.push_back(*version);
        return versions;
    }
    size_t start = 0;
    while (start < body->size()) {
        size_t end = body->find('\n', start);
        if (end == std::string::npos) end = body->size();
        std::string line = body->substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        size_t lead = line.find_first_not_of(' ');
        if (lead == std::string::npos) continue;
        auto version = Version::parse(line.substr(lead));
        if (!version) unusable("GET", path, "an answer that is not a version list (\"" + line.substr(0, 40) + "\")");
        versions.push_back(*version);
    }
    return versions;
}

std::optional<PackageDetail> RemoteRegistry::getPackageDetail(const std::string& name) {
    auto body = fetch("/api/v1/packages/" + encodePathSegment(name), "{");
    if (!body) return std::nullopt;
    PackageDetail detail;
    detail.name = extractJsonString(*body, "name");
    if (detail.name.empty()) detail.name = name;
    if (auto latest = Version::parse(extractJsonString(*body, "latest"))) detail.latest = *latest;
    detail.description = extractJsonString(*body, "description");
    detail.license = extractJsonString(*body, "license");
    size_t begin = 0, end = 0;
    if (findList(*body, "versions", begin, end))
        for (const std::string& text : quotedTexts(*body, begin, end))
            if (auto version = Version::parse(text)) detail.versions.push_back(*version);
    if (detail.versions.empty()) detail.versions = getAvailableVersions(name);
    return detail;
}

std::optional<PackageReleaseInfo> RemoteRegistry::getPackageInfo(const std::string& name,
                                                                 const Version& version) const {
    auto body =
        fetch("/api/v1/packages/" + encodePathSegment(name) + "/" + encodePathSegment(version.toString()), "{");
    if (!body) return std::nullopt;
    PackageReleaseInfo info;
    info.name = name;
    info.version = version;
    info.source = "registry+" + baseUrl_;
    info.checksum = extractJsonString(*body, "checksum");
    if (!info.checksum.empty() && info.checksum.rfind("sha256:", 0) != 0) info.checksum = "sha256:" + info.checksum;
    size_t begin = 0, end = 0;
    if (!findList(*body, "dependencies", begin, end)) return info;
    for (const std::string& object : objectTexts(*body, begin, end)) {
        std::string depName = extractJsonString(object, "name");
        if (depName.empty()) continue;
        std::string text = extractJsonString(object, "req");
        if (text.empty()) text = extractJsonString(object, "constraint");
        if (text.empty()) text = "*";
        DependencySpec spec;
        spec.name = depName;
        spec.constraint = Constraint::parse(text).value_or(Constraint::any());
        info.dependencies[depName] = std::move(spec);
    }
    return info;
}

}  // namespace vsm
