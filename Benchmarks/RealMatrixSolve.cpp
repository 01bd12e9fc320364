// Symmetric solution and eigen-decomposition of a 500 x 500 matrix through the library's
// wrappers against the same LAPACKE calls made directly. Each iteration copies the matrix
// (the factorisations overwrite it) in both forms. The direct solve runs the kernel on one
// thread, as the wrapper does.

#include <benchmark/benchmark.h>

#include <cblas.h>
#include <lapacke.h>

#include <random>
#include <vector>

#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

namespace {

constexpr int order = 500;

// B^T B + n I for a fixed pseudo-random B: symmetric positive definite.
const RM& test_matrix()
{
    // Built once, on the first call, and shared by the benchmarks through a const reference; the
    // fixed seed gives the same matrix on each run.
    static const RM a = [] {
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        RM b(order, order);
        for (double& x : b)
            x = value(random);
        RM product(order, order);
        transp_multiplication(b, b, product);
        // B^T B alone is only sure to be positive semidefinite; adding 500 to each diagonal entry
        // lifts every eigenvalue to about 500 or more. RM indices start at 1.
        for (int i = 1; i <= order; ++i)
            product(i, i) += order;
        return product;
    }();
    return a;
}

const RM& right_hand_side()
{
    static const RM b = [] {
        RM r(order, 1);
        // Cycles through whole values from -3 to 3: i = 1 gives -2, i = 6 gives 3, i = 7 gives -3.
        for (int i = 1; i <= order; ++i)
            r(i, 1) = i % 7 - 3.0;
        return r;
    }();
    return b;
}

void SymmetricSolve_Wrapper(benchmark::State& state)
{
    for (auto _ : state) {
        RM a(test_matrix());
        RM b(right_hand_side());
        benchmark::DoNotOptimize(solve_symmetric_matrix_eqns(a, b));
        benchmark::DoNotOptimize(b.get_data());
    }
}

void SymmetricSolve_Lapacke(benchmark::State& state)
{
    // The OpenBLAS thread count is global to the process, so it is saved here and put back after
    // the loop; otherwise later benchmarks would run with one thread.
    const int threads = openblas_get_num_threads();
    openblas_set_num_threads(1);
    for (auto _ : state) {
        RM a(test_matrix());
        RM b(right_hand_side());
        std::vector<lapack_int> pivots(order, 0);
        // The _work call takes its workspace from the caller: 64 * 500 = 32000 doubles, allocated
        // inside the timed loop.
        std::vector<double> work(64 * order);
        lapack_int info = LAPACKE_dsytrf_work(LAPACK_COL_MAJOR, 'U', order, a.get_data(), order,
                                              pivots.data(), work.data(), 64 * order);
        // A positive info means an exactly zero pivot block, by which the solve would divide. The
        // solve needs both the factors left in a and the pivots.
        if (info == 0)
            info = LAPACKE_dsytrs_work(LAPACK_COL_MAJOR, 'U', order, 1, a.get_data(), order,
                                       pivots.data(), b.get_data(), order);
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(b.get_data());
    }
    openblas_set_num_threads(threads);
}

void Eigen_Wrapper(benchmark::State& state)
{
    // Both outputs are allocated once, outside the timing, and overwritten by each iteration.
    RCV lambda(order);
    RM vectors(order, order);
    for (auto _ : state) {
        solve_symmetric_eigensystem(test_matrix(), lambda, vectors, 3, 1.0, 0);
        benchmark::DoNotOptimize(vectors.get_data());
    }
}

void Eigen_Lapacke(benchmark::State& state)
{
    RCV lambda(order);
    for (auto _ : state) {
        // With 'V', dsyev replaces its input by the eigenvectors, so each iteration needs a fresh
        // copy; a reused one would decompose the previous eigenvectors.
        RM vectors(test_matrix());
        benchmark::DoNotOptimize(LAPACKE_dsyev(LAPACK_COL_MAJOR, 'V', 'L', order, vectors.get_data(),
                                               order, lambda.get_data()));
        benchmark::DoNotOptimize(vectors.get_data());
    }
}

}  // namespace

BENCHMARK(SymmetricSolve_Wrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(SymmetricSolve_Lapacke)->Unit(benchmark::kMillisecond);
BENCHMARK(Eigen_Wrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(Eigen_Lapacke)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
