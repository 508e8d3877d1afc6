#pragma once

#include "base/message.h"

#include <string>

namespace gd {

// Base of every long-lived game object. Entities form one tree rooted at the game object; the tree
// carries numbered messages, depth first, and owns nothing: each owner creates and destroys its own.
class CEntity {
public:
    CEntity() = default;
    virtual ~CEntity();

    CEntity(const CEntity&) = delete;
    CEntity& operator=(const CEntity&) = delete;

    // The class's answer to one message; true when handled (or, for queries, yes).
    virtual bool HandleMessage(const SMessage& message);

    // Becomes the parent's last child, or the root with a null parent. Refused when already attached,
    // or, for a root, when a root has ever been set. A subtree built under a detached entity comes along.
    bool Attach(CEntity* parent);

    // Leaves the parent's child list. The children are orphaned: detached, with no parent.
    bool Detach();

    // Sends to this entity and all its descendants, depth first; false when not attached.
    bool SendMessage(std::int32_t id, const SMessageArg* arg1 = nullptr, const SMessageArg* arg2 = nullptr);

    // This entity's handler, then each child's subtree in attach order. An entity that detaches or is
    // destroyed while handling a message ends the walk over its siblings; nothing destroyed is touched.
    bool DispatchMessage(const SMessage& message);

    // This entity's own handler only, attached or not.
    bool SendSimpleMessage(std::int32_t id);
    bool SendSimpleMessage(std::int32_t id, const SMessageArg* arg1);

    void SetName(const std::string& name) { m_strName = name; }
    const std::string& GetNameRef() const { return m_strName; }
    std::string GetName() const { return m_strName; }

    CEntity* GetParent() const { return m_pParent; }
    CEntity* GetFirstChild() const { return m_pFirstChild; }
    CEntity* GetNextSibling() const { return m_pNextSibling; }
    CEntity* GetPreviousSibling() const { return m_pPreviousSibling; }
    bool IsAttached() const { return m_bAttached; }

private:
    void OrphanChildren();

    CEntity* m_pParent = nullptr;
    CEntity* m_pPreviousSibling = nullptr;
    CEntity* m_pNextSibling = nullptr;
    CEntity* m_pFirstChild = nullptr;
    bool m_bAttached = false;
    std::string m_strName;
};

}  // namespace gd
