/*
 * Links a mesh's polygons into loops of half-edges, joins neighbouring faces that lie in one plane
 * and carry matching attributes, and writes the larger polygons back. Building comes first;
 * welding turns seams into shared edges, and merging crosses shared edges only, so it gains from
 * running after the weld. Removed half-edges and faces are marked and stay in their arrays, which
 * keeps indices valid throughout. Welding moves texture coordinates in the mesh at once, but the
 * polygons' corner lists change only in the write-back. Tolerances and modes come from the current
 * conditioning parameters.
 */
#include "engine/worldbuilder/winged_edge.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/texture.h"
#include "engine/worldbuilder/conditioning_parameters.h"
#include "engine/worldbuilder/conditioning_steps.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

// Distance along one axis above which two positions count as different corners.
constexpr float kDistinct = 0.0001f;
// Floor for the sine below which a corner counts as straight, used when the merge tolerance is
// smaller.
constexpr float kLeastStraightness = 0.005f;
constexpr float kSameAttribute = 0.005f;
// Written to a half-edge's state or a face's stamp. Live ones are zero or more, so the tests ask
// for a value below zero.
constexpr float kRemoved = -1.0f;
// The arrays grow by this many records when full.
constexpr std::int32_t kGrowth = 100;

Vector3 Minus(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length(const Vector3& v)
{
    return std::sqrt(Dot(v, v));
}

// A zero vector stays zero and is not divided, so degenerate faces and edges give zero directions,
// not NaN.
Vector3 Unit(const Vector3& v)
{
    const float length = Length(v);
    return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : Vector3{0.0f, 0.0f, 0.0f};
}

bool Distinct(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.x - b.x) > kDistinct || std::fabs(a.y - b.y) > kDistinct || std::fabs(a.z - b.z) > kDistinct;
}

const ConditioningVertex& VertexOf(const WingedEdgeMesh* winged, std::int32_t index)
{
    return winged->mesh->vertices[index];
}

// Groups of vertices at one position, within the position tolerance: the index of each group's
// first vertex.
void PositionGroups(const ConditioningMesh* mesh, std::int32_t* group)
{
    // Sorting by x lets the inner loop stop at the first vertex more than the tolerance away.
    // Distance is measured from the group's first vertex, not from a neighbour: with a tolerance
    // of 0.01, x values of 0, 0.008 and 0.016 give one group of two and one of one.
    const float tolerance = ConditioningGetParameters()->positionTolerance;
    std::vector<std::int32_t> order(static_cast<std::size_t>(mesh->vertexCount));
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        order[static_cast<std::size_t>(i)] = i;
        group[i] = -1;
    }
    const ConditioningVertex* v = mesh->vertices;
    std::sort(order.begin(), order.end(),
              [v](std::int32_t a, std::int32_t b) { return v[a].position.x < v[b].position.x; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (group[order[i]] >= 0) {
            continue;
        }
        group[order[i]] = order[i];
        for (std::size_t j = i + 1; j < order.size() && v[order[j]].position.x - v[order[i]].position.x <= tolerance;
             ++j) {
            const Vector3 d = Minus(v[order[j]].position, v[order[i]].position);
            if (group[order[j]] < 0 && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance) {
                group[order[j]] = order[i];
            }
        }
    }
}

