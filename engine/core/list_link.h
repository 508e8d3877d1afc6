#pragma once

namespace ox {

// A link of a circular doubly linked list; a list's head is a link that points at itself when empty.
struct ListLink {
    ListLink* next;
    ListLink* previous;
};

inline void ListLinkInitHead(ListLink* head)
{
    head->next = head;
    head->previous = head;
}

inline bool ListLinkIsEmpty(const ListLink* head)
{
    return head->next == head;
}

inline void ListLinkAddAfter(ListLink* head, ListLink* link)
{
    link->next = head->next;
    link->previous = head;
    head->next->previous = link;
    head->next = link;
}

inline void ListLinkRemove(ListLink* link)
{
    link->previous->next = link->next;
    link->next->previous = link->previous;
}

}  // namespace ox
