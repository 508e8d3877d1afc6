/*
 * Converts between DOS date words, Unix seconds and FILETIME ticks with integer arithmetic. A DOS
 * date is split into fields, counted in days from 1970 and passed on through Unix seconds to
 * ticks. That direction applies no time zone, while UnixTimeToDosDateTime writes local time, so
 * the two are inverses just where local time is UTC.
 */
#include "presentation/archive_time.h"

namespace gd {

namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kFileTimeEpochOffset = 11644473600;

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // The year is counted from March, which puts the leap day last. For 2000-03-01, era is 5 and
    // dayOfYear and dayOfEra are 0, so the result is 5 * 146097 - 719468 = 11017.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

std::uint64_t UnixTimeToFileTime(std::int64_t seconds)
{
    // Times before 1601 have no FILETIME and give 0.
    const std::int64_t sinceFileTimeEpoch = seconds + kFileTimeEpochOffset;
    return sinceFileTimeEpoch < 0 ? 0 : static_cast<std::uint64_t>(sinceFileTimeEpoch) * kTicksPerSecond;
}

std::int64_t FileTimeToUnixTime(std::uint64_t fileTime)
{
    // Dividing before subtracting drops the fraction towards the earlier second, before 1970 too.
    return static_cast<std::int64_t>(fileTime / kTicksPerSecond) - kFileTimeEpochOffset;
}

std::uint64_t DosDateTimeToFileTime(std::uint32_t dosDateTime)
{
    const unsigned date = dosDateTime >> 16;
    const unsigned time = dosDateTime & 0xFFFF;
    const unsigned year = 1980 + (date >> 9);
    const unsigned month = (date >> 5) & 0x0F;
    const unsigned day = date & 0x1F;
    const unsigned hour = time >> 11;
    const unsigned minute = (time >> 5) & 0x3F;
    // Five bits of two-second steps can reach 62, hence the check on seconds below.
    const unsigned second = (time & 0x1F) * 2;
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
        return 0;
    }
    const std::int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return UnixTimeToFileTime(seconds);
}

std::uint32_t UnixTimeToDosDateTime(std::time_t seconds)
{
    std::tm local{};
    if (!localtime_r(&seconds, &local) || local.tm_year < 80) {
        return (1u << 5 | 1u) << 16;
    }
    if (local.tm_year > 207) {
        return 0xFF9FBF7D;  // the last moment the format holds, 2107-12-31 23:59:58
    }
    // For 2000-03-01 12:30:10 the date is 20 << 9 | 3 << 5 | 1 = 0x2861 and the time 12 << 11 | 30
    // << 5 | 5 = 0x63C5.
    const std::uint32_t date =
        static_cast<std::uint32_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    const std::uint32_t time = static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return date << 16 | time;
}

}  // namespace gd
