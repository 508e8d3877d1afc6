#pragma once

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/raster.h"
#include "skel/shell_menu.h"
#include "skel/shell_menu_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The debug menu over the engine's memory functions, with a charset table that records what is made
// and printed: charsets are numbered handles, 8 × 14 pixel characters. The menu starts from scratch.
namespace shell_testing {

struct CreatedCharset {
    SShellColour foreground, background;
};

struct PrintedText {
    int charset;  // 1 for the first charset made, and so on; 0 for one the test passed itself
    std::string text;
    std::int32_t x, y;
    bool skipBlanks;
};

struct CharsetRecord {
    std::vector<CreatedCharset> created;
    std::vector<PrintedText> printed;
    int destroyed = 0;
    int flushes = 0;
    int refuseCreateAt = 0;  // the creation (1, 2, ...) to refuse; 0: none
};

inline CharsetRecord& Charsets()
{
    static CharsetRecord record;
    return record;
}

// Handles 1, 2, ... are the charsets made; kOwnCharset stands for one the caller brings.
inline int g_charsetHandles[16];
inline int g_ownCharset;

inline int HandleNumber(ShellCharset charset)
{
    for (int i = 0; i < 16; ++i) {
        if (charset == &g_charsetHandles[i]) {
            return i + 1;
        }
    }
    return 0;
}

inline const SShellCharsetCalls kRecordingCharsets{
    [](const SShellColour* foreground, const SShellColour* background) -> ShellCharset {
        CharsetRecord& record = Charsets();
        const std::size_t number = record.created.size() + 1;
        if (static_cast<int>(number) == record.refuseCreateAt || number > 16) {
            return nullptr;
        }
        record.created.push_back(CreatedCharset{*foreground, *background});
        return &g_charsetHandles[number - 1];
    },
    [](ShellCharset) {
        ++Charsets().destroyed;
        return 1;
    },
    [](ShellCharset charset, SShellCharsetDesc* desc) -> ShellCharset {
        *desc = SShellCharsetDesc{8, 14, 9, 15, 91};
        return charset;
    },
    [](ShellCharset charset, const char*, std::int32_t, std::int32_t) { return charset; },
    [](ShellCharset charset, const char* text, std::int32_t x, std::int32_t y, bool skipBlanks) {
        Charsets().printed.push_back(PrintedText{HandleNumber(charset), text, x, y, skipBlanks});
        return charset;
    },
    [] { ++Charsets().flushes; },
    [](std::int32_t*, std::int32_t*) { return 0; },
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ox::EngineInit(nullptr, 0, 0x400000), 1);
        Charsets() = CharsetRecord{};
        ShellSetCharsetCalls(&kRecordingCharsets);
        ShellMenuReset();
    }

    void TearDown() override
    {
        ShellMenuClose();
        ShellSetCharsetCalls(nullptr);
        ox::EngineTerm();
    }

    // A camera whose frame buffer has the given number of 14-pixel text rows and is 640 pixels wide.
    ox::Camera* CameraOfRows(std::int32_t rows)
    {
        m_raster = ox::Raster{};
        m_raster.width = 640;
        m_raster.height = rows * 14;
        m_camera = ox::Camera{};
        m_camera.frameBuffer = &m_raster;
        m_camera.nearPlane = 1.0f;
        return &m_camera;
    }

    static void Key(EShellEvent event, std::int32_t code)
    {
        SShellKey key{0, code};
        ShellMenuKeyHandler(event, &key);
    }

    static void Press(std::int32_t code)
    {
        Key(kEventKeyDown, code);
        Key(kEventKeyUp, code);
    }

    static std::string CurrentName()
    {
        const SShellMenuEntry* current = ShellMenu().current;
        return current ? current->szName : "(none)";
    }

    ox::Raster m_raster{};
    ox::Camera m_camera{};
};

// An entry callback that answers "disabled" when asked whether the entry is enabled, and takes every change.
inline int Disabled(int query)
{
    return query == 1 ? 0 : 1;
}

}  // namespace shell_testing
