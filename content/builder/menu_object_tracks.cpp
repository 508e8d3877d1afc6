/*
 * Builds the menu's moving parts as scenes of rectangles and texts, and for each a track that sets
 * its children keyframe by keyframe. The two halves meet in child indexes: MakeBackdrop and
 * MakeMenuObject add children in a fixed order, and BackdropTrack and ObjectTrack address them by
 * number, so a change of order in one needs the same change in the other. The object has to be
 * made before its track, because showing or hiding a child reads its depth from the object. Most
 * shapes come from the shared CMenuShapes under keys of kind and size; the cars are drawn
 * directly.
 */
#include "content/builder/menu_object_tracks.h"

#include "content/builder/menu_objects.h"
#include "engine/toolkit2d/object2d.h"

namespace content {

namespace {

constexpr SMenuColour kEdge{90, 120, 170, 255};
constexpr SMenuColour kInside{10, 14, 22, 230};
constexpr SMenuColour kMark{194, 186, 50, 255};
constexpr float kBandWidth = 160.0f;
// 33 keyframes make 32 steps of 0.125 s, which gives the 4 s.
constexpr std::int32_t kBandKeyframes = 33;  // 4 s across the screen
constexpr float kKnobWidth = 10.0f;
constexpr float kBarInset = 2.0f;

// Sizes are cut to whole units, and neither colour nor position enters the key. A kind must
// therefore stand for one colour and one place, since the first shape made under a key decides how
// later ones look.
std::string SizeKey(const char* kind, float w, float h)
{
    return std::string(kind) + ":" + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h));
}

ox::Object2D* Framed(CMenuShapes& shapes, float w, float h)
{
    return shapes.Shape(SizeKey("frame", w, h),
                        [&](ox::Object2D* shape) { FillFramed(shape, w, h, 2.0f, kEdge, kInside); });
}

ox::Object2D* Filled(CMenuShapes& shapes, const char* kind, float x, float y, float w, float h,
                     const SMenuColour& colour)
{
    return shapes.Shape(SizeKey(kind, w, h), [&](ox::Object2D* shape) { FillRect(shape, x, y, w, h, colour); });
}

// A car seen from the side, longer and taller by class, with its name above.
ox::Object2D* MakeCar(const SMenuRect& rect, std::int32_t vehicleClass)
{
    // The class indexes this array unchecked, so it must be 0 to 2.
    const char* const names[3] = {"Light Car", "Medium Car", "Heavy Car"};
    // Classes 0, 1 and 2 give bodies of 120 x 26, 150 x 34 and 180 x 42.
    const float length = 120.0f + 30.0f * static_cast<float>(vehicleClass);
    const float height = 26.0f + 8.0f * static_cast<float>(vehicleClass);
    const float left = (rect.w - length) / 2.0f;
    ox::Object2D* car = ox::Scene2DCreate();
    ox::Object2D* body = AddChild(car, ox::Shape2DCreate());
    FillRect(body, left, 30.0f, length, height, SMenuColour{120, 140, 170, 255});
    FillRect(body, left + length * 0.3f, 30.0f + height, length * 0.4f, height * 0.6f, SMenuColour{80, 100, 130, 255});
    // The wheels reach from y 18 to 42, over the body's lowest 12 units, so they are added after
    // it.
    FillRect(body, left + 10.0f, 18.0f, 24.0f, 24.0f, SMenuColour{30, 30, 34, 255});
    FillRect(body, left + length - 34.0f, 18.0f, 24.0f, 24.0f, SMenuColour{30, 30, 34, 255});
    AddChild(car, MakeText(names[vehicleClass], EMenuFont::kCaption, 16.0f, rect.w / 2.0f, rect.h - 20.0f, true,
                           SMenuColour{255, 255, 255, 255}));
    return car;
}

ox::Object2D* MakeGreyedSpawn(CMenuShapes& shapes, const SMenuRect& rect)
{
    ox::Object2D* greyed = ox::Scene2DCreate();
    AddChild(greyed, shapes.Shape(SizeKey("greyed", rect.w, rect.h), [&](ox::Object2D* shape) {
        FillFramed(shape, rect.w, rect.h, 2.0f, SMenuColour{70, 74, 80, 255}, SMenuColour{30, 32, 36, 230});
    }));
    AddChild(greyed, MakeCaption(SpawnButton().caption, rect.w, rect.h, SMenuColour{110, 114, 120, 255}));
    return greyed;
}

}  // namespace

ox::Object2D* MakeBackdrop(CMenuShapes& shapes)
{
    // The gradient is child 0 and the band child 1, the one BackdropTrack moves. Both are drawn
    // from y = -768 up to 0, so the band's track needs no vertical offset.
    ox::Object2D* backdrop = ox::Scene2DCreate();
    AddChild(backdrop, shapes.Shape("backdrop", [](ox::Object2D* shape) {
        FillGradient(shape, 0.0f, -kMenuHeight, kMenuWidth, kMenuHeight, SMenuColour{6, 8, 14, 255},
                     SMenuColour{24, 34, 52, 255});
    }));
    AddChild(backdrop,
             Filled(shapes, "band", 0.0f, -kMenuHeight, kBandWidth, kMenuHeight, SMenuColour{255, 255, 255, 8}));
    return backdrop;
}

