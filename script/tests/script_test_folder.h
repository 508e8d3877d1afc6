#pragma once

#include "script/scripting.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A private run folder for one test: a temporary directory holding scripts/, made the working
// directory for the test's lifetime (the host opens ".\scripts\..." relative to it).
class ScriptTestFolder {
public:
    ScriptTestFolder() : m_previous(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "skarnholm-script-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        m_root = pattern;
        std::filesystem::create_directory(m_root / "scripts");
        std::filesystem::current_path(m_root);
    }
    ~ScriptTestFolder()
    {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    ScriptTestFolder(const ScriptTestFolder&) = delete;
    ScriptTestFolder& operator=(const ScriptTestFolder&) = delete;

    // Copies the game's own scripts (content/scripts of the checkout) into scripts/.
    void CopyGameScripts() const
    {
        const std::filesystem::path source = m_previous / ".." / "content" / "scripts";
        for (const auto& entry : std::filesystem::directory_iterator(source)) {
            std::filesystem::copy_file(entry.path(), m_root / "scripts" / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    void Write(const std::string& relativePath, const std::string& text) const
    {
        std::ofstream(m_root / relativePath, std::ios::binary) << text;
    }

    std::string Read(const std::string& relativePath) const
    {
        std::ifstream in(m_root / relativePath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};

// Runs a chunk of Lua in the host's state; the test fails on a Lua error.
inline void RunLua(const std::string& chunk)
{
    lua_State* state = gd::GetScripting().m_pLuaState;
    if (luaL_dostring(state, chunk.c_str()) != LUA_OK) {
        ADD_FAILURE() << lua_tostring(state, -1);
        lua_pop(state, 1);
    }
}
