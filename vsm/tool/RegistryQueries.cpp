// The read-only queries of the registry client. Every answer is read as JSON
// whole; a member whose shape vsm cannot use is an error that names it, so
// that nothing of an answer is dropped without a word.
#include "vsm/model/JsonValue.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/PackageCache.h"
#include "vsm/tool/RegistryText.h"
#include "vsm/tool/RemoteRegistry.h"

namespace vsm {

namespace {

// What an answer was about, and the way to say a member of it is unusable.
struct AnswerContext {
    // A reference, not a copy: a context must not outlive the registry it names. Each query builds
    // its own on the stack, so this holds.
    const RemoteRegistry& registry;
    std::string subject;  // "package 'util'", "release util 1.2.0"

    // Never returns, so the checks that call it need no return of their own, and the code after
    // them may rely on the shape just checked.
    [[noreturn]] void misshapen(const std::string& member, const std::string& why) const {
        throw VsmException(ErrorCode::RegistryError,
                           "The registry " + registry.getRegistryUrl() + " sent an answer for " + subject +
                               " that vsm cannot use: member '" + member + "' " + why + ".",
                           "The registry's answer does not have the shape vsm reads.",
                           ExitCode::RegistryUnavailable);
    }

    // The text of a string member; empty when it is missing or null.
    std::string text(const JsonValue& object, const std::string& key, const std::string& shownAs = "") const {
        const JsonValue* value = object.get(key);
        // A missing member, a null one and an empty string all read as "", so the caller decides
        // what empty means: search skips a nameless package, while getPackageDetail falls back to
        // the name it asked for.
        if (!value || value->isNull()) return "";
        if (!value->isString())
            misshapen(shownAs.empty() ? key : shownAs,
                      std::string("is ") + JsonValue::describe(value->kind()) + ", not a string");
        return value->text();
    }

    // Hands back the reference it was given, once checked; it stays valid only as long as the
    // parsed answer it points into.
    const JsonValue& object(const JsonValue& value, const std::string& shownAs) const {
        if (!value.isObject())
            misshapen(shownAs, std::string("is ") + JsonValue::describe(value.kind()) + ", not an object");
        return value;
    }

