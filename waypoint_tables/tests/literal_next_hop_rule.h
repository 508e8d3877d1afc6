#pragma once

// The shortest-path rule of the next-hop table taken word for word: one complete search for every
// ordered pair, a plain open list scanned front to back, a closed list searched node by node. It is
// far too slow for real graphs and serves as the reference that the builder's table must equal.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace waypoint_tables::testing {

class CLiteralNextHopRule {
public:
    static constexpr double kStartDistance = 1000000.0;

    // edgeLengths: row-major by (from, to), -1 where no edge leads, as the builder makes them.
    template <typename Cells>
    CLiteralNextHopRule(int32_t count, const Cells& edgeLengths)
        : m_count(count),
          m_edgeLengths(edgeLengths.begin(), edgeLengths.end()),
          m_distances(size_t(count)),
          m_predecessors(size_t(count))
    {
    }

    int32_t FindFirstHop(int32_t a, int32_t b)
    {
        std::fill(m_distances.begin(), m_distances.end(), kStartDistance);
        std::fill(m_predecessors.begin(), m_predecessors.end(), -1);
        m_closed.clear();
        m_open.clear();
        m_open.push_back(a);
        m_distances[size_t(a)] = 0.0;
        while (!m_open.empty()) {
            const int32_t node = PopNearestOpen();
            m_closed.push_back(node);
            RelaxNeighbours(node);
        }
        if (m_predecessors[size_t(b)] == -1) {
            return -1;
        }
        int32_t node = b;
        while (m_predecessors[size_t(node)] != a) {
            node = m_predecessors[size_t(node)];
        }
        return node;
    }

    std::vector<int32_t> BuildNextHopTable()
    {
        std::vector<int32_t> table;
        table.reserve(size_t(m_count) * size_t(m_count));
        for (int32_t i = 0; i < m_count; ++i) {
            for (int32_t j = 0; j < m_count; ++j) {
                table.push_back(i == j ? i : FindFirstHop(i, j));
            }
        }
        return table;
    }

private:
    int32_t PopNearestOpen()
    {
        double least = kStartDistance;
        int32_t choice = -1;
        for (const int32_t node : m_open) {
            if (m_distances[size_t(node)] < least) {
                least = m_distances[size_t(node)];
                choice = node;
            }
        }
        m_open.erase(std::remove(m_open.begin(), m_open.end(), choice), m_open.end());
        return choice;
    }

    void RelaxNeighbours(int32_t k)
    {
        for (int32_t i = 0; i < m_count; ++i) {
            const double length = m_edgeLengths[size_t(k) * size_t(m_count) + size_t(i)];
            if (!(length > 0.0)) {
                continue;
            }
            if (std::find(m_closed.begin(), m_closed.end(), i) != m_closed.end()) {
                continue;
            }
            const double d = m_distances[size_t(k)] + length;
            if (d < m_distances[size_t(i)]) {
                m_distances[size_t(i)] = d;
                m_predecessors[size_t(i)] = k;
                m_open.push_back(i);
            }
        }
    }

    int32_t m_count;
    std::vector<double> m_edgeLengths;
    std::vector<double> m_distances;
    std::vector<int32_t> m_predecessors;
    std::vector<int32_t> m_closed;
    std::vector<int32_t> m_open;
};

}  // namespace waypoint_tables::testing
