// tool_run.h: what the end-to-end tests of the tools keep of one run of a built tool, and
// the reading back of the files its output went to.
#ifndef DZ_TESTS_TOOLS_TOOL_RUN_H
#define DZ_TESTS_TOOLS_TOOL_RUN_H

#include <fstream>
#include <sstream>
#include <string>

namespace dztest {

struct ToolRun {
    int status = -1; // exit status, -1 when the tool did not exit normally
    std::string out, err;
};

// The whole content of a file (empty when it cannot be read).
inline std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

} // namespace dztest

#endif // DZ_TESTS_TOOLS_TOOL_RUN_H
