/*
 * Links entities into a tree through parent, sibling and first-child pointers and walks it to
 * deliver messages. SendMessage fills a message and hands it to DispatchMessage, which runs the
 * entity's own handler and then recurses into the children. Handlers may detach or destroy
 * entities, so each walk in progress keeps a frame on the stack, chained from g_pInnermostFrame,
 * and the destructor marks the frames that name the dying entity. The root pointer and the frame
 * chain are shared by all entities.
 */
#include "base/entity.h"

namespace gd {

namespace {

// Set by the first attach without a parent and never cleared, so there is only ever one root.
CEntity* g_pRootEntity = nullptr;

// One frame per DispatchMessage in progress, innermost first. A destructor marks the frames that
// still hold the dying entity, so the walk stops instead of reading the freed entity's links.
struct SDispatchFrame {
    CEntity* pEntity;
    CEntity* pChild;
    bool bEntityGone;
    bool bChildGone;
    SDispatchFrame* pOuter;
};

SDispatchFrame* g_pInnermostFrame = nullptr;

// Pops its frame on leaving the scope, so an early return keeps the chain right.
class CDispatchFrameScope {
public:
    explicit CDispatchFrameScope(CEntity* entity) : m_frame{entity, nullptr, false, false, g_pInnermostFrame}
    {
        g_pInnermostFrame = &m_frame;
    }
    ~CDispatchFrameScope() { g_pInnermostFrame = m_frame.pOuter; }
    SDispatchFrame& Frame() { return m_frame; }

private:
    SDispatchFrame m_frame;
};

}  // namespace

CEntity::~CEntity()
{
    // An entity can stand in several frames when handlers send messages of their own, so the whole
    // chain is searched.
    for (SDispatchFrame* frame = g_pInnermostFrame; frame; frame = frame->pOuter) {
        if (frame->pEntity == this) {
            frame->bEntityGone = true;
        }
        if (frame->pChild == this) {
            frame->bChildGone = true;
        }
    }
    if (m_bAttached) {
        Detach();
    } else {
        OrphanChildren();
    }
}

bool CEntity::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    // Setting reads a text argument and getting fills a string argument; an argument of another
    // kind is ignored, yet the message still counts as handled.
    case kMsgSetName:
        if (message.pArg1 && message.pArg1->GetText()) {
            m_strName = message.pArg1->GetText();
        }
        return true;
    case kMsgGetName:
        if (message.pArg1) {
            message.pArg1->SetString(m_strName.c_str());
        }
        return true;
    default:
        return false;
    }
}

bool CEntity::Attach(CEntity* parent)
{
    if (m_bAttached || parent == this) {
        return false;
    }
    if (!parent) {
        if (g_pRootEntity) {
            return false;
        }
        g_pRootEntity = this;
    } else {
        // The last child is found by walking the list, and appending there keeps the children in
        // attach order.
        CEntity* last = parent->m_pFirstChild;
        while (last && last->m_pNextSibling) {
            last = last->m_pNextSibling;
        }
        if (last) {
            last->m_pNextSibling = this;
        } else {
            parent->m_pFirstChild = this;
        }
        m_pPreviousSibling = last;
    }
    m_pParent = parent;
    m_pNextSibling = nullptr;
    m_bAttached = true;
    return true;
}

bool CEntity::Detach()
{
    if (!m_bAttached) {
        return false;
    }
    // A root has no parent and so no sibling links to repair.
    if (m_pParent) {
        if (m_pPreviousSibling) {
            m_pPreviousSibling->m_pNextSibling = m_pNextSibling;
        } else {
            m_pParent->m_pFirstChild = m_pNextSibling;
        }
        if (m_pNextSibling) {
            m_pNextSibling->m_pPreviousSibling = m_pPreviousSibling;
        }
    }
    m_pParent = nullptr;
    m_pPreviousSibling = nullptr;
    m_pNextSibling = nullptr;
    m_bAttached = false;
    OrphanChildren();
    return true;
}

void CEntity::OrphanChildren()
{
    CEntity* child = m_pFirstChild;
    m_pFirstChild = nullptr;
    while (child) {
        // The next link is read before it is cleared. The child keeps its own children, so its
        // subtree stays whole.
        CEntity* next = child->m_pNextSibling;
        child->m_pParent = nullptr;
        child->m_pPreviousSibling = nullptr;
        child->m_pNextSibling = nullptr;
        child->m_bAttached = false;
        child = next;
    }
}

bool CEntity::SendMessage(std::int32_t id, const SMessageArg* arg1, const SMessageArg* arg2)
{
    if (!m_bAttached) {
        return false;
    }
    SMessage message;
    message.iId = id;
    message.pArg1 = arg1;
    message.pArg2 = arg2;
    return DispatchMessage(message);
}

bool CEntity::DispatchMessage(const SMessage& message)
{
    CDispatchFrameScope scope(this);
    SDispatchFrame& frame = scope.Frame();
    HandleMessage(message);
    // The frame outlives the entity, so it can be tested even when the handler destroyed the
    // entity and m_pFirstChild may no longer be read.
    if (frame.bEntityGone) {
        return true;
    }
    for (CEntity* child = m_pFirstChild; child;) {
        frame.pChild = child;
        frame.bChildGone = false;
        child->DispatchMessage(message);
        if (frame.bEntityGone || frame.bChildGone) {
            break;
        }
        // Read after the child's turn: a sibling appended meanwhile is still visited, and a child
        // left detached has a null link, which ends the loop.
        child = child->m_pNextSibling;
    }
    return true;
}

bool CEntity::SendSimpleMessage(std::int32_t id)
{
    return SendSimpleMessage(id, nullptr);
}

bool CEntity::SendSimpleMessage(std::int32_t id, const SMessageArg* arg1)
{
    SMessage message;
    message.iId = id;
    message.pArg1 = arg1;
    return HandleMessage(message);
}

}  // namespace gd
