/*
 * Stores the command line and installs the signal and game event handlers before entering WinMain,
 * which itself is passed a null command line.
 */
#include "game/game.h"
#include "platform/win32/command_line.h"
#include "platform/win32/termination_signals.h"
#include "platform/win32/window.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_main.h"

int main(int argc, char** argv)
{
    win32::SetCommandLineFromArguments(argc, argv);
    win32::InstallTerminationSignalHandlers();
    ShellSetGameEventHandler(&gd::CGame::HandleAppEvent);
    return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
}
