#pragma once
// A scratch folder of the content build's own under the temporary folder, removed with everything in
// it when the object goes.

#include <string>

namespace content {

class CScratchFolder {
public:
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace content