// Two copies of a vertex that may be one.
bool VerticesCompatible(const WingedEdgeMesh* winged, std::int32_t a, std::int32_t b)
{
    // Position is compared axis by axis, then normals, colours and every texture coordinate set. A
    // negative normal or colour tolerance switches that comparison off.
    const ConditioningParameters* p = ConditioningGetParameters();
    const ConditioningVertex& va = VertexOf(winged, a);
    const ConditioningVertex& vb = VertexOf(winged, b);
    const Vector3 d = Minus(va.position, vb.position);
    if (std::fabs(d.x) > p->positionTolerance || std::fabs(d.y) > p->positionTolerance ||
        std::fabs(d.z) > p->positionTolerance) {
        return false;
    }
    if ((p->weldAttributes & kWeldNormals) != 0 && p->normalTolerance >= 0.0f) {
        // Rounding can push the cosine of two equal normals just past 1, where acos gives NaN; the
        // clamp prevents that. The factor below turns radians into degrees, the unit of the
        // tolerance.
        const float cosine = std::clamp(Dot(Unit(va.normal), Unit(vb.normal)), -1.0f, 1.0f);
        if (std::acos(cosine) * 57.29578f > p->normalTolerance) {
            return false;
        }
    }
    if ((p->weldAttributes & kWeldColors) != 0 && p->colorTolerance >= 0.0f) {
        // Reads the four channels as consecutive bytes from red on, so it relies on the colour's
        // layout. Values of 200 and 210 differ by 10 / 255, about 0.039.
        const std::uint8_t* ca = &va.prelitColor.red;
        const std::uint8_t* cb = &vb.prelitColor.red;
        for (std::int32_t c = 0; c < 4; ++c) {
            if (std::fabs(static_cast<float>(ca[c]) - static_cast<float>(cb[c])) / 255.0f > p->colorTolerance) {
                return false;
            }
        }
    }
    for (std::int32_t set = 0; set < winged->mesh->texCoordSetCount; ++set) {
        const TexCoords& ta = va.texCoords[set];
        const TexCoords& tb = vb.texCoords[set];
        if (std::fabs(ta.u - tb.u) <= kSameAttribute && std::fabs(ta.v - tb.v) <= kSameAttribute) {
            continue;
        }
        // A switched-on set may differ by whole repeats.
        const auto fraction = [](float value) {
            const float f = std::fabs(value) - std::floor(std::fabs(value));
            // A fraction just under a whole repeat counts as zero, so 0.998 and 1.001 compare as 0
            // and 0.001 and agree.
            return f >= 1.0f - kSameAttribute ? 0.0f : f;
        };
        if (p->limitSets[set] == 0 || std::fabs(fraction(ta.u) - fraction(tb.u)) > kSameAttribute ||
            std::fabs(fraction(ta.v) - fraction(tb.v)) > kSameAttribute) {
            return false;
        }
    }
    return true;
}

// The loop's corners of a face, in order, as vertex indices.
std::vector<std::int32_t> LoopOf(const WingedEdgeMesh* winged, std::int32_t face)
{
    // Begins at the start of the face's stored half-edge, so the first corner can change after a
    // join or a removal. The bound on the size ends the walk if the links never lead back to the
    // first half-edge.
    std::vector<std::int32_t> corners;
    const std::int32_t first = winged->faces.items[face].halfEdge;
    std::int32_t h = first;
    do {
        corners.push_back(WingedEdgeStart(winged, h));
        h = winged->halfEdges.items[h].next;
    } while (h != first && corners.size() <= static_cast<std::size_t>(winged->halfEdges.count));
    return corners;
}

// The signed area of a face's fan triangles of lifted points against an axis, as the gradient test
// measures a face: the geometry, or one attribute component carried as a coordinate.
template <typename Lift>
float Measure(const std::vector<std::int32_t>& corners, const WingedEdgeMesh* winged, const Vector3& against, Lift lift)
{
    // Fans out from the first corner. The triangles are signed, so where a face is not convex the
    // parts turning the other way are subtracted.
    float sum = 0.0f;
    for (std::size_t i = 2; i < corners.size(); ++i) {
        const Vector3 a = lift(VertexOf(winged, corners[0]));
        const Vector3 b = lift(VertexOf(winged, corners[i - 1]));
        const Vector3 c = lift(VertexOf(winged, corners[i]));
        sum += 0.5f * Dot(Cross(Minus(b, a), Minus(c, a)), against);
    }
    return sum;
}

