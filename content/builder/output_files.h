#pragma once
// Files of the content build: written whole, their folders made as needed.

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// Makes the folders the file at path goes into.
void MakeParentFolders(const std::string& path);
bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool WriteTextFile(const std::string& path, const std::string& text);
bool ReadTextFile(const std::string& path, std::string& text);
bool ReadBinaryFile(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace content
