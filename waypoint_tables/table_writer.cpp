#include "waypoint_tables/waypoint_table_builder.h"

#include "waypoint_tables/row_workers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

// The table file: one decimal value per line, each line ending in CR LF as the table files always
// have, the waypoint count first and then the table row by row. The lines are cut into blocks of
// whole rows; the length of every block is counted first, which places each block in the file, and
// then the workers format blocks into buffers of their own and write each at its place. The file is
// the same whatever the number of workers, and no buffer the size of the table is ever written.

namespace waypoint_tables {

namespace {

// Rows are grouped so that a block is a few hundred kilobytes: few writes, and still many more blocks
// than workers for a table worth spreading.
constexpr size_t kCellsPerBlock = 1 << 16;
// The longest value, "-2147483648", and its line end.
constexpr size_t kLongestLine = 13;

size_t LineLength(int32_t value)
{
    size_t digits = value < 0 ? 2 : 1;
    for (uint32_t rest = value < 0 ? 0u - uint32_t(value) : uint32_t(value); rest >= 10; rest /= 10) {
        ++digits;
    }
    return digits + 2;
}

size_t LinesLength(const int32_t* values, size_t count)
{
    size_t length = 0;
    for (size_t index = 0; index < count; ++index) {
        length += LineLength(values[index]);
    }
    return length;
}

// The lines of the values, in text (resized to fit them).
void FormatLines(const int32_t* values, size_t count, std::string& text)
{
    text.resize(count * kLongestLine);
    char* end = text.data();
    for (size_t index = 0; index < count; ++index) {
        end = std::to_chars(end, end + kLongestLine, values[index]).ptr;
        *end++ = '\r';
        *end++ = '\n';
    }
    text.resize(size_t(end - text.data()));
}

// False, with errno set, unless every byte is written at the offset.
bool WriteAt(int file, const std::string& text, off_t offset)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::pwrite(file, text.data() + done, text.size() - done, offset + off_t(done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        done += size_t(written);
    }
    return true;
}

}  // namespace

bool CWaypointTableBuilder::WriteTable(const char* outputPath, std::ostream& diagnostics) const
{
    const int file = ::open(outputPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        diagnostics << "wayforge: cannot create " << outputPath << ": " << std::strerror(errno) << '\n';
        return false;
    }
    const size_t rowCells = size_t(m_count);
    const int32_t rowsPerBlock = int32_t(std::max<size_t>(1, kCellsPerBlock / std::max<size_t>(1, rowCells)));
    const int32_t blockCount = (m_count + rowsPerBlock - 1) / rowsPerBlock;
    const int32_t workers = std::max(1, std::min(WorkerCount(), blockCount));
    const auto blockCells = [this, rowsPerBlock, rowCells](int32_t block) {
        return size_t(std::min(rowsPerBlock, m_count - block * rowsPerBlock)) * rowCells;
    };
    const auto blockValues = [this, rowsPerBlock](int32_t block) { return &m_nextHops[Cell(block * rowsPerBlock, 0)]; };

    // Block b starts at offsets[b]; the count's line comes first.
    std::vector<off_t> offsets(size_t(blockCount) + 1, 0);
    ForEachRowOnWorkers(blockCount, workers, [&](int32_t, int32_t block) {
        offsets[size_t(block) + 1] = off_t(LinesLength(blockValues(block), blockCells(block)));
    });
    offsets[0] = off_t(LineLength(m_count));
    for (size_t block = 1; block < offsets.size(); ++block) {
        offsets[block] += offsets[block - 1];
    }

    std::vector<std::string> buffers(static_cast<size_t>(workers));
    std::atomic<int> writeError{0};
    FormatLines(&m_count, 1, buffers.front());
    if (!WriteAt(file, buffers.front(), 0)) {
        writeError = errno;
    }
    ForEachRowOnWorkers(blockCount, workers, [&](int32_t worker, int32_t block) {
        std::string& text = buffers[size_t(worker)];
        FormatLines(blockValues(block), blockCells(block), text);
        if (writeError == 0 && !WriteAt(file, text, offsets[size_t(block)])) {
            writeError = errno;
        }
    });

    int error = writeError;
    if (::close(file) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        // A cut-off table would load as direct hops to every destination past the cut.
        std::remove(outputPath);
        diagnostics << "wayforge: cannot write " << outputPath << ": " << std::strerror(error) << '\n';
        return false;
    }
    return true;
}

}  // namespace waypoint_tables
