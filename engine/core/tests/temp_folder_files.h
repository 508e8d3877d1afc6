#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ox::test {

// A fresh temp folder whose files the core reaches through a file-function table over the C
// library, installed while the folder is open: names are taken relative to the folder, absolute
// names as they stand. The table records every open it is asked for. One folder may be open at a
// time; closing removes the table and the folder.
class TempFolderFiles {
public:
    struct OpenRequest {
        std::string path;
        std::string mode;
    };

    TempFolderFiles() = default;
    TempFolderFiles(const TempFolderFiles&) = delete;
    TempFolderFiles& operator=(const TempFolderFiles&) = delete;
    ~TempFolderFiles() { Close(); }

    // False, with nothing installed, when the folder cannot be made.
    bool Open(const char* prefix);
    void Close();

    // Writes the file, making its folders.
    void Write(const std::string& relative, const std::string& content) const;
    std::vector<std::uint8_t> Read(const std::string& relative) const;

    // The opens asked of the table since the folder was opened.
    static const std::vector<OpenRequest>& Opens();

private:
    std::string m_path;  // ends in '/'
};

}  // namespace ox::test