CMenuTrack BackdropTrack(ox::Object2D* backdrop)
{
    CMenuTrack track(kBandKeyframes, backdrop);
    for (std::int32_t k = 0; k < kBandKeyframes; ++k) {
        const float across = static_cast<float>(k) / static_cast<float>(kBandKeyframes - 1);
        // The band starts at x = -160 and ends at 1024, both just outside the screen, so its
        // return to the start is not seen. Each step is 1184 / 32 = 37 units.
        track.Move(k, 1, ScaleThenMove(1.0f, 1.0f, -kBandWidth + across * (kMenuWidth + kBandWidth), 0.0f));
    }
    return track;
}

ox::Object2D* MakeMenuObject(CMenuShapes& shapes, const SMenuObject& object)
{
    const SMenuRect& rect = object.rect;
    ox::Object2D* made = ox::Scene2DCreate();
    switch (object.kind) {
    case EMenuObject::kCheck:
        AddChild(made, Framed(shapes, rect.w, rect.h));
        AddChild(made, Filled(shapes, "mark", 6.0f, 6.0f, rect.w - 12.0f, rect.h - 12.0f, kMark));
        break;
    case EMenuObject::kScrollBar:
        AddChild(made, Framed(shapes, rect.w, rect.h));
        // Drawn from its own (0, 0) at full length, so that the track's scaling keeps the left end
        // still; the track's matrix adds the inset.
        AddChild(made, Filled(shapes, "fill", 0.0f, 0.0f, rect.w - 2.0f * kBarInset, rect.h - 2.0f * kBarInset,
                              SMenuColour{60, 84, 126, 255}));
        AddChild(made, Filled(shapes, "knob", 0.0f, 0.0f, kKnobWidth, rect.h + 6.0f, kMark));
        break;
    case EMenuObject::kVehicle:
        for (std::int32_t vehicleClass = 0; vehicleClass < 3; ++vehicleClass) {
            AddChild(made, MakeCar(rect, vehicleClass));
        }
        break;
    case EMenuObject::kSpawn: {
        AddChild(made, MakeGreyedSpawn(shapes, rect));
        ox::Object2D* button = MakeButton(shapes, SpawnButton());
        // MakeButton has already moved the button to its screen rectangle. The parent is placed
        // there below, so without this reset the offset would count twice.
        ox::Object2DSetIdentity(button);
        AddChild(made, button);
        break;
    }
    }
    PlaceAt(made, rect);
    return made;
}

CMenuTrack ObjectTrack(const SMenuObject& object, ox::Object2D* made)
{
    const SMenuRect& rect = object.rect;
    switch (object.kind) {
    case EMenuObject::kScrollBar: {
        CMenuTrack track(kMenuScrollPositions, made);
        const float inside = rect.w - 2.0f * kBarInset;
        for (std::int32_t i = 0; i < kMenuScrollPositions; ++i) {
            // The fill ends at the far edge of the position's segment and the knob is centred on
            // the segment. With 100 positions and a bar 204 wide (200 inside), i = 49 fills 100
            // units and puts the knob's left edge at 2 + 99 - 5 = 96.
            const float share = static_cast<float>(i + 1) / static_cast<float>(kMenuScrollPositions);
            const float middle = (static_cast<float>(i) + 0.5f) / static_cast<float>(kMenuScrollPositions);
            track.Move(i, 1, ScaleThenMove(share, 1.0f, kBarInset, kBarInset));
            track.Move(i, 2, ScaleThenMove(1.0f, 1.0f, kBarInset + middle * inside - kKnobWidth / 2.0f, -3.0f));
        }
        return track;
    }
    case EMenuObject::kVehicle: {
        CMenuTrack track(3, made);
        for (std::int32_t k = 0; k < 3; ++k) {
            for (std::int32_t child = 0; child < 3; ++child) {
                // Every keyframe sets all three cars, so a jump to any of them leaves just one
                // showing, whatever was shown before.
                track.Show(k, child, child == k);
            }
        }
        return track;
    }
    case EMenuObject::kCheck:
    case EMenuObject::kSpawn:
        break;
    }
    // Two states: the second child shows only in the second keyframe; a spawn object's first child,
    // the greyed button, only in the first.
    CMenuTrack track(2, made);
    // A check's frame, child 0, gets no record, so neither state changes it.
    const bool spawn = object.kind == EMenuObject::kSpawn;
    for (std::int32_t k = 0; k < 2; ++k) {
        track.Show(k, 1, k == 1);
        if (spawn) {
            track.Show(k, 0, k == 0);
        }
    }
    return track;
}

SMenuRect ScrollSegmentRect(const SMenuRect& bar, std::int32_t position)
{
    // Positions count from 0 and the segments adjoin: on a bar 200 wide with 100 positions,
    // position 10 covers 20 to 22 from the left end.
    const float width = bar.w / static_cast<float>(kMenuScrollPositions);
    return SMenuRect{bar.x + width * static_cast<float>(position), bar.y - 4.0f, width, bar.h + 8.0f};
}

}  // namespace content
