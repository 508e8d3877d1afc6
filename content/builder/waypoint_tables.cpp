/*
 * Runs an external program as a child process and passes data through two files in a scratch
 * folder. RunWayforge writes the input, waits for the program to finish and reads the output back,
 * stopping at the first step that fails.
 */
#include "content/builder/waypoint_tables.h"

#include "content/builder/output_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace content {

namespace {

// Runs the program in the folder with its output discarded; its exit status, or -1.
int RunInFolder(const std::string& program, const std::string& folder)
{
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            ::dup2(devNull, STDOUT_FILENO);
        }
        // The folder changes before the program starts, so a relative program path is looked up
        // from the scratch folder. If either call fails, the child leaves with 127, which the
        // caller sees as a failed run.
        if (::chdir(folder.c_str()) == 0) {
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

bool RunWayforge(const std::string& wayforgePath, const std::string& scratchFolder, const std::string& script,
                 std::string& table, std::string& error)
{
    const std::string input = scratchFolder + "/input.lua";
    // A table left by an earlier run is removed first; otherwise a program that wrote nothing
    // would seem to have succeeded.
    const std::string output = scratchFolder + "/output.lut";
    ::unlink(output.c_str());
    if (!WriteTextFile(input, script)) {
        error = "cannot write " + input;
        return false;
    }
    if (RunInFolder(wayforgePath, scratchFolder) != 0) {
        error = "cannot run " + wayforgePath;
        return false;
    }
    if (!ReadTextFile(output, table)) {
        error = wayforgePath + " wrote no table";
        return false;
    }
    return true;
}

}  // namespace content