// Both faces carry one mapping of the switched-on attributes over their surface: the ratio of each
// attribute's measure to the geometric one agrees.
bool GradientsAgree(const WingedEdgeMesh* winged, std::int32_t faceA, std::int32_t faceB)
{
    const ConditioningParameters* p = ConditioningGetParameters();
    const std::vector<std::int32_t> a = LoopOf(winged, faceA);
    const std::vector<std::int32_t> b = LoopOf(winged, faceB);
    float perimeter = 0.0f;
    for (std::size_t i = 1; i < a.size(); ++i) {
        perimeter += Length(Minus(VertexOf(winged, a[i]).position, VertexOf(winged, a[i - 1]).position));
    }
    // Written as a negation so that a NaN perimeter is refused along with zero.
    if (!(perimeter > 0.0f)) {
        return false;
    }
    // Both faces are measured against the first one's normal and scaled by the first one's
    // perimeter. The common scale cancels when the two ratios are divided in agree.
    const Vector3 normal = winged->faces.items[faceA].normal;
    const auto scaled = [perimeter](const ConditioningVertex& v) {
        return Vector3{v.position.x / perimeter, v.position.y / perimeter, v.position.z / perimeter};
    };
    const float g1 = Measure(a, winged, normal, scaled);
    const float g2 = Measure(b, winged, normal, scaled);
    // A face without area has no gradient to compare, and the ratio below would be meaningless.
    if (g1 == 0.0f || g2 == 0.0f) {
        return false;
    }
    const auto agree = [&](float a1, float a2, float tolerance) {
        // Two attribute measures near zero agree outright, which also keeps flat attributes out of
        // the division. Otherwise areas of 0.5 and 0.25 with measures of 2 and 1 both give 0.25,
        // so the quotient is 1 and differs by 0.
        if (std::fabs(a1) <= kSameAttribute && std::fabs(a2) <= kSameAttribute) {
            return true;
        }
        if (a1 == 0.0f || a2 == 0.0f) {
            return false;
        }
        return std::fabs((g1 / a1) / (g2 / a2) - 1.0f) <= tolerance;
    };
    if ((p->weldAttributes & kWeldTexCoords) != 0 && p->texCoordGradientTolerance >= 0.0f) {
        // Texture coordinates are laid out as points in the z = 0 plane, so measuring against z
        // gives the signed area the face covers in the texture.
        const Vector3 up{0.0f, 0.0f, 1.0f};
        for (std::int32_t set = 0; set < winged->mesh->texCoordSetCount; ++set) {
            const auto uv = [set](const ConditioningVertex& v) {
                return Vector3{v.texCoords[set].u, v.texCoords[set].v, 0.0f};
            };
            if (!agree(Measure(a, winged, up, uv), Measure(b, winged, up, uv), p->texCoordGradientTolerance)) {
                return false;
            }
        }
    }
    // Normal and colour components take the place of the coordinate along the normal's dominant axis.
    const std::int32_t axis = std::fabs(normal.x) > 0.005f ? 0 : std::fabs(normal.y) > 0.005f ? 1 : 2;
    Vector3 dominant{0.0f, 0.0f, 0.0f};
    (axis == 0 ? dominant.x : axis == 1 ? dominant.y : dominant.z) = 1.0f;
    const auto lifted = [axis](const ConditioningVertex& v, float value) {
        Vector3 point = v.position;
        (axis == 0 ? point.x : axis == 1 ? point.y : point.z) = value;
        return point;
    };
    if ((p->weldAttributes & kWeldNormals) != 0 && p->mergeTolerance >= 0.0f) {
        for (std::int32_t c = 0; c < 3; ++c) {
            const auto component = [&](const ConditioningVertex& v) {
                return lifted(v, c == 0 ? v.normal.x : c == 1 ? v.normal.y : v.normal.z);
            };
            if (!agree(Measure(a, winged, dominant, component), Measure(b, winged, dominant, component),
                       p->mergeTolerance)) {
                return false;
            }
        }
    }
    if ((p->weldAttributes & kWeldColors) != 0 && p->colorGradientTolerance >= 0.0f) {
        for (std::int32_t c = 0; c < 3; ++c) {
            const auto channel = [&](const ConditioningVertex& v) { return lifted(v, (&v.prelitColor.red)[c]); };
            if (!agree(Measure(a, winged, dominant, channel), Measure(b, winged, dominant, channel),
                       p->colorGradientTolerance)) {
                return false;
            }
        }
    }
    return true;
}

// For unit normals the length of the cross product is the sine of the angle between them, so the
// tolerance is a sine, not an angle in degrees.
bool Parallel(const Vector3& a, const Vector3& b)
{
    return Length(Cross(a, b)) < ConditioningGetParameters()->mergeTolerance;
}

// Goes through the polygon the face was built from. A joined face keeps its own polygon, so both
// parts must have the same material before the join.
std::int32_t MaterialOf(const WingedEdgeMesh* winged, std::int32_t face)
{
    return winged->mesh->polygons[winged->faces.items[face].polygon].materialIndex;
}

// Each half-edge stores only its end vertex and takes its start from the one before, so replacing
// the ends moves the starts too. Walks the whole array on each call.
void ReplaceVertex(WingedEdgeMesh* winged, std::int32_t from, std::int32_t to)
{
    for (std::int32_t h = 0; h < winged->halfEdges.count; ++h) {
        if (winged->halfEdges.items[h].vertex == from) {
            winged->halfEdges.items[h].vertex = to;
        }
    }
}

// Joins the twin's face into the half-edge's face across their shared edge.
void Join(WingedEdgeMesh* winged, std::int32_t p, std::int32_t t)
{
    WingedHalfEdge* edges = winged->halfEdges.items;
    const std::int32_t keptFace = edges[p].face;
    const std::int32_t goneFace = edges[t].face;
    // The gone face's half-edges must be relabelled while its loop is still closed, since the walk
    // ends on meeting t again. The two faces have to be different.
    for (std::int32_t h = edges[t].next; h != t; h = edges[h].next) {
        edges[h].face = keptFace;
    }
    const std::int32_t beforeP = edges[p].previous;
    const std::int32_t afterP = edges[p].next;
    const std::int32_t beforeT = edges[t].previous;
    const std::int32_t afterT = edges[t].next;
    // Splices the loops around the shared edge. With loops p, a1, a2 and t, b1, b2, the first pair
    // of links takes a2 on to b1 and the second takes b2 on to a1, leaving a1, a2, b1, b2.
    edges[beforeP].next = afterT;
    edges[afterT].previous = beforeP;
    edges[beforeT].next = afterP;
    edges[afterP].previous = beforeT;
    edges[p].state = kRemoved;
    edges[t].state = kRemoved;
    // The kept face may have been entered through p, which is no longer in the loop, so it is
    // pointed at a half-edge that is.
    winged->faces.items[keptFace].halfEdge = afterP;
    winged->faces.items[goneFace].stamp = kRemoved;
}

