#include "ZkCore/TZkByteSwap.h"
#include "ZkCore/TZkCountedObject.h"
#include "ZkCore/ZkFastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
template <class Base> struct Probe : Base
{
    static inline int destroyed = 0;
    ~Probe() override { ++destroyed; }
};

template <class Base> class CountedObjects : public ::testing::Test
{
protected:
    void SetUp() override { Probe<Base>::destroyed = 0; }
};

using Bases = ::testing::Types<TZkCountedObject, TZkSMPCountedObject>;
TYPED_TEST_SUITE(CountedObjects, Bases);
} // namespace

TYPED_TEST(CountedObjects, CountAndDeleteOnTheLastRelease)
{
    auto* object = new Probe<TypeParam>;
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(Probe<TypeParam>::destroyed, 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(Probe<TypeParam>::destroyed, 1);
}

TYPED_TEST(CountedObjects, QueryInterfaceHasNoInterfaces)
{
    auto* object = new Probe<TypeParam>;
    const ZkGUID anything{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
    int marker = 0;
    void* out = &marker;
    EXPECT_EQ(object->QueryInterface(anything, &out), kZkErrNoInterface);
    EXPECT_EQ(uint32_t(kZkErrNoInterface), 0x80014002u);
    EXPECT_EQ(out, &marker);
    object->Release();
}

TYPED_TEST(CountedObjects, CreateReleasesWhatTheSlotHeld)
{
    auto* held = new Probe<TypeParam>;
    TypeParam* slot = held;
    EXPECT_EQ(TypeParam::Create(&slot), kZkNoErr);
    EXPECT_EQ(Probe<TypeParam>::destroyed, 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->AddRef(), 2); // the new object starts at 1
    slot->Release();
    slot->Release();
    EXPECT_EQ(TypeParam::Create(nullptr), kZkErrBadParameter);
}

TYPED_TEST(CountedObjects, CountedPointerAssignment)
{
    auto* a = new Probe<TypeParam>;
    auto* b = new Probe<TypeParam>;
    {
        TZkCountedPtr<TypeParam> pointer(a); // a: 2
        pointer = a;                         // the same object: no change
        EXPECT_EQ(a->AddRef(), 3);
        a->Release();
        TypeParam* slot = a;
        slot->AddRef(); // the slot's own reference: a at 3
        EXPECT_EQ(TZkCountedPtr<TypeParam>::Assign(&slot, b), b);
        EXPECT_EQ(a->AddRef(), 3); // lost the slot's reference
        a->Release();
        EXPECT_EQ(b->AddRef(), 3); // creator, slot, and this one
        b->Release();
        TZkCountedPtr<TypeParam>::Assign(&slot, nullptr);
        EXPECT_EQ(slot, nullptr);

        TZkCountedPtr<TypeParam> copy(pointer);
        EXPECT_EQ(copy.Get(), pointer.Get());
        TZkCountedPtr<TypeParam> moved(std::move(copy));
        EXPECT_EQ(copy.Get(), nullptr);
        EXPECT_EQ(a->AddRef(), 4); // creator, pointer, moved
        a->Release();
    }
    EXPECT_EQ(Probe<TypeParam>::destroyed, 0);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(Probe<TypeParam>::destroyed, 2);
}

TYPED_TEST(CountedObjects, UntypedCalls)
{
    auto* object = new Probe<TypeParam>;
    void* untyped = static_cast<IZkUnknown*>(object);
    EXPECT_EQ(CallAddRef(untyped), 2);
    EXPECT_EQ(CallRelease(untyped), 1);
    EXPECT_EQ(CallRelease(untyped), 0);
    EXPECT_EQ(Probe<TypeParam>::destroyed, 1);
    EXPECT_EQ(CallAddRef(nullptr), 0);
}

TEST(TZkSMPCountedObject, CountsReferencesTakenOnManyThreads)
{
    auto* object = new Probe<TZkSMPCountedObject>;
    Probe<TZkSMPCountedObject>::destroyed = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [object]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    object->AddRef();
                    object->Release();
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(Probe<TZkSMPCountedObject>::destroyed, 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(Probe<TZkSMPCountedObject>::destroyed, 1);
}

TEST(TZkByteSwap, ReversesBytesInPlace)
{
    int16_t i16 = 0x0102;
    EXPECT_EQ(TZkByteSwap::SwapInt16(i16), 0x0201);
    EXPECT_EQ(i16, 0x0201);
    uint16_t u16 = 0xFF00;
    EXPECT_EQ(TZkByteSwap::SwapUInt16(u16), 0x00FF);
    int32_t i32 = int32_t(0x80000001u);
    EXPECT_EQ(TZkByteSwap::SwapInt32(i32), 0x01000080);
    uint32_t u32 = 0x12345678;
    EXPECT_EQ(TZkByteSwap::SwapUInt32(u32), 0x78563412u);

    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint64_t u64;
    std::memcpy(&u64, bytes, 8);
    TZkByteSwap::SwapUInt64(u64);
    unsigned char swapped[8];
    std::memcpy(swapped, &u64, 8);
    const unsigned char expected[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(swapped, expected, 8), 0);

    float f = 1.0f; // 0x3F800000
    TZkByteSwap::SwapFloat(f);
    uint32_t fbits;
    std::memcpy(&fbits, &f, 4);
    EXPECT_EQ(fbits, 0x0000803Fu);
    TZkByteSwap::SwapFloat(f);
    EXPECT_EQ(f, 1.0f);
    double d = -2.5;
    TZkByteSwap::SwapDouble(d);
    EXPECT_EQ(TZkByteSwap::SwapDouble(d), -2.5);
}

TEST(ZkFastMath, SquareRoots)
{
    const double zeros[] = {0.0, 1e-39, -1.0, -1e30};
    for (double x : zeros)
        EXPECT_EQ(sqrt_(x), 0.0) << x;
    const double values[] = {1e-30, 1e-10, 0.25, 2.0, 4.0, 12345.678, 1e20, 3e38, 1e300};
    for (double x : values)
    {
        EXPECT_NEAR(sqrt_(x), std::sqrt(x), std::sqrt(x) * 1e-14) << x;
        EXPECT_NEAR(sqrtinv_(x, 1e-38, 0.5, 3), 1 / std::sqrt(x), 1e-14 / std::sqrt(x)) << x;
    }
    EXPECT_DOUBLE_EQ(sqrt_(4.0), 2.0);
}
