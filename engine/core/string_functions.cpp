/*
 * Fills the engine instance's table of text functions, mostly with the C library's own and
 * otherwise with the local versions below. Installing writes through the engine instance, so that
 * must exist first, and replaces the whole table at once. The local case functions change only the
 * letters A to Z and ignore the locale.
 */
#include "engine/core/string_functions.h"

#include <cstdio>
#include <cstring>

#include "engine/core/engine_instance.h"

namespace ox {

namespace {

// The C++ library overloads strstr for const and non-const text; the slot takes the C form.
char* FindSubstring(const char* text, const char* wanted)
{
    return const_cast<char*>(std::strstr(text, wanted));
}

// Works in place, adding the shift to characters from first to last: 'a' to 'z' with -32 turns 'b'
// (98) into 'B' (66).
char* MapCharacters(char* text, char first, char last, int shift)
{
    if (text == nullptr) {
        return nullptr;
    }
    for (char* c = text; *c != '\0'; ++c) {
        if (*c >= first && *c <= last) {
            *c = static_cast<char>(*c + shift);
        }
    }
    return text;
}

// The signed result makes bytes above 127 sort below the letters, whatever the sign of plain char.
signed char FoldToLower(char c)
{
    return static_cast<signed char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

}  // namespace

int EngineInstallStringFunctions()
{
    // The initialisers go by position and must follow the slot order; copy and append have the
    // same type, so swapping them would still compile.
    engineInstance->stringFunctions = StringFunctions{
        &std::sprintf,       &std::vsprintf,  &std::strcpy,   &std::strncpy, &std::strcat,  &std::strncat,
        &StringFindLastChar, &StringFindChar, &FindSubstring, &std::strcmp,  &std::strncmp, &StringCompareNoCase,
        &std::strlen,        &StringToUpper,  &StringToLower, &std::strtok,  &std::sscanf,
    };
    return 1;
}

int StringCompareNoCase(const char* a, const char* b)
{
    // A null on either side counts as equal, even against a text that is not empty.
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    for (;; ++a, ++b) {
        const signed char left = FoldToLower(*a);
        const signed char right = FoldToLower(*b);
        if (left != right) {
            return left - right;
        }
        // Both characters are equal here, so one zero means that both texts have ended.
        if (left == 0) {
            return 0;
        }
    }
}

char* StringToUpper(char* text)
{
    return MapCharacters(text, 'a', 'z', 'A' - 'a');
}

char* StringToLower(char* text)
{
    return MapCharacters(text, 'A', 'Z', 'a' - 'A');
}

char* StringFindChar(const char* text, int c)
{
    for (;; ++text) {
        // Tested before the end of the text, so a search for 0 finds the terminator instead of
        // failing.
        if (*text == static_cast<char>(c)) {
            return const_cast<char*>(text);
        }
        if (*text == '\0') {
            return nullptr;
        }
    }
}

char* StringFindLastChar(const char* text, int c)
{
    const char* found = nullptr;
    for (;; ++text) {
        if (*text == static_cast<char>(c)) {
            found = text;
        }
        if (*text == '\0') {
            return const_cast<char*>(found);
        }
    }
}

}  // namespace ox
