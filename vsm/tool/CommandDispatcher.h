#pragma once

#include "vsm/tool/Args.h"

namespace vsm {

// Routes the command word to its handler. Every handler returns 0 or raises
// VsmException; dispatch turns failures into messages and exit statuses.
class CommandDispatcher {
public:
    static int dispatch(const Args& args);

    static int cmdHelp(const Args& args);
    static int cmdVersion(const Args& args);
    static int cmdNew(const Args& args);
    static int cmdInit(const Args& args);
};

}  // namespace vsm
