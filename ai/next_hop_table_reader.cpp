/*
 * Reads a next-hop table from text: a waypoint count, then count times count hops, stored flat in
 * file order. CTableTokens hands ReadNextHopTable one number at a time, and the first bad token or
 * value ends the reading with a refusal and its reason. A file that merely ends early still yields
 * a table, marked short. The file stays open for the caller, and whatever follows the last hop is
 * not read.
 */
#include "ai/next_hop_table_reader.h"

#include <limits>

namespace gd {

namespace {

enum class EToken {
    kNumber,
    kNotANumber,
    kEnd
};

bool IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads one white-space delimited token as a decimal integer: an optional sign, then digits, up to
// white space or the end. Digits beyond the 64-bit range make it not a number; nothing is kept but
// the value, so a token of any length costs no memory.
class CTableTokens {
public:
    explicit CTableTokens(std::FILE* file) : m_file(file) {}

    EToken Next(std::int64_t& value)
    {
        int c = std::getc(m_file);
        while (c != EOF && IsSpace(c)) {
            c = std::getc(m_file);
        }
        if (c == EOF) {
            return EToken::kEnd;
        }
        const bool negative = c == '-';
        if (c == '-' || c == '+') {
            c = std::getc(m_file);
        }
        constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
        std::uint64_t magnitude = 0;
        bool digits = false;
        bool fits = true;
        while (c != EOF && c >= '0' && c <= '9') {
            const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, so magnitude never overflows. At 922337203685477580 a
            // further 7 just reaches the limit and an 8 fails; once fits is false it stays so
            // while the remaining digits are read past.
            fits = fits && magnitude <= (kLimit - digit) / 10;
            magnitude = fits ? magnitude * 10 + digit : magnitude;
            digits = true;
            c = std::getc(m_file);
        }
        // A lone sign has no digits, and "12x" stops at a character that is not white space; both
        // are refused, and value is left untouched.
        if (!digits || !fits || (c != EOF && !IsSpace(c))) {
            return EToken::kNotANumber;
        }
        value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        return EToken::kNumber;
    }

private:
    std::FILE* m_file;
};

SNextHopTable Refused(const std::string& reason)
{
    // A fresh table is returned, so hops read before the fault are not passed on.
    SNextHopTable table;
    table.status = ENextHopTableStatus::kRefused;
    table.reason = reason;
    return table;
}

}  // namespace

SNextHopTable ReadNextHopTable(std::FILE* file, std::int32_t waypointCount)
{
    CTableTokens tokens(file);
    std::int64_t count = 0;
    const EToken first = tokens.Next(count);
    if (first == EToken::kEnd) {
        return Refused("it holds no waypoint count");
    }
    if (first == EToken::kNotANumber) {
        return Refused("its waypoint count is not a number");
    }
    // Checked before the allocation, so the graph and not the file decides how much memory the
    // table takes.
    if (count != waypointCount) {
        return Refused("it is for " + std::to_string(count) + " waypoints, the graph has " +
                       std::to_string(waypointCount));
    }
    const std::size_t cells = static_cast<std::size_t>(count) * static_cast<std::size_t>(count);
    SNextHopTable table;
    // Filling with -1 first is what makes the unread cells of a short table read as -1.
    table.hops.assign(cells, -1);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        std::int64_t value = 0;
        const EToken token = tokens.Next(value);
        if (token == EToken::kEnd) {
            table.status = ENextHopTableStatus::kShort;
            table.reason = "it ends after " + std::to_string(cell) + " of " + std::to_string(cells) +
                           " next hops; the rest read as -1";
            return table;
        }
        if (token == EToken::kNotANumber) {
            return Refused("next hop " + std::to_string(cell) + " is not a number");
        }
        // With 3 waypoints, -1 to 2 are accepted, so a stored hop other than -1 is a valid
        // waypoint index.
        if (value < -1 || value >= count) {
            return Refused("next hop " + std::to_string(cell) + " is " + std::to_string(value) + ", outside -1.." +
                           std::to_string(count - 1));
        }
        table.hops[cell] = static_cast<std::int32_t>(value);
    }
    table.status = ENextHopTableStatus::kComplete;
    return table;
}

}  // namespace gd
