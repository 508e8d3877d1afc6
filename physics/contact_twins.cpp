/*
 * Thins a contact array in place: each contact is compared with those kept so far, and the
 * survivors end up packed at the front.
 */
#include "physics/contact_twins.h"

namespace gd {

namespace {

constexpr dReal kTwinDistanceSquared = 0.01;  // 0.1 apart
constexpr dReal kTwinCosine = 0.99;           // about 8 degrees apart

bool AreTwins(const dContactGeom& a, const dContactGeom& b)
{
    dReal distanceSquared = 0;
    dReal cosine = 0;
    for (int i = 0; i < 3; ++i) {
        const dReal d = a.pos[i] - b.pos[i];
        distanceSquared += d * d;
        cosine += a.normal[i] * b.normal[i];
    }
    return distanceSquared < kTwinDistanceSquared && cosine > kTwinCosine;
}

}  // namespace

// Only kept contacts are compared, so twins do not chain: with equal depths and normals, points at
// 0, 0.08 and 0.16 leave the first and third.
int DropTwinContacts(dContact* contacts, int count)
{
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        int twin = 0;
        while (twin < kept && !AreTwins(contacts[twin].geom, contacts[i].geom)) {
            ++twin;
        }
        if (twin == kept) {
            contacts[kept++] = contacts[i];
        } else if (contacts[i].geom.depth > contacts[twin].geom.depth) {
            contacts[twin] = contacts[i];
        }
    }
    return kept;
}

}  // namespace gd
