/*
 * Gives a test a private folder, runs the built program there as a child process and collects its
 * exit code, output and table. The folder has two levels: the child works in the inner one, while
 * its captured output lies in the outer one, where it cannot be mistaken for something the tool
 * wrote. The captures are read only after the child has ended, so they are complete.
 */
#include "tools/wayforge/tests/tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wayforge::testing {

// mkdtemp replaces the six X characters in place with a unique suffix, so it needs a writable
// string, and tests running side by side get different folders.
CTempFolder::CTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "wayforge-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_root = pattern;
    m_work = m_root + "/work";
    std::filesystem::create_directory(m_work);
}

CTempFolder::~CTempFolder()
{
    // The overload with an error code does not throw, which matters in a destructor. Links are
    // removed without touching what they point to.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

void CTempFolder::Write(const std::string& name, const std::string& contents) const
{
    std::ofstream file(Path(name), std::ios::binary);
    file << contents;
    if (!file) {
        throw std::runtime_error("cannot write " + Path(name));
    }
}

// Looks at the entry itself, so a link counts even when its target is missing. A failed lookup
// counts as absent.
bool CTempFolder::Exists(const std::string& name) const
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(Path(name), ignored));
}

SToolRun RunWayforge(const CTempFolder& folder, const std::vector<std::string>& arguments)
{
    const std::string outPath = folder.AsidePath("stdout");
    const std::string errPath = folder.AsidePath("stderr");
    // Built before the fork, so the child has nothing to allocate. The pointers refer to the
    // caller's strings, which outlive the call.
    std::vector<char*> argv = {const_cast<char*>(WAYFORGE_PROGRAM)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Opened before chdir, so the paths still resolve from the test's own directory.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(folder.WorkPath().c_str()) != 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            // _exit skips the exit handlers and buffered output the child copied from the test
            // process.
            _exit(127);
        }
        execv(WAYFORGE_PROGRAM, argv.data());
        _exit(127);
    }
    SToolRun run;
    int status = 0;
    // The fork result is tested first, because waitpid on -1 would wait for any child.
    if (child < 0 || waitpid(child, &status, 0) != child) {
        throw std::runtime_error("cannot run " WAYFORGE_PROGRAM);
    }
    // A death by signal becomes 128 plus its number: signal 6 gives 134.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::string ReadSample(const std::string& name)
{
    const std::string text = ReadFile(std::string(WAYFORGE_SAMPLES) + "/" + name);
    if (text.empty()) {
        throw std::runtime_error("missing sample " + name);
    }
    return text;
}

STable ParseTable(const std::string& text)
{
    std::vector<int32_t> values;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "the last line lacks its CR LF";
        if (end == std::string::npos) {
            break;
        }
        const std::string line = text.substr(start, end - start);
        size_t used = 0;
        values.push_back(std::stoi(line, &used));
        // stoi stops at the first character that is not part of the number: for "4x" it uses 1 of
        // 2 characters.
        EXPECT_EQ(used, line.size()) << "not one integer: \"" << line << '"';
        start = end + 2;
    }
    STable table;
    if (!values.empty()) {
        table.count = values.front();
        table.hops.assign(values.begin() + 1, values.end());
    }
    EXPECT_EQ(table.hops.size(), size_t(table.count) * size_t(table.count));
    return table;
}

}  // namespace wayforge::testing
