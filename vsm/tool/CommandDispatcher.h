#pragma once

#include "vsm/model/Manifest.h"
#include "vsm/tool/Args.h"
#include "vsm/tool/IRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace vsm {

// Routes the command word to its handler. Every handler returns 0 or raises
// VsmException; dispatch turns failures into messages and exit statuses.
class CommandDispatcher {
public:
    static int dispatch(const Args& args);

    static int cmdHelp(const Args& args);
    static int cmdVersion(const Args& args);
    static std::shared_ptr<IRegistry> getDefaultRegistry();

    static int cmdNew(const Args& args);
    static int cmdInit(const Args& args);
    static int cmdAdd(const Args& args);
    static int cmdRemove(const Args& args);
    static int cmdInstall(const Args& args);
    // The install procedure over `manifest`. The lockfile, and `manifestText`
    // into vesk.toml when given, are written only after every package is in
    // place; `removed` names package folders that may go although no lockfile
    // recorded them.
    static int installProject(const Args& args, const Manifest& manifest, const std::string* manifestText,
                              const std::vector<std::string>& removed);
    static int cmdUpdate(const Args& args);
    static int cmdList(const Args& args);
    static int cmdTree(const Args& args);
    static int cmdBuild(const Args& args);
    static int cmdRun(const Args& args);
    static int cmdClean(const Args& args);
    static int cmdCheck(const Args& args);
    static int cmdTest(const Args& args);
    static int cmdPackage(const Args& args);
    static int cmdPublish(const Args& args);
    static int cmdLogin(const Args& args);
    static int cmdLogout(const Args& args);
    static int cmdWhoami(const Args& args);
    static int cmdSearch(const Args& args);
    static int cmdInfo(const Args& args);
    static int cmdCache(const Args& args);
};

}  // namespace vsm
