#pragma once
// The generated "data/ui/fullmenu.anm" read by the animation player as the menus read it: the 2D
// toolkit on a camera of the screen's size with the menus' 4:3 view window, interpolation on for every
// sub-animation, the scene scaled and moved onto the screen, and a handler in front of the default one
// that keeps the names of the user messages posted.

#include "engine/anim2d/animation2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace content::testing {

class MenuAnimationTest : public ox::test::Toolkit2DTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads the menu again for a screen of that size.
    void Open(std::int32_t width, std::int32_t height);
    std::int32_t LabelIndex(std::int32_t type, const std::string& name);
    void Post(std::int32_t type, std::int32_t target, std::int32_t a, std::int32_t b);
    // Frames of 1/60 s as the menus run them: time, update, messages.
    void Play(float seconds);
    // The menus' go-to-label to the screens' track, then one frame.
    void GoTo(const std::string& frame);
    void PointAt(float x, float y);  // window pixels from the top-left corner
    void Press();
    void Release();
    // The user messages' label names handled since the last call.
    std::vector<std::string> TakePosted();
    // Called with each user message's label name as it is handled, before the default handler.
    void OnUser(std::function<void(const std::string&)> react);
    std::int32_t CurrentKeyframe(std::int32_t sub) const;
    std::int32_t SubOf(const std::string& objectPath);
    // Whether the button's object shows: it and every object above it visible.
    bool Shows(std::int32_t sub, std::int32_t button) const;
    // Each live button of each sub-animation's current frame, as (sub-animation, button).
    std::vector<std::pair<std::int32_t, std::int32_t>> LiveButtons() const;

    ox::Animation2D* m_menu = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

}  // namespace content::testing