// Counts half-edges, which equals corners. A loop that never returns to its start ends with a
// length above the number of half-edges.
std::int32_t LoopLength(const WingedEdgeMesh* winged, std::int32_t halfEdge)
{
    std::int32_t length = 0;
    std::int32_t h = halfEdge;
    do {
        ++length;
        h = winged->halfEdges.items[h].next;
    } while (h != halfEdge && length <= winged->halfEdges.count);
    return length;
}

// Takes the half-edge after the given one out of its loop: the given one then runs on to where the
// removed one ended.
void Absorb(WingedEdgeMesh* winged, std::int32_t kept)
{
    WingedHalfEdge* edges = winged->halfEdges.items;
    const std::int32_t gone = edges[kept].next;
    // Only the loop's links change here. The twin of the kept half-edge is left alone, so for an
    // edge with a twin the caller must do the same on the other side and pair the two again.
    edges[kept].vertex = edges[gone].vertex;
    edges[kept].next = edges[gone].next;
    edges[edges[gone].next].previous = kept;
    edges[gone].state = kRemoved;
    // The face may have been entered through the removed half-edge.
    winged->faces.items[edges[kept].face].halfEdge = kept;
}

// Removes the vertex at the end of the half-edge from a face of four or more corners when the loop
// runs straight through it: from its face when both its edges are open boundary (and the boundary
// mode allows it), from both faces when both its edges are shared with one other face of four or
// more corners, or, when asked, are both seams with one other face.
void RemoveStraightRun(WingedEdgeMesh* winged, std::int32_t incoming, bool seams)
{
    WingedHalfEdge* edges = winged->halfEdges.items;
    const std::int32_t outgoing = edges[incoming].next;
    const Vector3& a = VertexOf(winged, WingedEdgeStart(winged, incoming)).position;
    const Vector3& b = VertexOf(winged, edges[incoming].vertex).position;
    const Vector3& c = VertexOf(winged, edges[outgoing].vertex).position;
    // Four corners are needed so that a triangle is left. WingedEdgeStraight looks at the sine
    // alone and accepts a run that doubles back; the dot product refuses that, and the distinct
    // tests keep out edges without a direction.
    if (LoopLength(winged, incoming) < 4 || !Distinct(a, b) || !Distinct(b, c) || !WingedEdgeStraight(a, b, c) ||
        Dot(Minus(b, a), Minus(c, b)) <= 0.0f) {
        return;
    }
    const std::int32_t twinIn = edges[incoming].twin;
    const std::int32_t twinOut = edges[outgoing].twin;
    if (twinIn == kNoHalfEdge && twinOut == kNoHalfEdge) {
        if (ConditioningGetParameters()->boundaryMode == 0) {
            Absorb(winged, incoming);
        }
        return;
    }
    // Both edges must have the same kind and lead to one other face, and that face also needs four
    // corners. Otherwise the vertex would go from one side of the edge and stay on the other.
    const std::int32_t kind = edges[incoming].kind;
    if (twinIn == kNoHalfEdge || twinOut == kNoHalfEdge || (kind != kEdgeShared && !(seams && kind == kEdgeSeam)) ||
        edges[outgoing].kind != kind || edges[twinIn].face != edges[twinOut].face ||
        edges[twinIn].face == edges[incoming].face || LoopLength(winged, twinOut) < 4) {
        return;
    }
    // On the other face the twin of the outgoing edge comes in to the vertex and the twin of the
    // incoming edge leaves it.
    Absorb(winged, incoming);
    Absorb(winged, twinOut);
    // The half-edges ran a to b and b to c, their twins c to b and b to a. What is left runs a to
    // c and c to a, so these two become each other's twins.
    edges[incoming].twin = twinOut;
    edges[twinOut].twin = incoming;
}

bool Repeats(const Material* material)
{
    constexpr std::uint8_t kRepeat = 1;
    const Texture* texture = material ? material->texture : nullptr;
    // Without a material or a texture there is no image to go wrong, so it counts as repeating.
    // The addressing holds one mode in its low four bits and one above them, and both must be
    // repeat, as in 0x11.
    return !texture || ((texture->addressing & 0xF) == kRepeat && (texture->addressing >> 4) == kRepeat);
}

