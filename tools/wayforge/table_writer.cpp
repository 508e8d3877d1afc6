#include "tools/wayforge/waypoint_table_builder.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace wayforge {

namespace {

constexpr size_t kFlushSize = 1 << 16;

// One decimal value per line, each line ending in CR LF as the table files always have.
void AppendValue(std::string& buffer, int32_t value)
{
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    buffer.append(digits, end.ptr);
    buffer.append("\r\n");
}

bool Flush(std::string& buffer, std::FILE* output)
{
    const bool written = std::fwrite(buffer.data(), 1, buffer.size(), output) == buffer.size();
    buffer.clear();
    return written;
}

}  // namespace

bool CWaypointTableBuilder::WriteTable(const char* outputPath, std::ostream& diagnostics) const
{
    std::FILE* output = std::fopen(outputPath, "wb");
    if (!output) {
        diagnostics << "wayforge: cannot create " << outputPath << ": " << std::strerror(errno) << '\n';
        return false;
    }
    std::string buffer;
    buffer.reserve(kFlushSize + 32);
    AppendValue(buffer, m_count);
    bool written = true;
    for (size_t cell = 0; written && cell < m_nextHops.size(); ++cell) {
        AppendValue(buffer, m_nextHops[cell]);
        if (buffer.size() >= kFlushSize) {
            written = Flush(buffer, output);
        }
    }
    written = written && Flush(buffer, output);
    int error = errno;
    if (std::fclose(output) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        // A cut-off table would load as direct hops to every destination past the cut.
        std::remove(outputPath);
        diagnostics << "wayforge: cannot write " << outputPath << ": " << std::strerror(error) << '\n';
        return false;
    }
    return true;
}

}  // namespace wayforge
