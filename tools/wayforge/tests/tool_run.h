#pragma once

// Runs the built wayforge program in a temporary folder of its own and reads back what it left.

#include <cstdint>
#include <string>
#include <vector>

namespace wayforge::testing {

class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // The tool's working directory and a file in it.
    const std::string& WorkPath() const { return m_work; }
    std::string Path(const std::string& name) const { return m_work + "/" + name; }
    // A file beside the working directory, for what the test keeps out of the tool's sight.
    std::string AsidePath(const std::string& name) const { return m_root + "/" + name; }
    void Write(const std::string& name, const std::string& contents) const;
    bool Exists(const std::string& name) const;

private:
    std::string m_root;
    std::string m_work;
};

struct SToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program with the folder as its working directory and the arguments after its name.
SToolRun RunWayforge(const CTempFolder& folder, const std::vector<std::string>& arguments = {});

std::string ReadFile(const std::string& path);
std::string ReadSample(const std::string& name);

// The values of a table file, checked to be one decimal integer per CR LF line.
struct STable {
    int32_t count = 0;
    std::vector<int32_t> hops;
};
STable ParseTable(const std::string& text);

}  // namespace wayforge::testing
