/*
 * Declares the table of text functions and the local functions that fill some of its slots.
 * Callers reach a function through its slot, so a library function and a local one with the same
 * signature are interchangeable there.
 */
#pragma once

#include <cstdarg>
#include <cstddef>

namespace ox {

// The text functions every engine module goes through, one slot each, in this order.
struct StringFunctions {
    // Takes no buffer size: the caller provides room for the whole result and its terminating
    // zero.
    int (*format)(char* buffer, const char* format, ...);
    int (*formatList)(char* buffer, const char* format, va_list arguments);
    char* (*copy)(char* destination, const char* source);
    // Filled with strncpy, which writes no terminating zero when the source has count characters
    // or more.
    char* (*copyAtMost)(char* destination, const char* source, std::size_t count);
    char* (*append)(char* destination, const char* source);
    // The count limits what is taken from the source, not the size of the destination.
    char* (*appendAtMost)(char* destination, const char* source, std::size_t count);
    char* (*findLastChar)(const char* text, int c);
    char* (*findChar)(const char* text, int c);
    char* (*findSubstring)(const char* text, const char* wanted);
    int (*compare)(const char* a, const char* b);
    int (*compareAtMost)(const char* a, const char* b, std::size_t count);
    int (*compareNoCase)(const char* a, const char* b);
    std::size_t (*length)(const char* text);
    char* (*toUpper)(char* text);
    char* (*toLower)(char* text);
    // Filled with strtok, which writes zeros into the text and remembers its place, so a null text
    // continues the previous one.
    char* (*tokenize)(char* text, const char* separators);
    int (*scan)(const char* text, const char* format, ...);
};

int EngineInstallStringFunctions();

int StringCompareNoCase(const char* a, const char* b);
char* StringToUpper(char* text);
char* StringToLower(char* text);
char* StringFindChar(const char* text, int c);
char* StringFindLastChar(const char* text, int c);

}  // namespace ox
