/*
 * Keeps the installed front end's pointer and lends out one shared silent object while that
 * pointer is null.
 */
#include "world/world_front_end.h"

namespace gd {

namespace {

CWorldFrontEnd& Silent()
{
    static CWorldFrontEnd frontEnd;
    return frontEnd;
}

CWorldFrontEnd* g_pWorldFrontEnd = nullptr;

}  // namespace

CWorldFrontEnd& GetWorldFrontEnd()
{
    return g_pWorldFrontEnd ? *g_pWorldFrontEnd : Silent();
}

void SetWorldFrontEnd(CWorldFrontEnd* frontEnd)
{
    g_pWorldFrontEnd = frontEnd;
}

}  // namespace gd
