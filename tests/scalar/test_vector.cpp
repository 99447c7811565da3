// Allocation, vector copy/fill/clear and the two vector printers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "dizida2.h"
#include "support/child.h"

namespace {

// The two printers end differently: the 64-bit one stops at the bracket, the 32-bit one adds a
// semicolon and a line break. A count of zero or below prints an empty list.
TEST(Vector, PrintersExactOutput) {
    int64_t a[3] = {1, -2, 3};
    int b[3] = {1, -2, 3};
    EXPECT_EQ(dztest::capture_stdout([&] { vecprint64s(a, 3); }), "[1, -2, 3]");
    EXPECT_EQ(dztest::capture_stdout([&] { vecprint64s(a, 0); }), "[]");
    EXPECT_EQ(dztest::capture_stdout([&] { vecprint64s(a, -1); }), "[]");
    EXPECT_EQ(dztest::capture_stdout([&] { vecprint32s(b, 3); }), "[1, -2, 3];\n");
    EXPECT_EQ(dztest::capture_stdout([&] { vecprint32s(b, 0); }), "[];\n");
    // Both ends of the range, so that a printer which narrows or negates its values would show it.
    int64_t big[2] = {INT64_MIN, INT64_MAX};
    EXPECT_EQ(dztest::capture_stdout([&] { vecprint64s(big, 2); }),
              "[-9223372036854775808, 9223372036854775807]");
}

TEST(Vector, CopyFillClearTouchNothingForEmpty) {
    std::vector<int64_t> a = {5, 6, 7}, b = {1, 2, 3};
    // A negative count must behave like zero; converted to an unsigned size it would be enormous.
    for (int n : {0, -1}) {
        veccopy64s(a.data(), n, b.data());
        vecfill64s(9, b.data(), n);
        cleanArray64s(b.data(), n);
    }
    EXPECT_EQ(b, (std::vector<int64_t>{1, 2, 3}));
    // Only the first two entries may change, so the 3 at the end has to survive.
    veccopy64s(a.data(), 2, b.data());
    EXPECT_EQ(b, (std::vector<int64_t>{5, 6, 3}));
    vecfill64s(-4, b.data(), 3);
    EXPECT_EQ(b, (std::vector<int64_t>{-4, -4, -4}));
    cleanArray64s(b.data(), 2);
    EXPECT_EQ(b, (std::vector<int64_t>{0, 0, -4}));
}

TEST(Vector, CopyDownwardOverlap) {
    std::vector<int64_t> a = {0, 1, 2, 3, 4, 5};
    // Source and destination share two entries. Copying upwards reads each of them before it is
    // overwritten; the last two entries, 4 and 5, lie outside the destination and stay.
    veccopy64s(a.data() + 2, 4, a.data()); // destination below the source
    EXPECT_EQ(a, (std::vector<int64_t>{2, 3, 4, 5, 4, 5}));
}

TEST(Vector, AllocationWorksAndFailureStops) {
    int64_t *A = array(100);
    int *B = arrayint(100);
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    // Writes the last entry of each block, which shows a wrong element size to a memory checker.
    A[99] = 1;
    B[99] = 1;
    free(A);
    free(B);
#if !defined(__SANITIZE_ADDRESS__)
    // An impossible request: the allocator fails and the process stops in order.
    auto r = dztest::run_in_child([] { array((int64_t)1 << 60); });
    // 2^60 entries of 8 bytes are 2^63 bytes, more than an object may span. The 2^61 four-byte
    // entries below come to the same size.
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "out of memory\n");
    r = dztest::run_in_child([] { arrayint((int64_t)1 << 61); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "out of memory\n");
#endif
}

} // namespace
