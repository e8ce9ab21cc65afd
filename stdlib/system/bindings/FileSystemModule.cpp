// The filesystem module: whole-file reads and writes, existence and removal, each under two names.
#include "stdlib/system/bindings/FileSystemModule.h"

#include "runtime/native/BlockingCall.h"
#include "runtime/native/DescriptorShortage.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/system/FileSystem.h"

#include <stdexcept>

namespace vesk {

using stdlib::FileSystem;

namespace {

using Args = std::vector<Value>;

// Opening a FIFO or a file on a slow mount may block: the other script threads run meanwhile.
NativeBody pathTest(Interpreter& interp, bool (*test)(const std::string&)) {
    // The returned body keeps a reference to the interpreter and the bare function pointer, so the
    // interpreter must outlive the script function. Both exists and remove are built from this one
    // wrapper.
    return [&interp, test](const Args& args) {
        // A call with no argument answers false and never reaches the test.
        if (args.empty()) return Value::fromBool(false);
        // The path is read before the blocking section starts, so the lambda works on its own
        // string and not on a script value.
        std::string path = NativeArgs::text(args, 0);
        return Value::fromBool(blockingCall(interp, [&] { return test(path); }));
    };
}

} // namespace

void initFileSystemModule(Interpreter& interp) {
    // Each function value is rooted as soon as it is made, because the next ones are created
    // before the builder below holds any of them.
    native::TempRoots roots(interp);
    Value read = roots.push(native::makeNative(interp, Name("read"), [&interp](const Args& args) {
        std::string content;
        if (args.empty()) return native::makeString(interp, content);
        std::string path = NativeArgs::text(args, 0);
        try {
            // The callback answers false for empty content, so an empty file and a read that gave
            // nothing look the same to openOrCollect.
            openOrCollect(interp, [&] {
                content = blockingCall(interp, [&] { return FileSystem::readFile(path); });
                return !content.empty();
            });
        } catch (const std::runtime_error& refusal) {
            // A runtime_error from the read becomes a script error with the same text; an
            // exception of another type passes through unchanged.
            native::throwError(interp, refusal.what());
        }
        return native::makeString(interp, std::move(content));
    }));
    Value write = roots.push(native::makeNative(interp, Name("write"), [&interp](const Args& args) {
        // Both path and content must be given. With one argument the answer is false and no file
        // is touched.
        if (args.size() < 2) return Value::fromBool(false);
        std::string path = NativeArgs::text(args, 0);
        // The content's string stays reachable from the suspended call's arguments meanwhile.
        const std::string& content = NativeArgs::text(args, 1);
        return Value::fromBool(blockingCall(interp, [&] { return FileSystem::writeFile(path, content); }));
    }));
    Value exists = roots.push(native::makeNative(interp, Name("exists"), pathTest(interp, FileSystem::exists)));
    Value remove = roots.push(native::makeNative(interp, Name("remove"), pathTest(interp, FileSystem::remove)));
    // Each value is bound under two names, so read and readFile share one function and a change to
    // it shows under both.
    ObjectBuilder(interp, Name("filesystem"))
        .field(Name("read"), read)
        .field(Name("readFile"), read)
        .field(Name("write"), write)
        .field(Name("writeFile"), write)
        .field(Name("exists"), exists)
        .field(Name("fileExists"), exists)
        .field(Name("remove"), remove)
        .field(Name("deleteFile"), remove)
        .publish();
}

} // namespace vesk
