// Static condensation onto the retained indices.

#include <gtest/gtest.h>

#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "RMTestSupport.h"
#include "ZKRealMatrix/ZKRealMatrix.h"

namespace {

RM from_rows(int n, const std::vector<double>& by_rows)
{
    RM m(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            m(i, j) = by_rows[(i - 1) * n + (j - 1)];
    return m;
}

AB_UM<int, int> index_list(const std::vector<int>& indices)
{
    AB_UM<int, int> list;
    for (int i : indices)
        list.Add(i);
    return list;
}

void expect_near(const RM& actual, const RM& expected, double tolerance = 1e-13)
{
    ASSERT_EQ(actual.rows(), expected.rows());
    for (int i = 1; i <= expected.rows(); ++i)
        for (int j = 1; j <= expected.columns(); ++j)
            EXPECT_NEAR(actual(i, j), expected(i, j), tolerance) << "(" << i << ", " << j << ")";
}

// Retained 1, 4, 6: K_rr = 10 I. Removed 2, 3, 5: K_cc = [2 1 0; 1 2 0; 0 0 4] (so
// k(2, 3) = 1 couples two removed indices). Couplings k(1, 2) = 1, k(4, 3) = 1, k(6, 5) = 2.
// K_cc^-1 = [2/3 -1/3 0; -1/3 2/3 0; 0 0 1/4], K_rc = diag(1, 1, 2), so
// K_rc K_cc^-1 K_cr = [2/3 -1/3 0; -1/3 2/3 0; 0 0 1] and
// kc = [28/3 1/3 0; 1/3 28/3 0; 0 0 9].
const RM k6 = from_rows(6, {10, 1, 0, 0, 0, 0,  //
                            1, 2, 1, 0, 0, 0,   //
                            0, 1, 2, 1, 0, 0,   //
                            0, 0, 1, 10, 0, 0,  //
                            0, 0, 0, 0, 4, 2,   //
                            0, 0, 0, 0, 2, 10});
const RM schur6 = from_rows(3, {28.0 / 3, 1.0 / 3, 0, 1.0 / 3, 28.0 / 3, 0, 0, 0, 9});

TEST(StaticCondensation, CoupledRemovedIndicesGiveTheSchurComplement)
{
    // The order of the list must not matter: 2, 3, 5 is the closed form, the others
    // eliminate one index after another.
    for (const std::vector<int>& order :
         {std::vector<int>{2, 3, 5}, {3, 2, 5}, {5, 3, 2}, {3, 5, 2}}) {
        SCOPED_TRACE(::testing::PrintToString(order));
        AB_UM<int, int> removed = index_list(order);
        RM kc(3, 3);
        RM::static_condensation(k6, removed, kc);
        expect_near(kc, schur6);
    }
}

TEST(StaticCondensation, SingleRemovedIndex)
{
    // Six to five, index 3 (k33 = 2, couplings k(2, 3) = k(4, 3) = 1):
    // kc(2, 2) = 2 - 1/2, kc(2, 4) = -1/2, kc(4, 4) = 10 - 1/2, the rest copied.
    AB_UM<int, int> removed = index_list({3});
    RM kc(5, 5);
    RM::static_condensation(k6, removed, kc);
    expect_near(kc, from_rows(5, {10, 1, 0, 0, 0,      //
                                  1, 1.5, -0.5, 0, 0,  //
                                  0, -0.5, 9.5, 0, 0,  //
                                  0, 0, 0, 4, 2,       //
                                  0, 0, 0, 2, 10}));

    // Four to three, index 3 (k33 = 4; k(1, 3) = 2, k(2, 3) = 1, k(4, 3) = 2):
    // kc(i, m) = k(i, m) - k(i, 3) k(3, m) / 4 over 1, 2, 4.
    const RM k4 = from_rows(4, {4, 1, 2, 0, 1, 5, 1, 1, 2, 1, 4, 2, 0, 1, 2, 6});
    RM kc3(3, 3);
    RM::static_condensation(k4, removed, kc3);
    expect_near(kc3, from_rows(3, {3, 0.5, -1, 0.5, 4.75, 0.5, -1, 0.5, 5}));
}

TEST(StaticCondensation, EmptyListCopies)
{
    const RM k = from_rows(2, {1, 2, 3, 4});
    AB_UM<int, int> removed;
    RM kc(2, 2);
    RM::static_condensation(k, removed, kc);
    EXPECT_EQ(elements(kc), elements(k));
}

TEST(StaticCondensation, ZeroPivotsAndBadListsAreReported)
{
    struct Case {
        const char* name;
        RM k;
        std::vector<int> removed;
        int kc_order;
    };
    const Case cases[] = {
        {"zero diagonal with couplings", from_rows(3, {2, 1, 0, 1, 0, 1, 0, 1, 3}), {2}, 2},
        // after index 1 is eliminated, the pivot of index 2 is 1 - 1*1/1 = 0
        {"pivot that vanishes after elimination", from_rows(3, {1, 1, 0, 1, 1, 1, 0, 1, 3}),
         {1, 2}, 1},
        {"six to five with zero k33", from_rows(6, {1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                                    1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
                                                    0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}),
         {3}, 5},
        {"index out of range", from_rows(2, {1, 0, 0, 1}), {3}, 1},
        {"repeated index", from_rows(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), {2, 2}, 1},
        {"result too small", from_rows(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), {2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AB_UM<int, int> removed = index_list(c.removed);
        RM kc(c.kc_order, c.kc_order);
        EXPECT_TRUE(is_assertion(raised_by([&] { RM::static_condensation(c.k, removed, kc); }),
                                 "0"));
    }
}

}  // namespace
