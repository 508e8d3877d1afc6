#pragma once

// Splits a command line into arguments: cut at characters below "!" (space and control characters)
// outside double quotes, a double quote toggling the quoted state. An argument that begins with a
// double quote starts after it, and a double quote at its end is dropped; other quotes stay.
// Returns one block, the pointer table (with a null after the last argument) followed by the texts,
// to be freed with ShellFreeCommandLine; count receives the number of arguments.
char** ShellParseCommandLine(const char* commandLine, int* count);
void ShellFreeCommandLine(char** arguments);
