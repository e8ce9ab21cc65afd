/*
 * Declares what commands can ask of a package registry: searching, package details, downloads and
 * publishing, on top of the source interface that installProject resolves against.
 */
#pragma once

#include "vsm/model/PackageSource.h"
#include "vsm/model/Version.h"

#include <optional>
#include <string>
#include <vector>

namespace vsm {

struct SearchResult {
    std::string name;
    std::string description;
    Version latest;
};

struct PackageDetail {
    std::string name;
    Version latest;
    std::string license;
    std::string description;
    std::vector<Version> versions;
};

// What the commands ask of a package registry.
class IRegistry : public IPackageSource {
public:
    virtual std::string getRegistryUrl() const = 0;
    virtual std::vector<SearchResult> search(const std::string& query) = 0;
    virtual std::optional<PackageDetail> getPackageDetail(const std::string& name) = 0;
    // The install procedure passes a new download file as destPath and adds errorOut to its
    // message on false, so a failure should set that text.
    virtual bool downloadPackage(const std::string& name, const Version& version, const std::string& destPath,
                                 std::string* errorOut) = 0;
    virtual bool publishPackage(const std::string& archivePath, const std::string& token, std::string* errorOut) = 0;
};

}  // namespace vsm
