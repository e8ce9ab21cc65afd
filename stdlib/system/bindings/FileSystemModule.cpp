// The filesystem module: whole-file reads and writes, existence and removal, each under two names.
#include "stdlib/system/bindings/FileSystemModule.h"

#include "runtime/native/DescriptorShortage.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/system/FileSystem.h"

#include <stdexcept>

namespace vesk {

using stdlib::FileSystem;

namespace {

using Args = std::vector<Value>;

NativeBody pathTest(bool (*test)(const std::string&)) {
    return [test](const Args& args) { return Value::fromBool(!args.empty() && test(NativeArgs::text(args, 0))); };
}

} // namespace

void initFileSystemModule(Interpreter& interp) {
    Interpreter::TempRoots roots(interp);
    Value read = roots.push(interp.makeNative(Name("read"), [&interp](const Args& args) {
        std::string content;
        if (args.empty()) return interp.makeString(content);
        try {
            openOrCollect(interp, [&] {
                content = FileSystem::readFile(NativeArgs::text(args, 0));
                return !content.empty();
            });
        } catch (const std::runtime_error& refusal) {
            interp.throwError(refusal.what());
        }
        return interp.makeString(std::move(content));
    }));
    Value write = roots.push(interp.makeNative(Name("write"), [](const Args& args) {
        if (args.size() < 2) return Value::fromBool(false);
        return Value::fromBool(FileSystem::writeFile(NativeArgs::text(args, 0), NativeArgs::text(args, 1)));
    }));
    Value exists = roots.push(interp.makeNative(Name("exists"), pathTest(FileSystem::exists)));
    Value remove = roots.push(interp.makeNative(Name("remove"), pathTest(FileSystem::remove)));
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
