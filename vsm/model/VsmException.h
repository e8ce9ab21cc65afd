#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>

namespace vsm {

enum class ErrorCode : int32_t {
    ManifestParseError = 0,
    InvalidPackageName = 1,
    InvalidVersion = 2,
    DependencyNotFound = 3,
    DependencyConflict = 4,
    PackageNotFound = 5,
    ChecksumMismatch = 6,
    RegistryError = 7,
    AuthenticationError = 8,
    InvalidArchive = 9,
    PathTraversal = 10,
    BuildFailed = 11,
    ResolutionGaveUp = 12,  // the search hit its step limit undecided
    FileSystemError = 13,   // a file or folder of the project stands in the way
    UsageError = 14,        // an option or setting that vsm refuses
};

// The value is the process exit status.
enum class ExitCode : int32_t {
    GeneralFailure = 1,
    UsageError = 2,
    ResolutionFailure = 4,
    RegistryUnavailable = 5,  // the registry could not be reached or gave no usable answer
    InvalidProjectName = 6,
    ChecksumFailure = 7,
    AuthenticationFailure = 8,
};

// The package manager's error: only the dispatcher catches it, prints it and
// exits with its status.
class VsmException : public std::runtime_error {
public:
    VsmException(ErrorCode code, std::string message, std::string help, ExitCode exitCode);

    ErrorCode code;
    std::string message;
    std::string help;
    ExitCode exitCode;

    static std::string idOf(ErrorCode code);
    static std::string titleOf(ErrorCode code);

    void print(std::ostream& out) const;
};

}  // namespace vsm
