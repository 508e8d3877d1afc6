/*
 * Collects what each keyframe of a menu sub-animation does and writes it out in one go. Show, Fade
 * and Move fill a record for each child, while Post, Name and Live fill the keyframe's frame
 * entry. AddTo then turns the records into a timed track and the rest into a parallel array of
 * entries, and hands both to the animation. Keyframe indexes are not checked and must lie below
 * the count given to the constructor.
 */
#include "content/builder/menu_tracks.h"

#include "content/builder/menu_layout.h"
#include "engine/anim2d/animation2d.h"
#include "engine/toolkit2d/object2d.h"

namespace content {

// The object is only pointed to, not owned, and must still exist with its children whenever Show
// is called.
CMenuTrack::CMenuTrack(std::int32_t keyframes, ox::Object2D* object)
    : m_keyframes(static_cast<std::size_t>(keyframes)), m_object(object)
{
}

ox::Animation2DKeyframeRecord& CMenuTrack::Record(std::int32_t k, std::int32_t child)
{
    // One record holds everything a keyframe does to a child: calls to Show, Fade and Move for the
    // same pair add up through the parts flags, while repeating one of them replaces its earlier
    // value.
    auto& records = m_keyframes[static_cast<std::size_t>(k)].records;
    auto found = records.find(child);
    if (found == records.end()) {
        ox::Animation2DKeyframeRecord record{};
        record.child = child;
        found = records.emplace(child, record).first;
    }
    return found->second;
}

void CMenuTrack::Show(std::int32_t k, std::int32_t child, bool visible)
{
    ox::Animation2DKeyframeRecord& record = Record(k, child);
    record.parts |= ox::kAnimation2DPartVisibility;
    record.visible = visible ? 1 : 0;
    // A depth other than the child's would make the scene sort its children again.
    record.depth = ox::Object2DGetDepth(ox::Object2DGetChild(m_object, child));
}

void CMenuTrack::Fade(std::int32_t k, std::int32_t child, float alpha)
{
    ox::Animation2DKeyframeRecord& record = Record(k, child);
    record.parts |= ox::kAnimation2DPartMultiplier;
    // Red, green and blue stay at 1, so only the opacity changes.
    record.multiplier = ox::Brush2DColour{1.0f, 1.0f, 1.0f, alpha};
}

void CMenuTrack::Move(std::int32_t k, std::int32_t child, const ox::Matrix& matrix)
{
    ox::Animation2DKeyframeRecord& record = Record(k, child);
    record.parts |= ox::kAnimation2DPartMatrix;
    record.matrix = matrix;
}

void CMenuTrack::Post(std::int32_t k, std::int32_t list)
{
    // A later call replaces the list, whereas Live adds to the buttons already there.
    m_keyframes[static_cast<std::size_t>(k)].list = list;
}

void CMenuTrack::Name(std::int32_t k, std::int32_t frameLabel)
{
    m_keyframes[static_cast<std::size_t>(k)].label = frameLabel;
}

void CMenuTrack::Live(std::int32_t k, const std::vector<std::int32_t>& buttons)
{
    auto& live = m_keyframes[static_cast<std::size_t>(k)].buttons;
    live.insert(live.end(), buttons.begin(), buttons.end());
}

bool CMenuTrack::AddTo(ox::Animation2D* animation, std::int32_t parent, std::int32_t child) const
{
    ox::Animation2DTrack track;
    ox::Animation2DTrackInitialize(&track);
    bool built = true;
    for (std::size_t k = 0; k < m_keyframes.size() && built; ++k) {
        // Once a step fails, the built flag skips the remaining records and ends the loop. A
        // keyframe that did not get into the track is destroyed here; those already in it are left
        // to the track's release.
        ox::Animation2DKeyframe* made = ox::Animation2DKeyframeCreate(static_cast<std::int32_t>(k));
        built = made != nullptr;
        for (const auto& entry : m_keyframes[k].records) {
            built = built && ox::Animation2DKeyframeAddRecord(made, &entry.second) != nullptr;
        }
        if (!built ||
            ox::Animation2DTrackAddKeyframe(&track, made, static_cast<float>(k) * kMenuKeyframeSeconds) == nullptr) {
            ox::Animation2DKeyframeDestroy(made);
            built = false;
        }
    }
    // The entries point into these copies, which must therefore last until the call that adds the
    // sub-animation. The method is const, so the members' own lists would give only pointers to
    // const.
    std::vector<std::vector<std::int32_t>> buttons;
    std::vector<ox::Animation2DFrameEntry> entries;
    for (const SKeyframe& keyframe : m_keyframes) {
        buttons.push_back(keyframe.buttons);
    }
    for (std::size_t k = 0; k < m_keyframes.size(); ++k) {
        std::vector<std::int32_t>& live = buttons[k];
        entries.push_back(ox::Animation2DFrameEntry{m_keyframes[k].label, 0, live.data(),
                                                    static_cast<std::int32_t>(live.size()),
                                                    static_cast<std::int32_t>(live.size()), m_keyframes[k].list});
    }
    built = built && ox::Animation2DAddSubAnimation(animation, parent, child, &track, entries.data(),
                                                    static_cast<std::int32_t>(entries.size()), nullptr) != nullptr;
    // Reached after success and failure alike.
    ox::Animation2DTrackRelease(&track);
    return built;
}

ox::Matrix ScaleThenMove(float sx, float sy, float x, float y)
{
    ox::Matrix matrix{};
    const ox::Vector3 scale{sx, sy, 1.0f};
    // Scaling comes first, so the offset itself is not scaled: with sx = 0.5 and x = 2, a point at
    // 10 lands on 7, where the other order would give 6.
    ox::MatrixScale(&matrix, &scale, ox::kCombineReplace);
    const ox::Vector3 move{x, y, 0.0f};
    ox::MatrixTranslate(&matrix, &move, ox::kCombinePostConcat);
    return matrix;
}

}  // namespace content