    // The versions of an array of version texts, in order; texts that are no version are skipped.
    std::vector<Version> versions(const JsonValue& list, const std::string& member) const {
        if (!list.isArray()) misshapen(member, std::string("is ") + JsonValue::describe(list.kind()) + ", not an array");
        std::vector<Version> found;
        for (const JsonValue& element : list.elements()) {
            // An element of another kind fails the whole list, whereas a string that does not
            // parse as a version is merely left out below.
            if (!element.isString())
                misshapen(member, std::string("holds ") + JsonValue::describe(element.kind()) +
                                      " where a version text should stand");
            if (auto version = Version::parse(element.text())) found.push_back(*version);
        }
        return found;
    }
};

// One dependency of a release: the constraint text read, or an error naming the release.
DependencySpec dependencyOf(const AnswerContext& context, const std::string& name, const std::string& text) {
    DependencySpec spec;
    spec.name = name;
    if (text.empty()) return spec;  // no constraint given: any version
    // Only text that is present reaches the parser. A constraint that does not parse must stop the
    // query, since dropping it would silently turn the dependency into "any version".
    auto constraint = Constraint::parse(text);
    if (!constraint)
        throw VsmException(ErrorCode::InvalidVersion,
                           "The registry gives " + context.subject + " the dependency '" + name +
                               "' with the constraint '" + text + "', which is not a version constraint.",
                           "The release's record at the registry needs mending; nothing was installed.",
                           ExitCode::RegistryUnavailable);
    spec.constraint = *constraint;
    return spec;
}

}  // namespace

std::vector<SearchResult> RemoteRegistry::search(const std::string& query) {
    std::vector<SearchResult> results;
    std::string path = "/api/v1/packages?q=" + encodeQueryValue(query);
    // fetch returns nothing only for a 404; other failures throw. So the second path is tried just
    // when the registry does not know the first, not when it is down.
    auto body = fetch(path, "[{");
    if (!body) {
        // path is overwritten rather than kept apart, so that a later error names the request that
        // really gave the answer.
        path = "/api/v1/search?q=" + encodeQueryValue(query);
        body = fetch(path, "[{");
    }
    if (!body) unusable("GET", path, "HTTP 404: the registry offers no search");
    std::string error;
    std::optional<JsonValue> answer = JsonValue::parse(*body, &error);
    if (!answer) unusable("GET", path, "an answer that is not JSON: " + error);
    AnswerContext context{*this, "the search for '" + query + "'"};
    // A list of packages, bare or under "packages" (or "results") of an object.
    const JsonValue* list = &*answer;
    if (answer->isObject()) {
        // list points into answer, which therefore has to live until the loop below is done.
        // "results" is consulted only when "packages" is missing; a "packages" that is present but
        // no array is an error.
        list = answer->get("packages");
        if (!list) list = answer->get("results");
        if (!list) context.misshapen("packages", "is missing");
    }
    if (!list->isArray())
        context.misshapen("packages", std::string("is ") + JsonValue::describe(list->kind()) + ", not an array");
    for (const JsonValue& element : list->elements()) {
        const JsonValue& package = context.object(element, "packages");
        SearchResult result;
        result.name = context.text(package, "name");
        // An entry whose name is missing, null or empty is skipped; a name of another kind has
        // already thrown in text().
        if (result.name.empty()) continue;
        result.description = context.text(package, "description");
        // A latest that is absent or does not parse leaves the field at its default instead of
        // failing the search.
        if (auto latest = Version::parse(context.text(package, "latest"))) result.latest = *latest;
        results.push_back(std::move(result));
    }
    return results;
}

std::vector<Version> RemoteRegistry::getAvailableVersions(const std::string& name) const {
    std::vector<Version> versions;
    std::string path = "/api/v1/packages/" + encodePathSegment(name) + "/versions";
    // A JSON list, or one version per line; a body of neither kind is no answer.
    auto body = fetch(path, "[0123456789");
    // A 404 gives an empty list, so a caller cannot tell an unknown package from one without
    // versions.
    if (!body) return versions;
    // Cannot be npos: fetch has already refused a body that holds nothing but these same
    // whitespace characters.
    size_t first = body->find_first_not_of("\t\n\r ");
    if ((*body)[first] == '[')
    {
        std::string error;
        std::optional<JsonValue> answer = JsonValue::parse(*body, &error);
        if (!answer) unusable("GET", path, "an answer that is not JSON: " + error);
        return AnswerContext{*this, "package '" + name + "'"}.versions(*answer, "versions");
    }
    // Walks the body line by line. For "1.2.0\r\n1.3.0" the first end is 6, the line loses its
    // '\r' and start becomes 7; the second line has no newline, so end is the size, 12, and start
    // becomes 13, which ends the loop.
    size_t start = 0;
    while (start < body->size()) {
        size_t end = body->find('\n', start);
        if (end == std::string::npos) end = body->size();
        std::string line = body->substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        size_t lead = line.find_first_not_of(' ');
        // Trailing blanks are gone by now, so npos means the line was empty; blank lines are
        // allowed anywhere.
        if (lead == std::string::npos) continue;
        auto version = Version::parse(line.substr(lead));
        // Stricter than the JSON list: plain text has no other mark of being a version list, so
        // one line that does not parse rejects the whole answer.
        if (!version) unusable("GET", path, "an answer that is not a version list (\"" + line.substr(0, 40) + "\")");
        versions.push_back(*version);
    }
    return versions;
}

std::optional<PackageDetail> RemoteRegistry::getPackageDetail(const std::string& name) {
    std::string path = "/api/v1/packages/" + encodePathSegment(name);
    auto body = fetch(path, "{");
    if (!body) return std::nullopt;
    std::string error;
    std::optional<JsonValue> answer = JsonValue::parse(*body, &error);
    if (!answer) unusable("GET", path, "an answer that is not JSON: " + error);
    AnswerContext context{*this, "package '" + name + "'"};
    // The top-level value has no member name, so errors show "(the answer)" in its place.
    const JsonValue& package = context.object(*answer, "(the answer)");
    PackageDetail detail;
    detail.name = context.text(package, "name");
    if (detail.name.empty()) detail.name = name;
    if (auto latest = Version::parse(context.text(package, "latest"))) detail.latest = *latest;
    detail.description = context.text(package, "description");
    detail.license = context.text(package, "license");
    const JsonValue* versions = package.get("versions");
    if (versions && !versions->isNull()) detail.versions = context.versions(*versions, "versions");
    // A list that is missing, null, empty or without one readable version costs a second request.
    // Should that answer 404, the versions stay empty and the detail is still returned.
    if (detail.versions.empty()) detail.versions = getAvailableVersions(name);
    return detail;
}

std::optional<PackageReleaseInfo> RemoteRegistry::getPackageInfo(const std::string& name,
                                                                 const Version& version) const {
    std::string path = "/api/v1/packages/" + encodePathSegment(name) + "/" + encodePathSegment(version.toString());
    auto body = fetch(path, "{");
    if (!body) return std::nullopt;
    std::string error;
    std::optional<JsonValue> answer = JsonValue::parse(*body, &error);
    if (!answer) unusable("GET", path, "an answer that is not JSON: " + error);
    AnswerContext context{*this, "release " + name + " " + version.toString()};
    const JsonValue& release = context.object(*answer, "(the answer)");
    PackageReleaseInfo info;
    // Name and version are those asked for; the answer's own are not read or compared.
    info.name = name;
    info.version = version;
    info.source = "registry+" + baseUrl_;
    // A missing checksum is no error here: canonicalChecksum is then given the empty text.
    info.checksum = PackageCache::canonicalChecksum(context.text(release, "checksum"));
    const JsonValue* dependencies = release.get("dependencies");
    if (!dependencies || dependencies->isNull()) return info;
    if (dependencies->isObject()) {
        // A map from each dependency's name to its constraint text.
        for (const auto& [depName, constraint] : dependencies->members()) {
            // Tested directly instead of through text(), so a null constraint is an error in this
            // form. An empty string still means any version.
            if (!constraint.isString())
                context.misshapen("dependencies." + depName, std::string("is ") +
                                                                 JsonValue::describe(constraint.kind()) +
                                                                 ", not a constraint text");
            info.dependencies[depName] = dependencyOf(context, depName, constraint.text());
        }
        return info;
    }
    if (!dependencies->isArray())
        context.misshapen("dependencies", std::string("is ") + JsonValue::describe(dependencies->kind()) +
                                              ", not an array or object");
    // The other accepted form is an array of objects, each with its own name and constraint. A
    // repeated name overwrites the earlier entry.
    for (const JsonValue& element : dependencies->elements()) {
        const JsonValue& dependency = context.object(element, "dependencies");
        std::string depName = context.text(dependency, "name", "dependencies[].name");
        if (depName.empty()) context.misshapen("dependencies", "holds a dependency without a name");
        // "req" wins, and "constraint" is read only when "req" is missing, null or empty: with
        // "req" as "" and "constraint" as "1.2.0", the text is "1.2.0". With neither, the
        // dependency accepts any version.
        std::string text = context.text(dependency, "req", "dependencies[].req");
        if (text.empty()) text = context.text(dependency, "constraint", "dependencies[].constraint");
        info.dependencies[depName] = dependencyOf(context, depName, text);
    }
    return info;
}

}  // namespace vsm
