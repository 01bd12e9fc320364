// Numerical and process utilities used across the engine: tolerant comparison of
// reals, closed-form and iterative equation solvers, bit sets, sorting with a
// caller context, object swapping and process statistics.
#pragma once

#include <bit>
#include <complex>
#include <cstdint>

#include "ZKUtils/ZKComplex.h"

template <class TYPE, class ARG_TYPE>
class AB_UM;

// 100000 times the smallest normalised double: absolute floor of every comparison.
inline constexpr double ZK_TINY_VALUE = 2.2250738585072014e-303;
// 1000 times the machine epsilon: relative floor of every comparison.
inline constexpr double ZK_RELATIVE_FLOOR = 2.220446049250313e-13;

// ---- tolerant comparison ----

// True when a and b are equal within max(abs_tol, tiny) absolutely (both small) or,
// with rel_tol > 0, relatively within max(rel_tol, relative floor).
bool is_equal(double a, double b, double abs_tol, double rel_tol);
int32_t is_equal(long double a, long double b, long double abs_tol, long double rel_tol);

// 0 where is_equal holds, else (a - b) / (|a| + |b|) (relative case) or a - b.
double compare_ZKReal(double a, double b, double abs_tol, double rel_tol);
long double compare_ZKReal(long double a, long double b, long double abs_tol, long double rel_tol);

// ---- closed-form solvers ----
// A selector of 0 keeps the first root found in [lo, hi], a positive one the largest,
// a negative one the smallest. root2 is filled only when it is given and selector2
// is non-zero. Result 1 when a real root in the interval was found, else 0.

int32_t solve_quadratic_eqn(double a, double b, double c, double& root, double lo, double hi,
                            int32_t selector, double* root2 = nullptr, int32_t selector2 = 0,
                            ZKComplex* c1 = nullptr, ZKComplex* c2 = nullptr);
int32_t solve_quadratic_eqn(long double a, long double b, long double c, long double& root,
                            long double lo, long double hi, int32_t selector,
                            long double* root2 = nullptr, int32_t selector2 = 0,
                            ZKLongComplex* c1 = nullptr, ZKLongComplex* c2 = nullptr);

int32_t solve_cubic_eqn(double a, double b, double c, double d, double& root, double lo, double hi,
                        int32_t selector, double* root2 = nullptr, int32_t selector2 = 0,
                        ZKComplex* c1 = nullptr, ZKComplex* c2 = nullptr, ZKComplex* c3 = nullptr);
int32_t solve_cubic_eqn(long double a, long double b, long double c, long double d, long double& root,
                        long double lo, long double hi, int32_t selector,
                        long double* root2 = nullptr, int32_t selector2 = 0,
                        ZKLongComplex* c1 = nullptr, ZKLongComplex* c2 = nullptr,
                        ZKLongComplex* c3 = nullptr);

// ---- iterative solvers for a user function f(x, data) ----
// Both return their last estimate; nothing is reported when tol is never met.

using zk_root_function = double (*)(double x, void* data);

double bisection_root_solver(zk_root_function f, double a, double b, void* data, double tol,
                             int32_t max_steps);
double intersection_root_solver(zk_root_function f, double a, double b, void* data, double tol,
                                int32_t max_steps);

// Branch k of the Lambert W function (w e^w = z) by Halley iteration.
std::complex<double> LambertW(std::complex<double> z, int32_t k);

// ---- bit sets; bit k has the value 2^(k-1) ----

int is_set_bit(unsigned int word, int k);  // k is taken modulo 32
void set_bit(unsigned int& word, int k);
void unset_bit(unsigned int& word, int k);
void swap_bit(unsigned int& word, int k1, int k2);
// Number of the highest set bit, 0 for none. In line: the element loops ask per node.
inline int key_length(unsigned int word) { return 32 - std::countl_zero(word); }
// Counted in the word's own bits: without a processor target std::popcount is a library
// call, and per-processor clones do not link with every compiler.
inline int number_of_set_bits(unsigned int word) {
  word = word - ((word >> 1) & 0x55555555u);
  word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
  word = (word + (word >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((word * 0x01010101u) >> 24);
}
// Bits k..32 move up one place; bit k becomes value. Returns the old bit 32.
int insert_bit(unsigned int& word, int k, int value);
// Bits k+1..32 move down one place, bit 32 becomes 0. Returns the removed bit.
int remove_bit(unsigned int& word, int k);

// Word arrays: bit k lies in word (k-1)/32 at position (k-1)%32+1. The array must
// hold the word of every bit named; its size never changes.
int is_set_bit_wide(AB_UM<unsigned int, unsigned int>& bits, int k);
void set_bit_wide(AB_UM<unsigned int, unsigned int>& bits, int k);
void unset_bit_wide(AB_UM<unsigned int, unsigned int>& bits, int k);
void swap_bit_wide(AB_UM<unsigned int, unsigned int>& bits, int k1, int k2);
int number_of_set_bits_wide(AB_UM<unsigned int, unsigned int>& bits);
int key_length_wide(AB_UM<unsigned int, unsigned int>& bits);  // sum over the words
int insert_bit_wide(AB_UM<unsigned int, unsigned int>& bits, int k, int value);
int remove_bit_wide(AB_UM<unsigned int, unsigned int>& bits, int k);

// ---- sorting and swapping ----

using zk_qsort_compare = int32_t (*)(const void* a, const void* b, void* context);

// Quicksort (not stable) of num elements of width bytes each.
void qsort(void* base, uint32_t num, uint32_t width, void* context, zk_qsort_compare compare);

// Exchanges the length bytes of two objects; 0 (nothing done) for a null pointer or
// a length below 1. Raises ZKAllocExc 401 when no buffer can be had.
int32_t swap_objects(void* a, void* b, int32_t length);

// ---- process statistics ----

// In bytes: commit limit, its committed part, the process's private bytes, total
// physical memory, physical memory in use, the process's working set.
void get_memory_info(uint64_t& commit_limit, uint64_t& committed, uint64_t& private_bytes,
                     uint64_t& total_physical, uint64_t& physical_in_use, uint64_t& working_set);

// Seconds since the process started (millisecond steps); 0 when flag is non-zero.
double elapsed_time(int32_t flag);
