/*
 * Filters received bytes in one pass down to printable ASCII text.
 */
#include "net/peer_text.h"

namespace gd {

std::string CleanPeerText(const char* bytes, std::size_t length, std::size_t maxCharacters)
{
    std::string text;
    bool shows = false;
    // A left-out byte still counts toward maxCharacters: the bytes 1, 'A', 'B' with maxCharacters
    // 2 give "A".
    for (std::size_t k = 0; k < length && k < maxCharacters && bytes[k] != '\0'; ++k) {
        const auto character = static_cast<unsigned char>(bytes[k]);
        if (character >= ' ' && character <= '~') {
            text += static_cast<char>(character);
            shows = shows || character != ' ';
        }
    }
    return shows ? text : std::string();
}

}  // namespace gd
