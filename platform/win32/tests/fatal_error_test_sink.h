#pragma once

#include "platform/win32/fatal_error.h"

#include <stdexcept>
#include <string>

// A fatal-error sink for tests: the fatal error becomes an exception that carries text and exit code.
namespace win32::testing {

struct FatalErrorRaised : std::runtime_error {
    FatalErrorRaised(const char* text, int code) : std::runtime_error(text), exitCode(code) {}
    int exitCode;
};

inline void ThrowingSink(const char* text, int exitCode)
{
    throw FatalErrorRaised(text, exitCode);
}

// Installs the throwing sink for the lifetime of the object.
class ScopedThrowingSink {
public:
    ScopedThrowingSink() : m_previous(SetFatalErrorSink(&ThrowingSink)) {}
    ~ScopedThrowingSink() { SetFatalErrorSink(m_previous); }
    ScopedThrowingSink(const ScopedThrowingSink&) = delete;
    ScopedThrowingSink& operator=(const ScopedThrowingSink&) = delete;

private:
    FatalErrorSink m_previous;
};

}  // namespace win32::testing