// The faces reached from the face through shared edges, stamped; false when they reach the other
// face too, so that moving them would move both sides of the seam.
bool FloodFaces(WingedEdgeMesh* winged, std::int32_t from, std::int32_t avoid, std::vector<std::int32_t>* reached)
{
    // Live faces are set back to 0 and reached ones get a positive mark, while removed faces keep
    // their negative one. The test for 0 below therefore passes over both visited and removed
    // faces.
    const float stamp = static_cast<float>(winged->faces.count + 1);
    for (std::int32_t f = 0; f < winged->faces.count; ++f) {
        if (winged->faces.items[f].stamp >= 0.0f) {
            winged->faces.items[f].stamp = 0.0f;
        }
    }
    reached->assign(1, from);
    winged->faces.items[from].stamp = stamp;
    // The list grows while it is walked, so it serves as the queue of the search as well as its
    // result. When false is returned it holds only the faces found so far.
    for (std::size_t at = 0; at < reached->size(); ++at) {
        const std::int32_t first = winged->faces.items[(*reached)[at]].halfEdge;
        std::int32_t h = first;
        do {
            const WingedHalfEdge& edge = winged->halfEdges.items[h];
            if (edge.kind == kEdgeShared && edge.twin != kNoHalfEdge) {
                const std::int32_t next = winged->halfEdges.items[edge.twin].face;
                if (next == avoid) {
                    return false;
                }
                if (winged->faces.items[next].stamp == 0.0f) {
                    winged->faces.items[next].stamp = stamp;
                    reached->push_back(next);
                }
            }
            h = edge.next;
        } while (h != first);
    }
    return true;
}

// Moves the texture coordinates of the twin's side of a seam by the whole repeats that part them
// from the half-edge's side, over every face reached from the twin's face; false, nothing moved,
// when they may not be moved: a texture that does not repeat, a face reaching back to the
// half-edge's own face, or a coordinate that would leave the range of the parameters.
bool ShiftTwinSide(WingedEdgeMesh* winged, std::int32_t halfEdge)
{
    const ConditioningParameters* parameters = ConditioningGetParameters();
    const WingedHalfEdge& edge = winged->halfEdges.items[halfEdge];
    const WingedHalfEdge& twin = winged->halfEdges.items[edge.twin];
    // The twin runs the other way, so it ends where this half-edge starts. The shift is measured
    // at this end alone; the caller has already checked that the coordinates change equally along
    // both sides.
    const ConditioningVertex& p = VertexOf(winged, WingedEdgeStart(winged, halfEdge));
    const ConditioningVertex& pTwin = VertexOf(winged, twin.vertex);
    TexCoords shift[kImportTexCoordSets] = {};
    bool moves = false;
    for (std::int32_t set = 0; set < winged->mesh->texCoordSetCount; ++set) {
        // A start at u = 0.25 against the twin's 2.25 gives a shift of -2. The difference is used
        // as it is, without rounding to a whole number.
        shift[set] =
            TexCoords{p.texCoords[set].u - pTwin.texCoords[set].u, p.texCoords[set].v - pTwin.texCoords[set].v};
        const bool differs = std::fabs(shift[set].u) > kSameAttribute || std::fabs(shift[set].v) > kSameAttribute;
        moves = moves || differs;
    }
    if (!moves) {
        return true;
    }
    const std::int32_t material = MaterialOf(winged, twin.face);
    const ConditioningMesh* mesh = winged->mesh;
    std::vector<std::int32_t> faces;
    // A material index past the end of the list is treated as no material, and so as repeating.
    // The flood runs only when the texture allows the move.
    if (!Repeats(material < mesh->materials.count ? mesh->materials.materials[material] : nullptr) ||
        !FloodFaces(winged, twin.face, edge.face, &faces)) {
        return false;
    }
    std::vector<std::int32_t> vertices;
    for (const std::int32_t face : faces) {
        for (const std::int32_t corner : LoopOf(winged, face)) {
            vertices.push_back(corner);
        }
    }
    // Neighbouring faces list the same corner more than once. Without removing the duplicates a
    // vertex would be shifted once for each listing, by -4 instead of -2 for example.
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    const auto inRange = [parameters](float value) {
        return value >= parameters->texCoordLowest && value <= parameters->texCoordHighest;
    };
    // All the vertices are checked before the first one moves, so a refusal leaves the mesh as it
    // was.
    for (const std::int32_t vertex : vertices) {
        for (std::int32_t set = 0; set < mesh->texCoordSetCount; ++set) {
            const TexCoords& t = mesh->vertices[vertex].texCoords[set];
            if (!inRange(t.u + shift[set].u) || !inRange(t.v + shift[set].v)) {
                return false;
            }
        }
    }
    for (const std::int32_t vertex : vertices) {
        for (std::int32_t set = 0; set < mesh->texCoordSetCount; ++set) {
            TexCoords& t = winged->mesh->vertices[vertex].texCoords[set];
            t = TexCoords{t.u + shift[set].u, t.v + shift[set].v};
        }
    }
    return true;
}

}  // namespace

