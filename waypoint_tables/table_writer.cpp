#include "waypoint_tables/waypoint_table_builder.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace waypoint_tables {

namespace {

constexpr size_t kFlushSize = 1 << 16;
// The longest value, "-2147483648", and its line end.
constexpr size_t kLongestLine = 13;

// The table's lines gathered in a block and written a block at a time: one decimal value per line, each
// line ending in CR LF as the table files always have.
class CTableLines {
public:
    explicit CTableLines(std::FILE* output) : m_output(output) {}

    // False once a block could not be written whole.
    bool Append(int32_t value)
    {
        const std::to_chars_result end = std::to_chars(m_bytes + m_used, m_bytes + sizeof m_bytes, value);
        end.ptr[0] = '\r';
        end.ptr[1] = '\n';
        m_used = size_t(end.ptr + 2 - m_bytes);
        return m_used < kFlushSize || Flush();
    }

    bool Flush()
    {
        const bool written = std::fwrite(m_bytes, 1, m_used, m_output) == m_used;
        m_used = 0;
        return written;
    }

private:
    std::FILE* m_output;
    char m_bytes[kFlushSize + kLongestLine];
    size_t m_used = 0;
};

}  // namespace

bool CWaypointTableBuilder::WriteTable(const char* outputPath, std::ostream& diagnostics) const
{
    std::FILE* output = std::fopen(outputPath, "wb");
    if (!output) {
        diagnostics << "wayforge: cannot create " << outputPath << ": " << std::strerror(errno) << '\n';
        return false;
    }
    CTableLines lines(output);
    bool written = lines.Append(m_count);
    for (size_t cell = 0; written && cell < m_nextHops.size(); ++cell) {
        written = lines.Append(m_nextHops[cell]);
    }
    written = written && lines.Flush();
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

}  // namespace waypoint_tables
