#pragma once
// A bare Lua 5.2 state for reading generated scripts without the game: the standard libraries, and
// whatever fakes the test defines in Lua before it runs a script.

#include <lua.hpp>

#include <string>

namespace content::testing {

class CBareLua {
public:
    CBareLua();
    ~CBareLua();
    CBareLua(const CBareLua&) = delete;
    CBareLua& operator=(const CBareLua&) = delete;

    // Runs Lua text or a file; false with the message in Error().
    bool Run(const std::string& text);
    bool RunFile(const std::string& path);
    // The value of a Lua expression as a number or a text (evaluated by a "return").
    double Number(const std::string& expression);
    std::string Text(const std::string& expression);
    bool Boolean(const std::string& expression);

    const std::string& Error() const { return m_error; }

private:
    bool Finish(int status);
    bool Evaluate(const std::string& expression);

    lua_State* m_state;
    std::string m_error;
};

}  // namespace content::testing
