#include "Utility/queue.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct Node
{
    queue link;
    int value;
};

std::vector<int> Values(queue* head)
{
    std::vector<int> out;
    for (queue* e = head->next; e != head; e = e->next)
    {
        out.push_back(reinterpret_cast<Node*>(e)->value);
        EXPECT_EQ(e->next->prev, e) << "back link broken after " << out.back();
    }
    return out;
}
} // namespace

TEST(Queue, EmptinessRules)
{
    queue zeroed{nullptr, nullptr};
    EXPECT_EQ(emptyqueue(&zeroed), 1);
    EXPECT_EQ(emptyqueue(nullptr), 1);
    queue half{nullptr, &zeroed};
    EXPECT_EQ(emptyqueue(&half), 0);
    queue head;
    initqueue(&head);
    EXPECT_EQ(emptyqueue(&head), 1);
    EXPECT_EQ(countqueue(&head), 0);
}

TEST(Queue, InsertRemoveAndInvert)
{
    queue head;
    initqueue(&head);
    Node a{{}, 1}, b{{}, 2}, c{{}, 3};
    insqueue(&head, &a.link);
    EXPECT_EQ(head.next, &a.link);
    EXPECT_EQ(head.prev, &a.link);
    EXPECT_EQ(a.link.next, &head);
    EXPECT_EQ(a.link.prev, &head);

    insqueue(head.prev, &b.link); // append
    insqueue(static_cast<void*>(head.prev), static_cast<void*>(&c));
    EXPECT_EQ(Values(&head), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(countqueue(&head), 3);

    invertqueue(&head);
    EXPECT_EQ(Values(&head), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(head.prev, &a.link);

    remqueue(&b.link);
    remqueue(static_cast<void*>(&c));
    remqueue(&a.link);
    EXPECT_EQ(emptyqueue(&head), 1);
    EXPECT_EQ(head.prev, &head);

    insqueue(&head, &a.link);
    invertqueue(&head);
    EXPECT_EQ(Values(&head), (std::vector<int>{1}));
}

TEST(Queue, HandleQueues)
{
    auto make = []
    {
        Handle h = NewHandleClear(sizeof(h_queue));
        return reinterpret_cast<h_queue**>(h);
    };
    h_queue** head = make();
    h_queue** x = make();
    h_queue** y = make();
    h_initqueue(head);
    EXPECT_EQ(h_emptyqueue(head), 1);
    EXPECT_EQ(h_emptyqueue(nullptr), 1);
    h_insqueue(head, x);
    h_insqueue((*head)->prev, y);
    h_insqueue(nullptr, y); // ignored
    EXPECT_EQ(h_countqueue(head), 2);
    EXPECT_EQ((*head)->next, x);
    EXPECT_EQ((*x)->next, y);
    EXPECT_EQ((*y)->prev, x);
    // Moving a block keeps the list intact: links are handles.
    SetHandleSize(reinterpret_cast<Handle>(x), 4096);
    EXPECT_EQ(h_countqueue(head), 2);
    h_remqueue(x);
    h_remqueue(nullptr);
    EXPECT_EQ(h_countqueue(head), 1);
    for (auto h : {head, x, y})
        DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST(Queue, WordFills)
{
    for (unsigned long count : {0ul, 1ul, 2ul, 7ul, 33ul})
    {
        std::vector<uint32_t> words(40, 0xEEEEEEEE);
        filllong(words.data(), count, 0x11223344);
        for (size_t i = 0; i < words.size(); ++i)
            EXPECT_EQ(words[i], i < count ? 0x11223344u : 0xEEEEEEEEu) << count << " " << i;
    }
    // Every start alignment and count around the 16-byte threshold.
    for (int offset = 0; offset < 4; ++offset)
        for (long count = -1; count < 12; ++count)
        {
            alignas(16) uint32_t words[24];
            std::fill(std::begin(words), std::end(words), 0u);
            longfilllong(words + offset, count, -1);
            for (int i = 0; i < 24; ++i)
                EXPECT_EQ(words[i], (i >= offset && i < offset + count) ? 0xFFFFFFFFu : 0u);
        }
    uint32_t small[5] = {};
    eng_filllong(small, 4, 7);
    EXPECT_EQ(small[3], 7u);
    EXPECT_EQ(small[4], 0u);
}

TEST(Queue, TextUtilities)
{
    struct Case
    {
        const char* text;
        short value;
    };
    for (Case c : {Case{"-1a2", -12}, Case{"40000", -25536}, Case{"", 0}, Case{"7x", 7}, Case{"-", 0}})
        EXPECT_EQ(texttoint(c.text), c.value) << c.text;

    struct Out
    {
        short value;
        const char* text;
    };
    for (Out c : {Out{0, "0"}, Out{-5, "-5"}, Out{-32768, "-32768"}, Out{32767, "32767"}})
    {
        char buffer[16];
        char* end = inttotext(buffer, c.value);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(end, buffer + std::strlen(c.text));
    }

    char dst[8];
    EXPECT_EQ(cpystr(dst, "abc"), dst + 3);
    EXPECT_STREQ(dst, "abc");
    EXPECT_EQ(cmpbuf("abc", "abd", 2), 1);
    EXPECT_EQ(cmpbuf("abc", "abd", 3), 0);
    EXPECT_EQ(cmpbuf("x", "y", 0), 1);

    char text[] = "aZ\xE9q";
    upper(text, 3);
    EXPECT_STREQ(text, "AZ\xE9q");
    lower(text, 4);
    EXPECT_STREQ(text, "az\xE9q");
    EXPECT_EQ(scnstr("hello", 'l'), 2);
    EXPECT_EQ(scnstr("hello", 'z'), 5);

    EXPECT_EQ(rotate(0x8001, 1), 3);
    EXPECT_EQ(rotate(0x8001, 16), short(0x8001));
    EXPECT_EQ(rotate(0x0001, -1), short(0x8000));
    EXPECT_EQ(GetDoubleTime(), 32);
}

namespace
{
struct Keyed
{
    queue link;
    int key;
    int order;
};

int ByKey(queue* a, queue* b)
{
    int ka = reinterpret_cast<Keyed*>(a)->key, kb = reinterpret_cast<Keyed*>(b)->key;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

std::vector<std::pair<int, int>> Sorted(queue* head)
{
    std::vector<std::pair<int, int>> out;
    for (queue* e = head->next; e != head; e = e->next)
    {
        EXPECT_EQ(e->next->prev, e);
        auto* k = reinterpret_cast<Keyed*>(e);
        out.emplace_back(k->key, k->order);
    }
    EXPECT_EQ(head->next->prev, head);
    return out;
}
} // namespace

TEST(Queue, MergesortIsStableForEveryLength)
{
    // Lengths around the run boundaries, keys with many ties.
    for (int length : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 100})
    {
        std::vector<Keyed> nodes(static_cast<size_t>(length));
        queue head;
        initqueue(&head);
        for (int i = 0; i < length; ++i)
        {
            nodes[size_t(i)].key = (i * 7919) % 5;
            nodes[size_t(i)].order = i;
            insqueue(head.prev, &nodes[size_t(i)].link);
        }
        queue_mergesort(&head, ByKey, &head);
        auto result = Sorted(&head);
        ASSERT_EQ(result.size(), size_t(length));
        for (size_t i = 1; i < result.size(); ++i)
        {
            EXPECT_LE(result[i - 1].first, result[i].first) << "length " << length;
            if (result[i - 1].first == result[i].first)
            {
                EXPECT_LT(result[i - 1].second, result[i].second)
                    << "ties keep their order, length " << length;
            }
        }
    }
}

TEST(Queue, MergesortIntoAnotherHeadLeavesTheFirstEmpty)
{
    Keyed nodes[3] = {{{}, 3, 0}, {{}, 1, 1}, {{}, 2, 2}};
    queue head, dest;
    initqueue(&head);
    for (Keyed& n : nodes)
        insqueue(head.prev, &n.link);
    queue_mergesort(&head, ByKey, &dest);
    EXPECT_EQ(emptyqueue(&head), 1);
    auto result = Sorted(&dest);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].first, 1);
    EXPECT_EQ(result[2].first, 3);
    queue_mergesort(nullptr, ByKey, &dest); // nothing happens
}

TEST(Queue, ExchangeKeepsEachHeadAndTakesTheOthersMembers)
{
    queue a, b, never = {nullptr, nullptr};
    initqueue(&a);
    initqueue(&b);
    queue x, y, z;
    insqueue(&a, &x);
    insqueue(&x, &y);
    insqueue(&b, &z);
    exchangequeue(&a, &b);
    EXPECT_EQ(a.next, &z);
    EXPECT_EQ(z.next, &a);
    EXPECT_EQ(z.prev, &a);
    EXPECT_EQ(b.next, &x);
    EXPECT_EQ(b.prev, &y);
    EXPECT_EQ(y.next, &b);
    EXPECT_EQ(x.prev, &b);
    // A head never initialised is empty; the exchange initialises it.
    exchangequeue(&b, &never);
    EXPECT_TRUE(emptyqueue(&b));
    EXPECT_EQ(b.next, &b);
    EXPECT_EQ(never.next, &x);
    EXPECT_EQ(y.next, &never);
    exchangequeue(&never, nullptr); // nothing to exchange with
    EXPECT_EQ(never.next, &x);
}
