#include "queue.h"

#include <cstring>

queue* initqueue(queue* head)
{
    head->next = head;
    head->prev = head;
    return head;
}

void insqueue(queue* at, queue* element)
{
    element->next = at->next;
    element->prev = at;
    at->next->prev = element;
    at->next = element;
}

void insqueue(void* at, void* element)
{
    insqueue(static_cast<queue*>(at), static_cast<queue*>(element));
}

void remqueue(queue* element)
{
    element->prev->next = element->next;
    element->next->prev = element->prev;
}

void remqueue(void* element)
{
    remqueue(static_cast<queue*>(element));
}

int emptyqueue(queue* head)
{
    if (!head || head->next == head)
        return 1;
    return (head->next == nullptr && head->prev == nullptr) ? 1 : 0;
}

int countqueue(queue* head)
{
    int count = 0;
    for (queue* e = head->next; e != head; e = e->next)
        ++count;
    return count;
}

void invertqueue(queue* head)
{
    queue* e = head->prev;
    while (e != head)
    {
        queue* p = e->prev;
        e->prev = e->next;
        e->next = p;
        e = p;
    }
    queue* oldNext = head->next;
    head->next = head->prev;
    head->prev = oldNext;
}

void queue_mergesort(queue* head, queue_comparison comparison, queue* dest)
{
    if (!head || emptyqueue(head))
        return;
    // Open the ring into a chain through next, ended by null.
    queue* list = head->next;
    head->prev->next = nullptr;
    initqueue(head);

    // Runs of 1, 2, 4... merged pairwise until one pass merges only once.
    for (size_t run = 1;; run *= 2)
    {
        queue* left = list;
        queue* tail = nullptr;
        list = nullptr;
        size_t merges = 0;
        while (left)
        {
            ++merges;
            queue* right = left;
            size_t leftSize = 0;
            while (right && leftSize < run)
            {
                right = right->next;
                ++leftSize;
            }
            size_t rightSize = run;
            while (leftSize > 0 || (rightSize > 0 && right))
            {
                queue* take;
                if (leftSize == 0)
                {
                    take = right;
                    right = right->next;
                    --rightSize;
                }
                else if (rightSize == 0 || !right || comparison(left, right) <= 0)
                {
                    take = left;
                    left = left->next;
                    --leftSize;
                }
                else
                {
                    take = right;
                    right = right->next;
                    --rightSize;
                }
                if (tail)
                    tail->next = take;
                else
                    list = take;
                tail = take;
            }
            left = right;
        }
        tail->next = nullptr;
        if (merges <= 1)
            break;
    }

    // Close the sorted chain into a ring behind dest.
    queue* previous = dest;
    dest->next = list;
    for (queue* e = list; e; e = e->next)
    {
        e->prev = previous;
        previous = e;
    }
    previous->next = dest;
    dest->prev = previous;
}

void h_initqueue(h_queue** h)
{
    (*h)->next = h;
    (*h)->prev = h;
}

void h_insqueue(void* atHandle, void* elementHandle)
{
    if (!atHandle || !elementHandle)
        return;
    auto at = static_cast<h_queue**>(atHandle);
    auto element = static_cast<h_queue**>(elementHandle);
    h_queue** successor = (*at)->next;
    (*element)->next = successor;
    (*element)->prev = at;
    (*successor)->prev = element;
    (*at)->next = element;
}

void h_remqueue(void* elementHandle)
{
    if (!elementHandle)
        return;
    auto element = static_cast<h_queue**>(elementHandle);
    h_queue** prev = (*element)->prev;
    h_queue** next = (*element)->next;
    (*prev)->next = next;
    (*next)->prev = prev;
}

int h_emptyqueue(h_queue** h)
{
    return (!h || (*h)->next == h) ? 1 : 0;
}

int h_countqueue(h_queue** h)
{
    int count = 0;
    for (h_queue** e = (*h)->next; e != h; e = (*e)->next)
        ++count;
    return count;
}

