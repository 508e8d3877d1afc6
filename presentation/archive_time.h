#pragma once

#include <cstdint>
#include <ctime>

namespace gd {

// Archive times in the three forms the zip format and its callers use: the DOS date and time word
// pair (two-second steps, no time zone), 32-bit Unix times of the extended-timestamp extra field, and
// FILETIME values (100 ns ticks since 1601-01-01 UTC) of the entry records.

// The DOS date (high 16 bits) and time (low 16 bits) read as a calendar time; 0 when a field is out
// of range, as the platform refuses such dates.
std::uint64_t DosDateTimeToFileTime(std::uint32_t dosDateTime);

std::uint64_t UnixTimeToFileTime(std::int64_t seconds);
std::int64_t FileTimeToUnixTime(std::uint64_t fileTime);

// The DOS date and time of a Unix time in the local time zone, as zip tools write them; times before
// 1980 give 1980-01-01 00:00, times after 2107 its last moment.
std::uint32_t UnixTimeToDosDateTime(std::time_t seconds);

}  // namespace gd