bool WingedEdgeCornerReflex(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal,
                            bool coincidentReflex)
{
    // Coinciding points give no usable direction, so the caller chooses the answer.
    if (!Distinct(a, b) || !Distinct(b, c) || !Distinct(a, c)) {
        return coincidentReflex;
    }
    const Vector3 in = Unit(Minus(b, a));
    const Vector3 out = Unit(Minus(c, b));
    const Vector3 turn = Cross(in, out);
    // A small turn that goes forward is taken as straight and never as reflex, even when its
    // direction opposes the normal through rounding.
    const float straightness = std::max(ConditioningGetParameters()->mergeTolerance, kLeastStraightness);
    if (Length(turn) <= straightness && Dot(in, out) > 0.0f) {
        return false;
    }
    const Vector3 t = Unit(turn);
    // The sum of two unit vectors has length 2 when they agree, about 1.41 at a right angle and 0
    // when opposed. Below 1 they are more than 120 degrees apart, so the corner turns against the
    // normal.
    return Length(Vector3{t.x + normal.x, t.y + normal.y, t.z + normal.z}) < 1.0f;
}

// Compares the sine of the turn only, so a path that doubles back passes, and so does one with a
// leg of no length. Callers that mind must test for both first.
bool WingedEdgeStraight(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 in = Unit(Minus(b, a));
    const Vector3 out = Unit(Minus(c, b));
    return Length(Cross(in, out)) <= ConditioningGetParameters()->mergeTolerance;
}

// A half-edge stores the vertex it ends at; its start is the end of the one before it in the loop.
std::int32_t WingedEdgeStart(const WingedEdgeMesh* winged, std::int32_t halfEdge)
{
    return winged->halfEdges.items[winged->halfEdges.items[halfEdge].previous].vertex;
}

bool WingedEdgeBuild(WingedEdgeMesh* winged, ConditioningMesh* mesh)
{
    *winged = WingedEdgeMesh{};
    winged->mesh = mesh;
    // The groups decide which edges are neighbours, so polygons using separate copies of a vertex
    // at one position still find each other.
    std::vector<std::int32_t> group(static_cast<std::size_t>(mesh->vertexCount));
    PositionGroups(mesh, group.data());
    // Half-edges by the groups they run between, waiting for a twin running the other way.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> waiting;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        const ConditioningPolygon& polygon = mesh->polygons[p];
        // A polygon with fewer than three corners gets no face, so face and polygon indices can
        // differ and each face records its polygon.
        if (polygon.vertexCount < 3) {
            continue;
        }
        WingedFace* face = GrowArrayAppend(&winged->faces, kHintWingedEdgeArray, kGrowth);
        // Room for the whole loop is made before any half-edge is written. If memory runs out,
        // everything built so far is freed.
        if (!face || !GrowArrayMakeRoom(&winged->halfEdges, polygon.vertexCount, kGrowth, kHintWingedEdgeArray)) {
            WingedEdgeFree(winged);
            return false;
        }
        const std::int32_t faceIndex = winged->faces.count - 1;
        const std::int32_t first = winged->halfEdges.count;
        const std::int32_t n = polygon.vertexCount;
        const Vector3& a = mesh->vertices[polygon.vertices[0]].position;
        const Vector3& b = mesh->vertices[polygon.vertices[1]].position;
        const Vector3& c = mesh->vertices[polygon.vertices[2]].position;
        *face = WingedFace{first, p, Unit(Cross(Minus(a, b), Minus(b, c))), 0.0f};
        // The whole loop is linked before twins are sought, because the start of a half-edge is
        // read through its previous one. For a triangle with first = 6, half-edge 6 gets next 7
        // and previous 8, and half-edge 8 gets next 6. Adding n - 1 keeps the remainder from going
        // negative.
        for (std::int32_t i = 0; i < n; ++i) {
            winged->halfEdges.items[winged->halfEdges.count++] =
                WingedHalfEdge{kNoHalfEdge, kEdgeOpen,           polygon.vertices[(i + 1) % n],
                               faceIndex,   first + (i + 1) % n, first + (i + n - 1) % n,
                               0.0f};
        }
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t h = first + i;
            const std::int32_t start = polygon.vertices[i];
            const std::int32_t end = polygon.vertices[(i + 1) % n];
            // Half-edges wait under their start and end groups, so the lookup swaps the two: an
            // edge from group 4 to group 7 looks for one waiting under 7, 4. Half-edges of the
            // same face are passed over, and one that finds no partner waits in its turn.
            auto& candidates = waiting[{group[static_cast<std::size_t>(end)], group[static_cast<std::size_t>(start)]}];
            const auto twin = std::find_if(candidates.begin(), candidates.end(), [&](std::int32_t other) {
                return winged->halfEdges.items[other].face != faceIndex;
            });
            if (twin != candidates.end()) {
                WingedHalfEdge& edge = winged->halfEdges.items[h];
                WingedHalfEdge& other = winged->halfEdges.items[*twin];
                edge.twin = *twin;
                other.twin = h;
                // Equal vertex indices at both ends make the edge shared. Equal positions with
                // different indices, such as copies made for other texture coordinates, make it a
                // seam.
                const bool same = other.vertex == start && WingedEdgeStart(winged, *twin) == end;
                edge.kind = same ? kEdgeShared : kEdgeSeam;
                other.kind = edge.kind;
                // The matched half-edge leaves the list so that a third face on the same edge
                // cannot take it again. This has to come last, as it ends the use of the iterator.
                candidates.erase(twin);
            } else {
                waiting[{group[static_cast<std::size_t>(start)], group[static_cast<std::size_t>(end)]}].push_back(h);
            }
        }
    }
    return true;
}

