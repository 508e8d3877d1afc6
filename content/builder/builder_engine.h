#pragma once
// The engine as the content build uses it: started on the null device (nothing is drawn), with the
// plug-ins whose data the generated files carry (world, the game's level world, user data, normal
// maps), and a way to catch what an engine writer puts into a stream.

#include <cstdint>
#include <functional>
#include <vector>

namespace ox {
struct Stream;
}

namespace content {

class CBuilderEngine {
public:
    CBuilderEngine();
    ~CBuilderEngine();
    CBuilderEngine(const CBuilderEngine&) = delete;
    CBuilderEngine& operator=(const CBuilderEngine&) = delete;

    bool IsRunning() const { return m_bRunning; }

private:
    bool OpenFiles();

    bool m_bRunning = false;
    bool m_bFilesOpen = false;
};

// The bytes the writer put into a memory stream; empty when the writer failed.
std::vector<std::uint8_t> StreamBytes(const std::function<bool(ox::Stream*)>& write);

}  // namespace content
