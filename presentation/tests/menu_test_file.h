#pragma once
// A small menu animation with every name the menus look up: label 0 the scene ("/"), the seven
// objects over sub-animations 1 to 7 with 100 keyframes each, the 23 frames as the even keyframes of
// the scene, the message labels and the scroll-bar labels. Every keyframe stops its sub-animation;
// frSelection posts "VehicleSelectionPageOn" and frSelectionOff "VehicleSelectionPageOff". It has no
// transitions: a test posts "changeFrame" and the like itself. The design box is 1024 x 768 unless given.

#include "engine/anim2d/animation2d.h"
#include "engine/core/camera.h"
#include "engine/core/raster.h"
#include "engine/core/stream.h"
#include "engine/core/tests/memory_stream_bytes.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "presentation/ui/menu_labels.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace gd::menu_test {

constexpr std::int32_t kTestMenuObjectKeyframes = 100;

inline std::int32_t AddTestList(ox::Animation2D* animation, const std::vector<ox::Animation2DMessage>& messages)
{
    std::int32_t index = -1;
    ox::Animation2DAddMessageList(animation, messages.data(), static_cast<std::int32_t>(messages.size()), &index);
    return index;
}

inline void AddTestTrack(ox::Animation2D* animation, std::int32_t parent, std::int32_t child, std::int32_t keyframes,
                         const std::vector<const char*>& frameNames, const std::vector<std::int32_t>& lists)
{
    ox::Animation2DTrack track;
    ox::Animation2DTrackInitialize(&track);
    std::vector<ox::Animation2DFrameEntry> entries(static_cast<std::size_t>(keyframes));
    for (std::int32_t k = 0; k < keyframes; ++k) {
        ox::Animation2DKeyframe* keyframe = ox::Animation2DKeyframeCreate(1);
        ox::Animation2DKeyframeRecord show{};
        show.parts = ox::kAnimation2DPartVisibility;
        show.visible = 1;
        ox::Animation2DKeyframeAddRecord(keyframe, &show);
        ox::Animation2DTrackAddKeyframe(&track, keyframe, static_cast<float>(k));
        const char* name = k < static_cast<std::int32_t>(frameNames.size()) ? frameNames[k] : nullptr;
        ox::Animation2DFrameEntryMake(animation, &entries[k], name, k, lists[k % lists.size()]);
    }
    ox::Animation2DAddSubAnimation(animation, parent, child, &track, entries.data(), keyframes, nullptr);
    for (ox::Animation2DFrameEntry& entry : entries) {
        ox::Animation2DFrameEntryRelease(&entry);
    }
    ox::Animation2DTrackRelease(&track);
}

// The 2D toolkit must be open.
inline ox::Animation2D* MakeTestMenu(float width = 1024.0f, float height = 768.0f)
{
    ox::Animation2D* animation = ox::Animation2DCreate();
    ox::Animation2DSetBoundingBox(animation, 0.0f, 0.0f, width, height);
    ox::Object2D* scene = ox::Scene2DCreate();
    ox::Object2DSetVisible(ox::Scene2DAddObject(scene, ox::kObject2DShape), 1);
    for (std::int32_t i = 0; i < kMenuObjectCount; ++i) {
        ox::Object2D* object = ox::Scene2DAddObject(scene, ox::kObject2DScene);
        ox::Object2DSetVisible(ox::Scene2DAddObject(object, ox::kObject2DShape), 1);
    }
    ox::Animation2DSetScene(animation, scene);
    ox::Animation2DLabelAdd(animation, ox::kLabel2DObject, "/", 0, nullptr);
    for (std::int32_t i = 0; i < kMenuObjectCount; ++i) {
        ox::Animation2DLabelAdd(animation, ox::kLabel2DObject, MenuObjectName(static_cast<EMenuObject>(i)), i + 1,
                                nullptr);
    }
    // Frame k is keyframe 2k; the keyframe after it only stops, so time never runs into the next frame.
    std::vector<const char*> frames;
    for (std::int32_t k = 0; k < kMenuFrameCount; ++k) {
        frames.push_back(MenuFrameName(static_cast<EMenuFrame>(k)));
        frames.push_back(nullptr);
        ox::Animation2DLabelAdd(animation, ox::kLabel2DFrame, frames[2 * k], 2 * k, nullptr);
    }
    std::vector<std::int32_t> labels;
    for (std::int32_t i = 0; i < kMenuLabelCount; ++i) {
        std::int32_t index = -1;
        ox::Animation2DLabelAdd(animation, ox::kLabel2DMessage, MenuLabelName(static_cast<EMenuLabel>(i)), 0, &index);
        labels.push_back(index);
    }
    for (std::int32_t i = 0; i < kScrollLabelCount; ++i) {
        ox::Animation2DLabelAdd(animation, ox::kLabel2DMessage, ScrollLabelName(i), 0, nullptr);
    }
    // Stored messages name their target by label: label 0 is the scene, label i + 1 object i.
    const ox::Animation2DMessage stop{ox::kMessage2DStop, 0, 0, 0};
    const std::int32_t stopList = AddTestList(animation, {stop});
    std::vector<std::int32_t> sceneLists(2 * kMenuFrameCount, stopList);
    sceneLists[2 * kFrameSelection] =
        AddTestList(animation, {stop, {ox::kMessage2DUser, -1, labels[kLabelVehicleSelectionPageOn], 0}});
    sceneLists[2 * kFrameSelectionOff] =
        AddTestList(animation, {stop, {ox::kMessage2DUser, -1, labels[kLabelVehicleSelectionPageOff], 0}});
    AddTestTrack(animation, -1, -1, 2 * kMenuFrameCount, frames, sceneLists);
    for (std::int32_t i = 0; i < kMenuObjectCount; ++i) {
        const std::int32_t objectStop = AddTestList(animation, {{ox::kMessage2DStop, i + 1, 0, 0}});
        AddTestTrack(animation, 0, i + 1, kTestMenuObjectKeyframes, {}, {objectStop});
    }
    return animation;
}

// The engine must run; the 2D toolkit is opened on a camera of its own for the while. False when the
// file cannot be written.
inline bool WriteTestMenu(const std::string& path, float width = 1024.0f, float height = 768.0f)
{
    ox::Camera* camera = ox::CameraCreate();
    camera->frameBuffer = ox::RasterCreate(64, 48, 0, ox::kRasterTypeNormal);
    const ox::Vector2 window{0.5f, 0.375f};
    ox::CameraSetViewWindow(camera, &window);
    bool written = false;
    if (ox::Toolkit2DOpen(camera) == 1) {
        ox::Animation2DOpen();
        ox::Animation2D* animation = MakeTestMenu(width, height);
        const ox::test::Bytes bytes = ox::test::WriteBytes(
            [&](ox::Stream* stream) { return ox::Animation2DStreamWrite(animation, stream) != nullptr; });
        ox::Animation2DDestroy(animation);
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        written = !bytes.empty() && file.good();
        ox::Animation2DClose();
        ox::Toolkit2DClose();
    }
    ox::RasterDestroy(camera->frameBuffer);
    ox::CameraDestroy(camera);
    return written;
}

}  // namespace gd::menu_test
