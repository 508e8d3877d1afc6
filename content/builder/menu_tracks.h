#pragma once
// A menu sub-animation being written: its keyframes, one every kMenuKeyframeSeconds, with the values
// they give the animated object's children, and one frame entry each with its frame label, live
// buttons and posted message list. Added to the animation in one step at the end.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/anim2d/animation2d_track.h"

namespace ox {
struct Animation2D;
struct Object2D;
}  // namespace ox

namespace content {

class CMenuTrack {
public:
    // object: the animated object, whose children the keyframes set.
    CMenuTrack(std::int32_t keyframes, ox::Object2D* object);

    // At keyframe k, child is shown or hidden (at the depth it has).
    void Show(std::int32_t k, std::int32_t child, bool visible);
    // At keyframe k, child's colours are multiplied by alpha in their opacity.
    void Fade(std::int32_t k, std::int32_t child, float alpha);
    void Move(std::int32_t k, std::int32_t child, const ox::Matrix& matrix);
    void Post(std::int32_t k, std::int32_t list);
    void Name(std::int32_t k, std::int32_t frameLabel);
    void Live(std::int32_t k, const std::vector<std::int32_t>& buttons);

    // A new sub-animation of the animation over the object named by parent and child indexes.
    bool AddTo(ox::Animation2D* animation, std::int32_t parent, std::int32_t child) const;

private:
    struct SKeyframe {
        std::map<std::int32_t, ox::Animation2DKeyframeRecord> records;  // by child
        std::int32_t label = -1;
        std::int32_t list = -1;
        std::vector<std::int32_t> buttons;
    };

    ox::Animation2DKeyframeRecord& Record(std::int32_t k, std::int32_t child);

    std::vector<SKeyframe> m_keyframes;
    ox::Object2D* m_object;
};

// The matrix that moves by (x, y) after scaling by (sx, sy).
ox::Matrix ScaleThenMove(float sx, float sy, float x, float y);

}  // namespace content
