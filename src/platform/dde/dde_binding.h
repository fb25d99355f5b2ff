#pragma once
// How a client or server item moves between conversations: it leaves the one
// it is bound to (if any) and joins Next (if any). A conversation keeps a list
// of its items and lets go of them when it goes first.
template <class Conv, class Item>
void DdeRebind(Conv*& bound, Conv* next, Item* item)
{
    if (next == bound)
        return;
    if (bound)
        bound->DetachItem(item);
    bound = next;
    if (bound)
        bound->AttachItem(item);
}
