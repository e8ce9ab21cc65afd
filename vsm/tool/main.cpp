/*
 * Parses the command line and returns the dispatcher's result as the exit status.
 */
#include "vsm/tool/Args.h"
#include "vsm/tool/CommandDispatcher.h"

int main(int argc, char** argv) {
    return vsm::CommandDispatcher::dispatch(vsm::Args::parse(argc, argv));
}