void WingedEdgeFree(WingedEdgeMesh* winged)
{
    GrowArrayFree(&winged->halfEdges);
    GrowArrayFree(&winged->faces);
}

std::int32_t WingedEdgeWeldSeams(WingedEdgeMesh* winged)
{
    std::int32_t welded = 0;
    // A weld changes vertices that other seams also use, so a seam refused in one pass may succeed
    // in the next. The passes end early once one of them welds nothing.
    const std::int32_t passes = ConditioningGetParameters()->passes;
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        std::int32_t thisPass = 0;
        for (std::int32_t h = 0; h < winged->halfEdges.count; ++h) {
            WingedHalfEdge& edge = winged->halfEdges.items[h];
            if (edge.state < 0.0f || edge.kind != kEdgeSeam) {
                continue;
            }
            const WingedHalfEdge& twin = winged->halfEdges.items[edge.twin];
            const std::int32_t p = WingedEdgeStart(winged, h);
            const std::int32_t q = edge.vertex;
            const std::int32_t pTwin = twin.vertex;
            const std::int32_t qTwin = WingedEdgeStart(winged, edge.twin);
            if (!Parallel(winged->faces.items[edge.face].normal, winged->faces.items[twin.face].normal) ||
                MaterialOf(winged, edge.face) != MaterialOf(winged, twin.face) ||
                !VerticesCompatible(winged, p, pTwin) || !VerticesCompatible(winged, q, qTwin)) {
                continue;
            }
            // The coordinates must change by the same amount along both sides, so that one shift
            // fits both ends. From 0.25 to 0.75 on one side and from 2.25 to 2.75 on the other,
            // each changes by 0.5.
            bool sameEdge = true;
            for (std::int32_t set = 0; set < winged->mesh->texCoordSetCount; ++set) {
                const TexCoords& tp = VertexOf(winged, p).texCoords[set];
                const TexCoords& tq = VertexOf(winged, q).texCoords[set];
                const TexCoords& up = VertexOf(winged, pTwin).texCoords[set];
                const TexCoords& uq = VertexOf(winged, qTwin).texCoords[set];
                sameEdge = sameEdge && std::fabs((tp.u - tq.u) - (up.u - uq.u)) <= kSameAttribute &&
                           std::fabs((tp.v - tq.v) - (up.v - uq.v)) <= kSameAttribute;
            }
            // ShiftTwinSide has to be tested last: it alters the mesh when it succeeds, and
            // nothing after it may refuse the weld.
            if (!sameEdge || (winged->mesh->texCoordSetCount > 0 && !GradientsAgree(winged, edge.face, twin.face)) ||
                !ShiftTwinSide(winged, h)) {
                continue;
            }
            // The half-edge's own vertices survive and the twin's copies lose their users here,
            // though they stay in the mesh's vertex array.
            ReplaceVertex(winged, pTwin, p);
            ReplaceVertex(winged, qTwin, q);
            winged->halfEdges.items[h].kind = kEdgeShared;
            winged->halfEdges.items[winged->halfEdges.items[h].twin].kind = kEdgeShared;
            ++thisPass;
        }
        welded += thisPass;
        if (thisPass == 0) {
            break;
        }
    }
    return welded;
}

