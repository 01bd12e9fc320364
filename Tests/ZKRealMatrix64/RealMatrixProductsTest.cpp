// Sums, products, inner product, transposed copy and the secant Newton update.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RMTestSupport.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

namespace {

using Elements = std::vector<double>;

// Builds a matrix from its rows, as written on paper.
RM from_rows(int rows, int columns, const std::vector<double>& by_rows)
{
    RM m(rows, columns);
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j)
            m(i, j) = by_rows[(i - 1) * columns + (j - 1)];
    return m;
}

// A = [1 2 3; 4 5 6], B = [7 8; 9 10; 11 12]
const RM A = from_rows(2, 3, {1, 2, 3, 4, 5, 6});
const RM B = from_rows(3, 2, {7, 8, 9, 10, 11, 12});

TEST(RealMatrixProducts, ProductTable)
{
    // A B = [58 64; 139 154]; A A^T = [14 32; 32 77]; B^T B = [251 278; 278 308];
    // A^T B^T = (B A)^T with B A = [39 54 69; 49 68 87; 59 82 105]
    struct Case {
        const char* name;
        void (*product)(const RM&, const RM&, RM&);
        const RM& a;
        const RM& b;
        RM expected;
    };
    const Case cases[] = {
        {"a b", multiplication, A, B, from_rows(2, 2, {58, 64, 139, 154})},
        {"a bT", multiplication_transp, A, A, from_rows(2, 2, {14, 32, 32, 77})},
        {"aT b", transp_multiplication, B, B, from_rows(2, 2, {251, 278, 278, 308})},
        {"aT bT", transp_multiplication_transp, A, B,
         from_rows(3, 3, {39, 49, 59, 54, 68, 82, 69, 87, 105})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RM result(c.expected.rows(), c.expected.columns());
        result = 99.0;  // old values must not survive
        c.product(c.a, c.b, result);
        EXPECT_EQ(elements(result), elements(c.expected));
    }
}

TEST(RealMatrixProducts, AccumulatingForms)
{
    const RM start = from_rows(2, 2, {1, 1, 1, 1});
    struct Case {
        const char* name;
        void (*product)(const RM&, const RM&, RM&);
        const RM& a;
        const RM& b;
        RM expected;
    };
    const Case cases[] = {
        {"c + a b", add_multiplication, A, B, from_rows(2, 2, {59, 65, 140, 155})},
        {"c + a bT", add_multiplication_transp, A, A, from_rows(2, 2, {15, 33, 33, 78})},
        {"c + aT b", add_transp_multiplication, B, B, from_rows(2, 2, {252, 279, 279, 309})},
        {"c - a b", subtract_multiplication, A, B, from_rows(2, 2, {-57, -63, -138, -153})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RM result(start);
        c.product(c.a, c.b, result);
        EXPECT_EQ(elements(result), elements(c.expected));
    }
    // aT bT into a 3 x 3 of ones adds one to every element of (B A)^T
    RM c3(3, 3);
    c3 = 1.0;
    add_transp_multiplication_transp(A, B, c3);
    EXPECT_EQ(elements(c3), (Elements{40, 55, 70, 50, 69, 88, 60, 83, 106}));
}

TEST(RealMatrixProducts, StiffnessProductBtDB)
{
    // B (3 x 6) of a constant-strain triangle, D diagonal; K = Bt (D B) added to ones.
    const RM Bm = from_rows(3, 6, {1, 0, -1, 0, 0, 0,  //
                                   0, 2, 0, -2, 0, 1,  //
                                   2, 1, -2, -1, 1, 0});
    const RM D = from_rows(3, 3, {2, 0, 0, 0, 3, 0, 0, 0, 1});
    RM DB(3, 6);
    multiplication(D, Bm, DB);
    RM K(6, 6);
    K = 1.0;
    add_transp_multiplication(Bm, DB, K);
    // K(i, j) = 1 + sum_k B(k, i) D(k, k) B(k, j)
    EXPECT_EQ(K(1, 1), 1 + 2 * 1 * 1 + 0 + 1 * 2 * 2);
    EXPECT_EQ(K(1, 3), 1 + 2 * 1 * -1 + 0 + 1 * 2 * -2);
    EXPECT_EQ(K(2, 4), 1 + 0 + 3 * 2 * -2 + 1 * 1 * -1);
    EXPECT_EQ(K(6, 2), 1 + 0 + 3 * 1 * 2 + 0);
    EXPECT_EQ(K(5, 5), 1 + 0 + 0 + 1 * 1 * 1);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j)
            EXPECT_EQ(K(i, j), K(j, i));
}

TEST(RealMatrixProducts, SumsRunOverTheResultsElements)
{
    const RM a = from_rows(2, 2, {1, 2, 3, 4});
    const RM b = from_rows(2, 2, {10, 20, 30, 40});
    RM c(3, 1);
    c = -1.0;
    addition(a, b, c);  // only c's three elements, in storage order
    EXPECT_EQ(elements(c), (Elements{11, 33, 22}));
    RM d(2, 2);
    subtraction(b, a, d);
    EXPECT_EQ(elements(d), (Elements{9, 27, 18, 36}));
    addition(a, a, d);  // operands and result may coincide
    EXPECT_EQ(elements(d), (Elements{2, 6, 4, 8}));

    RM e;
    addition(a, 0.5, e);
    EXPECT_EQ(elements(e), (Elements{1.5, 3.5, 2.5, 4.5}));
    multiplication(-2.0, a, e);
    EXPECT_EQ(elements(e), (Elements{-2, -6, -4, -8}));
}

TEST(RealMatrixProducts, InnerProductIgnoresShape)
{
    const double v[] = {1, 2, 3};
    EXPECT_EQ(inner_product(RM(3, 1, v), RM(1, 3, v)), 14.0);
    EXPECT_EQ(inner_product(RM(3, 1, v), RM(2, 1, v)), 5.0);
    EXPECT_EQ(inner_product(RM(), RM(3, 1, v)), 0.0);
}

TEST(RealMatrixProducts, TransposedCopy)
{
    const RM t = transpose(A);
    EXPECT_EQ(t.rows(), 3);
    EXPECT_EQ(t.columns(), 2);
    EXPECT_EQ(elements(t), (Elements{1, 2, 3, 4, 5, 6}));
    const RM e = transpose(RM());
    EXPECT_EQ(e.rows(), 0);
    EXPECT_EQ(e.get_data(), nullptr);
}

TEST(RealMatrixProducts, SecantNewtonUpdate)
{
    const double pv[] = {1, 2}, qv[] = {3, 1}, rv[] = {0, 1}, sv[] = {1, 1}, tv[] = {1, 1};
    const RCV p(2, pv), q(2, qv), r(2, rv), s(2, sv), t(2, tv);
    RCV w, u;
    // w = s - t = 0, so beta = 0 and x = 0: u = p
    secant_newton_update(p, q, r, s, t, w, u);
    EXPECT_EQ(elements(u), (Elements{1, 2}));

    // q = r: u = r + p - q = p, w = s - t2 = (1, -1), alpha = u.s = 3, beta = u.w = -1,
    // x = -3, u = (1 - x) p = (4, 8)
    const double t2v[] = {0, 2};
    const RCV t2(2, t2v);
    secant_newton_update(p, r, r, s, t2, w, u);
    EXPECT_EQ(elements(u), (Elements{4, 8}));
    EXPECT_EQ(elements(w), (Elements{0, -3}));  // x q
}

// Entries of many magnitudes and both signs, so that any change in the order of a sum
// shows in the last bits.
RM scrambled(int rows, int columns, unsigned seed)
{
    RM m(rows, columns);
    unsigned x = seed;
    for (int j = 1; j <= columns; ++j)
        for (int i = 1; i <= rows; ++i) {
            x = x * 1664525u + 1013904223u;
            const double unit = static_cast<double>(x >> 8) / static_cast<double>(1u << 24);
            m(i, j) = (unit - 0.37) * std::ldexp(1.0, static_cast<int>(x % 23) - 11);
        }
    return m;
}

TEST(RealMatrixProducts, EveryShapeSumsInIncreasingInnerOrder)
{
    // Each element of c is summed term by term over k = 1..inner: the plain and the
    // b-transposed forms add each term to c, the a-transposed form adds its whole sum to
    // c, the a- and b-transposed form each term. Shapes cover whole blocks and remainders.
    struct Shape {
        int rows, inner, columns;
    };
    const Shape shapes[] = {{1, 1, 1}, {3, 2, 5}, {4, 6, 4}, {6, 18, 1}, {7, 3, 9}, {8, 5, 2},
                            {9, 4, 3}, {13, 7, 6}, {18, 6, 18}, {17, 0, 2}};
    enum Form { A_B, A_BT, AT_B, AT_BT };
    struct Case {
        const char* name;
        void (*product)(const RM&, const RM&, RM&);
        Form form;
        bool keeps_c;
        double sign;
    };
    const Case cases[] = {
        {"a b", multiplication, A_B, false, 1.0},
        {"a bT", multiplication_transp, A_BT, false, 1.0},
        {"aT b", transp_multiplication, AT_B, false, 1.0},
        {"aT bT", transp_multiplication_transp, AT_BT, false, 1.0},
        {"c + a b", add_multiplication, A_B, true, 1.0},
        {"c + a bT", add_multiplication_transp, A_BT, true, 1.0},
        {"c + aT b", add_transp_multiplication, AT_B, true, 1.0},
        {"c + aT bT", add_transp_multiplication_transp, AT_BT, true, 1.0},
        {"c - a b", subtract_multiplication, A_B, true, -1.0},
    };
    unsigned seed = 1;
    for (const Shape& sh : shapes)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(sh.rows) + "x" +
                         std::to_string(sh.inner) + "x" + std::to_string(sh.columns));
            const bool at = c.form == AT_B || c.form == AT_BT;
            const bool bt = c.form == A_BT || c.form == AT_BT;
            const RM a = at ? scrambled(sh.inner, sh.rows, ++seed) : scrambled(sh.rows, sh.inner, ++seed);
            const RM b = bt ? scrambled(sh.columns, sh.inner, ++seed) : scrambled(sh.inner, sh.columns, ++seed);
            const RM start = scrambled(sh.rows, sh.columns, ++seed);
            RM expected(sh.rows, sh.columns);
            for (int j = 1; j <= sh.columns; ++j)
                for (int i = 1; i <= sh.rows; ++i) {
                    const bool whole_sum = c.form == AT_B;
                    double s = c.keeps_c && !whole_sum ? start(i, j) : 0.0;
                    for (int k = 1; k <= sh.inner; ++k) {
                        const double term = (at ? a(k, i) : a(i, k)) * (bt ? b(j, k) : b(k, j));
                        s = c.sign > 0 ? s + term : s - term;
                    }
                    expected(i, j) = c.keeps_c && whole_sum ? start(i, j) + s : s;
                }
            RM result(start);
            c.product(a, b, result);
            EXPECT_EQ(elements(result), elements(expected));
        }
}

}  // namespace
