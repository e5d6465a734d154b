#pragma once
// Runs a shell command for a test and keeps what it printed.

#include <string>

namespace testsupport {

struct CommandRun {
    int status = -1;    // the exit status; -1 when it could not start or was killed
    std::string output; // standard output and standard error, interleaved
};

CommandRun runCommand(const std::string& command);

// TEXT in single quotes for the shell: one argument, whatever it holds.
std::string quote(const std::string& text);

} // namespace testsupport
