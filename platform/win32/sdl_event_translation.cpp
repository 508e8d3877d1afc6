/*
 * Drains SDL's event queue and posts the matching window messages, which PeekMessageA later hands
 * out. Each translator first looks up the layer's window from SDL's window id and drops the event
 * if there is none. Modifier flags for mouse messages are read from SDL at translation time, not
 * from the event. The files of a drop are the one state kept between events: they gather in
 * g_dropNames until the drop completes.
 */
#include "platform/win32/sdl_event_translation.h"

#include "platform/win32/cursor.h"
#include "platform/win32/dropped_files.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/scan_codes.h"
#include "platform/win32/window_registry.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace {

// Files of a drop in progress, until SDL reports it complete.
std::vector<std::string> g_dropNames;

WPARAM MouseKeyFlags(Uint32 buttons)
{
    const SDL_Keymod modifiers = SDL_GetModState();
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK) {
        flags |= MK_LBUTTON;
    }
    if (buttons & SDL_BUTTON_RMASK) {
        flags |= MK_RBUTTON;
    }
    if (modifiers & KMOD_SHIFT) {
        flags |= MK_SHIFT;
    }
    if (modifiers & KMOD_CTRL) {
        flags |= MK_CONTROL;
    }
    return flags;
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    const HWND window = win32::detail::WindowFromSdlId(event.windowID);
    if (!window) {
        return;
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The capture is brought up to date as soon as the event is translated, before the program
        // reads the WM_ACTIVATE posted next.
        win32::UpdateMouseCapture();
        PostMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        win32::UpdateMouseCapture();
        PostMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        PostMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The event carries only the new size; whether the window is maximised is read from its
        // current flags.
        SDL_Window* sdl = SDL_GetWindowFromID(event.windowID);
        const bool maximised = sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MAXIMIZED);
        PostMessageA(window, WM_SIZE, maximised ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(event.data1, event.data2));
        break;
    }
    default:
        break;
    }
}

void TranslateKeyEvent(const SDL_KeyboardEvent& key)
{
    const HWND window = win32::detail::WindowFromSdlId(key.windowID);
    // Keys without a key index are dropped, as the message would carry scan code 0 and could not
    // be told apart.
    if (!window || win32::KeyIndexFromSdlScancode(key.keysym.scancode) == 0) {
        return;
    }
    // The Alt keys are named besides the modifier because SDL has already cleared it when Alt
    // itself is released; that release must still be a system message.
    const bool system = (key.keysym.mod & KMOD_ALT) || key.keysym.scancode == SDL_SCANCODE_LALT ||
                        key.keysym.scancode == SDL_SCANCODE_RALT || key.keysym.scancode == SDL_SCANCODE_F10;
    const bool down = key.type == SDL_KEYDOWN;
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    PostMessageA(window, message, 0, win32::detail::KeyMessageLParam(key));
}

void TranslateButtonEvent(const SDL_MouseButtonEvent& button)
{
    const HWND window = win32::detail::WindowFromSdlId(button.windowID);
    if (!window) {
        return;
    }
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    UINT message = 0;
    if (button.button == SDL_BUTTON_LEFT) {
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    }
    if (button.button == SDL_BUTTON_RIGHT) {
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    }
    // Buttons other than left and right have no message here and are dropped.
    if (message == 0) {
        return;
    }
    PostMessageA(window, message, MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr)), MAKELPARAM(button.x, button.y));
}

void TranslateWheelEvent(const SDL_MouseWheelEvent& wheel)
{
    const HWND window = win32::detail::WindowFromSdlId(wheel.windowID);
    if (!window || wheel.y == 0) {
        return;
    }
    // SDL negates the amounts of a flipped wheel; this turns them back to the usual direction.
    const int steps = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    int x = 0, y = 0;
    const Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
    // The cast to WORD keeps a negative delta within its 16 bits: one step down is -120, stored as
    // 0xFF88. The position is in screen coordinates, unlike in the other mouse messages.
    const WPARAM wParam = (static_cast<WPARAM>(static_cast<WORD>(steps * WHEEL_DELTA)) << 16) | MouseKeyFlags(buttons);
    PostMessageA(window, WM_MOUSEWHEEL, wParam, MAKELPARAM(x, y));
}

void FinishDrop(std::uint32_t sdlWindowId)
{
    const HWND window = win32::detail::WindowFromSdlId(sdlWindowId);
    const win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    // The drop is built only once a window is known to accept it and there are names to pass.
    if (record && record->acceptsFiles && !g_dropNames.empty()) {
        PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(win32::MakeDrop(g_dropNames)), 0);
    }
    // Cleared even when nothing was posted, so refused files do not join the next drop.
    g_dropNames.clear();
}

}  // namespace

namespace win32::detail {

LPARAM KeyMessageLParam(const SDL_KeyboardEvent& key)
{
    const int keyIndex = KeyIndexFromSdlScancode(key.keysym.scancode);
    const bool up = key.type == SDL_KEYUP;
    // The KF_ flags are defined for the high word, hence the shifts by 16. Key index 0xC8 pressed
    // without Alt gives scan code 0x48 and the extended bit, 0x01480001; its release adds bits 30
    // and 31, 0xC1480001.
    DWORD value = 1;
    value |= static_cast<DWORD>(keyIndex & 0x7F) << 16;
    if (keyIndex & kExtendedKeyIndex) {
        value |= static_cast<DWORD>(KF_EXTENDED) << 16;
    }
    if (key.keysym.mod & KMOD_ALT) {
        value |= static_cast<DWORD>(KF_ALTDOWN) << 16;
    }
    if (key.repeat || up) {
        value |= static_cast<DWORD>(KF_REPEAT) << 16;
    }
    if (up) {
        value |= static_cast<DWORD>(KF_UP) << 16;
    }
    return static_cast<LPARAM>(value);
}

void TranslateSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKeyEvent(event.key);
        break;
    case SDL_MOUSEMOTION: {
        const HWND window = WindowFromSdlId(event.motion.windowID);
        if (window) {
            PostMessageA(window, WM_MOUSEMOVE, MouseKeyFlags(event.motion.state),
                         MAKELPARAM(event.motion.x, event.motion.y));
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButtonEvent(event.button);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheelEvent(event.wheel);
        break;
    case SDL_DROPBEGIN:
        // Drops names left over from a drop that never completed.
        g_dropNames.clear();
        break;
    case SDL_DROPFILE:
        if (event.drop.file) {
            g_dropNames.emplace_back(event.drop.file);
            // SDL leaves the string to the receiver of the event, so it is freed once the name has
            // been copied.
            SDL_free(event.drop.file);
        }
        break;
    case SDL_DROPCOMPLETE:
        FinishDrop(event.drop.windowID);
        break;
    default:
        break;
    }
}

void PumpSdlEvents()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        return;
    }
    SDL_PumpEvents();
    SDL_Event event;
    // Removes events of every type, also those without a translation, so the queue is empty
    // afterwards.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        TranslateSdlEvent(event);
    }
}

}  // namespace win32::detail
