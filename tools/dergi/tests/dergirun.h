// Running the tool's commands in the test's own process, as main does, with both outputs kept.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "dergi/commands.h"

namespace dergitest {

struct Outcome {
    int status;
    std::string out, err;
};

inline Outcome dergiRun(const std::vector<std::string>& args, bool progress = false) {
    std::ostringstream out, err;
    const int status = dergi::runCommand(args, out, err, progress);
    return {status, out.str(), err.str()};
}

}  // namespace dergitest