std::int32_t WingedEdgeMergeFaces(WingedEdgeMesh* winged)
{
    std::int32_t joined = 0;
    const std::int32_t passes = ConditioningGetParameters()->passes;
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        std::int32_t thisPass = 0;
        for (std::int32_t h = 0; h < winged->halfEdges.count; ++h) {
            const WingedHalfEdge& p = winged->halfEdges.items[h];
            if (p.state < 0.0f || p.kind != kEdgeShared) {
                continue;
            }
            const WingedHalfEdge& t = winged->halfEdges.items[p.twin];
            // After a join, a second edge between the same two faces has one face on both sides;
            // it is skipped, as a join needs two loops.
            if (t.state < 0.0f || t.face == p.face || MaterialOf(winged, p.face) != MaterialOf(winged, t.face)) {
                continue;
            }
            const Vector3 normal = winged->faces.items[p.face].normal;
            if (!Parallel(normal, winged->faces.items[t.face].normal)) {
                continue;
            }
            // The joined face's corners at the two ends of the shared edge.
            const Vector3& start = VertexOf(winged, WingedEdgeStart(winged, h)).position;
            const Vector3& end = VertexOf(winged, p.vertex).position;
            const Vector3& beforeStart = VertexOf(winged, WingedEdgeStart(winged, p.previous)).position;
            const Vector3& afterStart = VertexOf(winged, winged->halfEdges.items[t.next].vertex).position;
            const Vector3& beforeEnd = VertexOf(winged, WingedEdgeStart(winged, t.previous)).position;
            const Vector3& afterEnd = VertexOf(winged, winged->halfEdges.items[p.next].vertex).position;
            // Refuses a join that would leave a reflex corner at either end of the shared edge.
            // Coinciding points are passed as reflex, so a corner that cannot be judged also stops
            // the join.
            if (WingedEdgeCornerReflex(beforeStart, start, afterStart, normal, true) ||
                WingedEdgeCornerReflex(beforeEnd, end, afterEnd, normal, true) ||
                !GradientsAgree(winged, p.face, t.face)) {
                continue;
            }
            // These two half-edges run into the ends of the shared edge and survive the join, so
            // they lead to the only two corners whose surroundings it changes.
            const std::int32_t intoStart = p.previous;
            const std::int32_t intoEnd = winged->halfEdges.items[p.twin].previous;
            Join(winged, h, p.twin);
            RemoveStraightRun(winged, intoStart, false);
            // The first removal marks half-edges as removed, so this one is checked before its
            // links are used.
            if (winged->halfEdges.items[intoEnd].state >= 0.0f) {
                RemoveStraightRun(winged, intoEnd, false);
            }
            ++thisPass;
        }
        joined += thisPass;
        if (thisPass == 0) {
            break;
        }
    }
    return joined;
}

void WingedEdgeCleanUp(WingedEdgeMesh* winged)
{
    // A boundary mode other than zero skips the whole step, runs along seams included.
    if (ConditioningGetParameters()->boundaryMode != 0) {
        return;
    }
    // Unlike the calls made while merging, this passes true for seams, so a straight vertex
    // between two seams with one other face can go from both faces.
    for (std::int32_t h = 0; h < winged->halfEdges.count; ++h) {
        if (winged->halfEdges.items[h].state >= 0.0f) {
            RemoveStraightRun(winged, h, true);
        }
    }
}

bool WingedEdgeWriteBack(WingedEdgeMesh* winged)
{
    ConditioningMesh* mesh = winged->mesh;
    for (std::int32_t f = 0; f < winged->faces.count; ++f) {
        const WingedFace& face = winged->faces.items[f];
        ConditioningPolygon& polygon = mesh->polygons[face.polygon];
        if (face.stamp < 0.0f) {
            // The face was joined into another, whose loop now covers this surface; keeping the
            // polygon would draw it twice.
            ConditioningPolygonEmpty(&polygon);
            continue;
        }
        const std::vector<std::int32_t> corners = LoopOf(winged, f);
        // The loop may be longer or shorter than the old corner list. On failure this polygon
        // keeps its array and count, but the ones before it have already been rewritten, so the
        // mesh is then only partly updated.
        void* grown = MemoryRealloc(polygon.vertices, sizeof(std::int32_t) * corners.size(), kHintConditioningMesh);
        if (!grown) {
            return false;
        }
        polygon.vertices = static_cast<std::int32_t*>(grown);
        polygon.vertexCount = static_cast<std::int32_t>(corners.size());
        std::copy(corners.begin(), corners.end(), polygon.vertices);
    }
    return true;
}

}  // namespace ox
