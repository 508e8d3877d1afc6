#pragma once
// Stand-in for the gibs until the effects issue of the next wave throws them: it counts its updates,
// records its clear and moves nothing.

namespace gd {

class CGibManager {
public:
    void Update(float dt);
    void Clear();

    int GetUpdateCount() const { return m_iUpdates; }

private:
    int m_iUpdates = 0;
};

}  // namespace gd
