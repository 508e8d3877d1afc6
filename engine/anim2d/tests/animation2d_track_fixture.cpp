/*
 * Builds the plain scene and the three-keyframe track that animation tests share. Each keyframe
 * holds a move, a fade and a show record, in that order, and tests pick them by index.
 */
#include "engine/anim2d/tests/animation2d_track_fixture.h"

#include "engine/toolkit2d/object2d.h"

namespace ox::test {

Object2D* MakeFixtureScene()
{
    Object2D* scene = Scene2DCreate();
    for (std::int32_t i = 0; i < kFixtureChildren; ++i) {
        Scene2DAddShape(scene);
    }
    return scene;
}

Animation2DKeyframe* MakeFixtureKeyframe(std::int32_t i)
{
    Animation2DKeyframe* keyframe = Animation2DKeyframeCreate(100 + i);
    Animation2DKeyframeRecord move{};
    move.parts = kAnimation2DPartMatrix;
    move.child = 0;
    // An identity matrix apart from the position, so x alone tells the keyframes apart.
    move.matrix.right = Vector3{1.0f, 0.0f, 0.0f};
    move.matrix.up = Vector3{0.0f, 1.0f, 0.0f};
    move.matrix.at = Vector3{0.0f, 0.0f, 1.0f};
    move.matrix.pos = Vector3{10.0f * static_cast<float>(i), 0.0f, 0.0f};
    Animation2DKeyframeAddRecord(keyframe, &move);
    Animation2DKeyframeRecord fade{};
    fade.parts = kAnimation2DPartMultiplier | kAnimation2DPartOffset;
    fade.child = 1;
    // Gives 1, 0.75 and 0.5 for keyframes 0, 1 and 2.
    const float m = 1.0f - static_cast<float>(i) / 4.0f;
    fade.multiplier = Brush2DColour{m, m, m, m};
    fade.offset = Brush2DColour{0.0f, 0.0f, 0.0f, 0.0f};
    Animation2DKeyframeAddRecord(keyframe, &fade);
    Animation2DKeyframeRecord show{};
    show.parts = kAnimation2DPartVisibility | kAnimation2DPartPair;
    show.child = 2;
    show.visible = 1;
    show.depth = i;
    // The first two entries name children, so they must stay below kFixtureChildren.
    show.pair[0] = 0;
    show.pair[1] = 1;
    show.pair[3] = 7;
    Animation2DKeyframeAddRecord(keyframe, &show);
    return keyframe;
}

void MakeFixtureTrack(Animation2DTrack* track)
{
    // Initialises without releasing, so a track already in use must be released by the caller
    // first.
    Animation2DTrackInitialize(track);
    for (std::int32_t i = 0; i < kFixtureKeyframes; ++i) {
        Animation2DTrackAddKeyframe(track, MakeFixtureKeyframe(i), static_cast<float>(i));
    }
}

}  // namespace ox::test
