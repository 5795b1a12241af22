/*
 * Implements doubly linked lists whose header doubles as two sentinel nodes: lh_Head and lh_Tail
 * form the one in front, lh_Tail and lh_TailPred the one behind. The shared lh_Tail stays NULL, so
 * a walk ends at the node whose ln_Succ is NULL, and linking or unlinking needs no special case at
 * either end. A list must pass through NewList before other calls use it. Nothing here locks;
 * callers guard their own lists.
 */
#include <cstring>

#include "platform/exec/exec.h"

void NewList(List* list) {
  if (!list) return;
  list->lh_Head = reinterpret_cast<Node*>(&list->lh_Tail);
  list->lh_Tail = nullptr;
  list->lh_TailPred = reinterpret_cast<Node*>(&list->lh_Head);
}

void NewMinList(MinList* list) { NewList(reinterpret_cast<List*>(list)); }

void AddHead(List* list, Node* node) {
  if (!list || !node) return;
  node->ln_Succ = list->lh_Head;
  node->ln_Pred = reinterpret_cast<Node*>(&list->lh_Head);
  list->lh_Head->ln_Pred = node;
  list->lh_Head = node;
}

void AddTail(List* list, Node* node) {
  if (!list || !node) return;
  Node* tail = reinterpret_cast<Node*>(&list->lh_Tail);
  node->ln_Succ = tail;
  node->ln_Pred = list->lh_TailPred;
  list->lh_TailPred->ln_Succ = node;
  list->lh_TailPred = node;
}

void Insert(List* list, Node* node, Node* pred) {
  if (!list || !node) return;
  if (!pred) {
    AddHead(list, node);
    return;
  }
  if (!pred->ln_Succ) {  // pred is the tail sentinel
    AddTail(list, node);
    return;
  }
  node->ln_Succ = pred->ln_Succ;
  node->ln_Pred = pred;
  pred->ln_Succ->ln_Pred = node;
  pred->ln_Succ = node;
}

void Enqueue(List* list, Node* node) {
  if (!list || !node) return;
  // Finds the first node of lower priority, so equal priorities keep their arrival order: a new 3
  // in 5, 3, 0 goes between 3 and 0. If none is lower, n is the tail sentinel and the node goes
  // last.
  Node* n = list->lh_Head;
  while (n->ln_Succ && n->ln_Pri >= node->ln_Pri) n = n->ln_Succ;
  // insert before n
  node->ln_Succ = n;
  node->ln_Pred = n->ln_Pred;
  n->ln_Pred->ln_Succ = node;
  n->ln_Pred = node;
}

void Remove(Node* node) {
  // Ignores a node whose links are NULL. The removed node keeps its old links, so a set ln_Succ
  // does not prove that a node is still on a list.
  if (!node || !node->ln_Succ || !node->ln_Pred) return;
  node->ln_Pred->ln_Succ = node->ln_Succ;
  node->ln_Succ->ln_Pred = node->ln_Pred;
}

Node* RemHead(List* list) {
  if (!list) return nullptr;
  Node* n = list->lh_Head;
  // On an empty list the head is the tail sentinel, whose ln_Succ is NULL.
  if (!n->ln_Succ) return nullptr;
  Remove(n);
  return n;
}

Node* RemTail(List* list) {
  if (!list) return nullptr;
  Node* n = list->lh_TailPred;
  if (!n->ln_Pred) return nullptr;
  Remove(n);
  return n;
}

Node* FindName(List* list, CONST_STRPTR name) {
  if (!list || !name) return nullptr;
  for (Node* n = list->lh_Head; n->ln_Succ; n = n->ln_Succ)
    if (n->ln_Name && std::strcmp(n->ln_Name, name) == 0) return n;
  return nullptr;
}

BOOL IsListEmpty(const List* list) {
  return !list || list->lh_TailPred == reinterpret_cast<const Node*>(&list->lh_Head);
}

// These casts rely on MinList and MinNode starting with the same link fields as List and Node; the
// calls touch nothing else.
void AddHeadMinList(MinList* list, MinNode* node) { AddHead(reinterpret_cast<List*>(list), reinterpret_cast<Node*>(node)); }
void AddTailMinList(MinList* list, MinNode* node) { AddTail(reinterpret_cast<List*>(list), reinterpret_cast<Node*>(node)); }
void RemoveMinNode(MinNode* node) { Remove(reinterpret_cast<Node*>(node)); }
MinNode* RemHeadMinList(MinList* list) { return reinterpret_cast<MinNode*>(RemHead(reinterpret_cast<List*>(list))); }
MinNode* RemTailMinList(MinList* list) { return reinterpret_cast<MinNode*>(RemTail(reinterpret_cast<List*>(list))); }
BOOL IsMinListEmpty(const MinList* list) { return IsListEmpty(reinterpret_cast<const List*>(list)); }
