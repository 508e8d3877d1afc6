#pragma once

// A neighbour interface is one that a lower folder declares and a higher one, which the lower does not
// link, installs. The interface's own methods are its default: they answer as if the neighbour were
// absent, so that a lower folder runs and is tested alone. A default that answers quietly hides a seam
// that nobody wired in (every sound of an entity once played at the origin that way), so the first use
// of a neighbour that is not installed writes one "Error: " line naming it to the debugger output; its
// default answers that use and every later one without another report.
//
// Each interface names itself in a `kNeighbour` member; `CNeighbour<Interface>` holds its installation.
namespace gd {

struct SNeighbourName {
    const char* name;                  // "audio entities"
    bool quietUntilInstalled = false;  // what installs it is not built yet: its uses go unreported
};

// The report of a neighbour used before it is installed.
void ReportNeighbourNotInstalled(const char* name);

template <class Interface> class CNeighbour {
public:
    // Not explicit: a record of neighbours is installed from a braced list of pointers.
    CNeighbour(Interface* installed = nullptr) : m_pInstalled(installed) {}

    // The installed neighbour; the interface's default while none is, reported at the first such use.
    Interface& Get() const
    {
        if (m_pInstalled) {
            return *m_pInstalled;
        }
        if (!Interface::kNeighbour.quietUntilInstalled && !s_bReported) {
            s_bReported = true;
            ReportNeighbourNotInstalled(Interface::kNeighbour.name);
        }
        static Interface absent;
        return absent;
    }
    Interface* operator->() const { return &Get(); }
    Interface& operator*() const { return Get(); }

    // Null while none is installed; asking is no use, so it never reports.
    Interface* Installed() const { return m_pInstalled; }
    bool IsInstalled() const { return m_pInstalled != nullptr; }

private:
    Interface* m_pInstalled;
    // One report per interface in a run, however often it is installed and removed again.
    static inline bool s_bReported = false;
};

}  // namespace gd
