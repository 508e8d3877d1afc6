/*
 * Keeps the stack of 2D transformations whose top level is the one the toolkit core draws with.
 * Scaling, moving and rotating edit the top level in place, while a push fills the next level and
 * then steps up to it. Each edit, push or pop that succeeds ends in Changed, which makes the core
 * drop the matrices it derived from the old top. Transform2DOpen has to run first; without a table
 * the edits and pushes return 0.
 */
#include "engine/toolkit2d/transform2d.h"

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/vector.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

// The levels' matrices stay where they are while the table of them grows, so that the current
// matrix a caller holds stays valid across pushes.
struct TransformStack {
    // Null while the stack is closed. While it is open, top < made <= capacity holds.
    Matrix** levels;
    std::int32_t made;      // matrices made so far
    std::int32_t capacity;  // entries of the table
    std::int32_t top;       // index of the current level
};

TransformStack stack{};

Matrix* Current()
{
    return stack.levels != nullptr ? stack.levels[stack.top] : nullptr;
}

// The matrix of the level above the top, made when first needed.
Matrix* NextLevel()
{
    const std::int32_t next = stack.top + 1;
    // Popped levels keep their matrices, so pushing again to a depth already reached allocates
    // nothing.
    if (next < stack.made) {
        return stack.levels[next];
    }
    if (stack.made == stack.capacity) {
        // Doubles the table, from 8 entries to 16 when the ninth level is needed.
        const std::int32_t capacity = stack.capacity * 2;
        auto* grown =
            static_cast<Matrix**>(MemoryRealloc(stack.levels, sizeof(Matrix*) * capacity, kHintToolkit2DGrow));
        if (grown == nullptr) {
            ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
            return nullptr;
        }
        // Stored only after success, so a failed growth leaves the stack as it was.
        stack.levels = grown;
        stack.capacity = capacity;
    }
    Matrix* matrix = MatrixCreate();
    if (matrix == nullptr) {
        return nullptr;
    }
    stack.levels[stack.made++] = matrix;
    return matrix;
}

int Changed()
{
    Toolkit2DInvalidateMatrices();
    return 1;
}

}  // namespace

int Transform2DOpen()
{
    Transform2DClose();
    constexpr std::int32_t kFirstCapacity = 8;
    stack.levels = static_cast<Matrix**>(MemoryAlloc(sizeof(Matrix*) * kFirstCapacity, kHintToolkit2DModule));
    if (stack.levels == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return 0;
    }
    stack.capacity = kFirstCapacity;
    stack.levels[0] = MatrixCreate();
    if (stack.levels[0] == nullptr) {
        // The count of matrices is still 0 here, so only the table is freed.
        Transform2DClose();
        return 0;
    }
    stack.made = 1;
    return 1;
}

void Transform2DClose()
{
    // Covers the popped levels as well, hence the count made and not top.
    for (std::int32_t i = 0; i < stack.made; ++i) {
        MatrixDestroy(stack.levels[i]);
    }
    if (stack.levels != nullptr) {
        MemoryFree(stack.levels);
    }
    // The cleared record makes a second close find nothing to free.
    stack = TransformStack{};
}

int Transform2DSetIdentity()
{
    Matrix* current = Current();
    if (current == nullptr) {
        return 0;
    }
    const Vector3 one{1.0f, 1.0f, 1.0f};
    MatrixScale(current, &one, kCombineReplace);
    return Changed();
}

int Transform2DPush()
{
    const Matrix* current = Current();
    return current != nullptr ? Transform2DPushLoad(current) : 0;
}

int Transform2DPushMatrix(const Matrix* m)
{
    const Matrix* current = Current();
    if (current == nullptr || m == nullptr) {
        return 0;
    }
    Matrix* next = NextLevel();
    if (next == nullptr) {
        return 0;
    }
    // With row vectors m acts on a point first and the former current matrix after it.
    MatrixMultiply(next, m, current);
    // The step up comes last, so a push that fails leaves the current level unchanged.
    ++stack.top;
    return Changed();
}

int Transform2DPushLoad(const Matrix* m)
{
    if (Current() == nullptr || m == nullptr) {
        return 0;
    }
    Matrix* next = NextLevel();
    if (next == nullptr) {
        return 0;
    }
    *next = *m;
    ++stack.top;
    return Changed();
}

// The bottom level cannot be popped; an attempt returns 0.
int Transform2DPop()
{
    if (stack.top == 0) {
        return 0;
    }
    --stack.top;
    return Changed();
}

std::int32_t Transform2DGetDepth()
{
    return stack.top;
}

int Transform2DScale(float x, float y)
{
    Matrix* current = Current();
    if (current == nullptr) {
        return 0;
    }
    const Vector3 scale{x, y, 1.0f};
    // Pre-concatenation makes the newest step act first: after a move by (10, 0), a scale by 2
    // takes the point (1, 0) to (2, 0) and then to (12, 0).
    MatrixScale(current, &scale, kCombinePreConcat);
    return Changed();
}

int Transform2DTranslate(float x, float y)
{
    Matrix* current = Current();
    if (current == nullptr) {
        return 0;
    }
    const Vector3 offset{x, y, 0.0f};
    MatrixTranslate(current, &offset, kCombinePreConcat);
    return Changed();
}

int Transform2DRotate(float degrees)
{
    Matrix* current = Current();
    if (current == nullptr) {
        return 0;
    }
    const Vector3 axis{0.0f, 0.0f, 1.0f};
    MatrixRotate(current, &axis, degrees, kCombinePreConcat);
    return Changed();
}

const Matrix* Transform2DGetCurrent()
{
    return Current();
}

int Transform2DIsMirrored()
{
    const Matrix* m = Current();
    // The sign of the 2D determinant: a scale of (-1, 1) gives -1 and counts as mirrored, while
    // (-1, -1) gives 1, a half turn, and does not.
    return m != nullptr && m->right.x * m->up.y - m->right.y * m->up.x < 0.0f ? 1 : 0;
}

// Undoes the current transformation alone, without window or camera. The point is read before out
// is written, so both may be the same vector.
Vector2* Transform2DInversePoint(Vector2* out, const Vector2* point)
{
    const Matrix* current = Current();
    if (current == nullptr || out == nullptr || point == nullptr) {
        return nullptr;
    }
    Matrix inverse;
    MatrixInvert(&inverse, current);
    const Vector3 in{point->x, point->y, 0.0f};
    Vector3 local;
    Vector3TransformPoint(&local, &in, &inverse);
    *out = Vector2{local.x, local.y};
    return out;
}

}  // namespace ox
