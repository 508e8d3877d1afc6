#pragma once

#include "platform/netlib/statistics.h"

#include <string>
#include <vector>

// The network statistics overlay's text of one connection's counts, at three levels of detail:
// 0 the totals, 1 a line per main count, 2 and above every count, per priority where kept so.
namespace gd {

// A statistics text is printed in rows of at most this many characters.
constexpr std::size_t kStatisticsRowCharacters = 256;

std::string StatisticsToText(const netlib::Statistics* record, int verbosity);
// The rows a text is printed in: one per line, and one per kStatisticsRowCharacters of a longer line.
std::vector<std::string> StatisticsRows(const std::string& text);

}  // namespace gd