void filllong(void* p, unsigned long count, long value)
{
    auto* w = static_cast<uint32_t*>(p);
    uint32_t v = uint32_t(value);
    for (unsigned long pairs = count / 2; pairs; --pairs)
    {
        w[0] = v;
        w[1] = v;
        w += 2;
    }
    if (count & 1)
        *w = v;
}

void longfilllong(void* p, long count, long value)
{
    if (count <= 0)
        return;
    auto* w = static_cast<uint32_t*>(p);
    uint32_t v = uint32_t(value);
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    long head = long(((16 - (address & 15)) & 15) / 4);
    if ((address & 3) == 0 && count >= head + 4)
    {
        for (long i = 0; i < head; ++i)
            *w++ = v;
        count -= head;
        for (; count >= 4; count -= 4)
        {
            w[0] = v;
            w[1] = v;
            w[2] = v;
            w[3] = v;
            w += 4;
        }
    }
    while (count-- > 0)
        *w++ = v;
}

void eng_filllong(void* p, unsigned short count, int value)
{
    auto* w = static_cast<uint32_t*>(p);
    uint32_t v = uint32_t(value);
    for (unsigned i = 0; i < count; ++i)
        w[i] = v;
}

short texttoint(const char* s)
{
    bool negative = *s == '-';
    if (negative)
        ++s;
    uint16_t v = 0; // 16-bit accumulation wraps, as callers expect
    for (; *s; ++s)
        if (*s >= '0' && *s <= '9')
            v = uint16_t(v * 10u + unsigned(*s - '0'));
    if (negative)
        v = uint16_t(0u - v);
    return short(v);
}

char* inttotext(char* out, short v)
{
    int magnitude = v;
    if (magnitude < 0)
    {
        *out++ = '-';
        magnitude = -magnitude;
    }
    char digits[8];
    int n = 0;
    do
    {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (n)
        *out++ = digits[--n];
    *out = 0;
    return out;
}

char* cpystr(char* dst, const char* src)
{
    while ((*dst = *src++) != 0)
        ++dst;
    return dst;
}

int cmpbuf(const char* a, const char* b, short n)
{
    if (n <= 0)
        return 1;
    return std::memcmp(a, b, size_t(n)) == 0 ? 1 : 0;
}

void upper(char* s, short n)
{
    for (short i = 0; i < n; ++i)
        if (s[i] >= 'a' && s[i] <= 'z')
            s[i] = char(s[i] - 'a' + 'A');
}

void lower(char* s, short n)
{
    for (short i = 0; i < n; ++i)
        if (s[i] >= 'A' && s[i] <= 'Z')
            s[i] = char(s[i] - 'A' + 'a');
}

short scnstr(const char* s, char ch)
{
    short i = 0;
    while (s[i] && s[i] != ch)
        ++i;
    return i;
}

short rotate(unsigned short v, short n)
{
    unsigned k = unsigned(n) & 15u;
    uint16_t r = uint16_t((v << k) | (v >> ((16u - k) & 15u)));
    return short(r);
}

int32_t GetDoubleTime()
{
    return 32;
}

void exchangequeue(queue* a, queue* b)
{
    if (!a || !b || a == b)
        return;
    queue* first[2] = {nullptr, nullptr};
    queue* last[2] = {nullptr, nullptr};
    queue* heads[2] = {a, b};
    for (int i = 0; i < 2; ++i)
        if (!emptyqueue(heads[i]))
        {
            first[i] = heads[i]->next;
            last[i] = heads[i]->prev;
        }
    for (int i = 0; i < 2; ++i)
    {
        queue* head = heads[i];
        const int other = 1 - i;
        if (!first[other])
        {
            head->next = head->prev = head;
            continue;
        }
        head->next = first[other];
        head->prev = last[other];
        first[other]->prev = head;
        last[other]->next = head;
    }
}
