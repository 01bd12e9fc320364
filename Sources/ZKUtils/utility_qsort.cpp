// Quicksort with a caller context: middle element as pivot, ranges of up to 8
// elements by selection, the larger part of each split kept on a small stack.
#include "ZKUtils/utility.h"

namespace {

constexpr uint32_t kCutoff = 8;
constexpr int kStackSize = 30;  // enough: the smaller part is always sorted first

void swap_bytes(char* a, char* b, uint32_t width) {
  if (a == b) return;
  for (uint32_t i = 0; i < width; ++i) {
    char t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

// Repeatedly moves the first of the largest elements to the end of [lo, hi].
void selection_sort(char* lo, char* hi, uint32_t width, void* context, zk_qsort_compare compare) {
  while (hi > lo) {
    char* max = lo;
    for (char* p = lo + width; p <= hi; p += width)
      if (compare(p, max, context) > 0) max = p;
    swap_bytes(max, hi, width);
    hi -= width;
  }
}

}  // namespace

void qsort(void* base, uint32_t num, uint32_t width, void* context, zk_qsort_compare compare) {
  if (num < 2 || width == 0) return;
  char* lo_stack[kStackSize];
  char* hi_stack[kStackSize];
  int pending = 0;
  char* lo = static_cast<char*>(base);
  char* hi = lo + static_cast<size_t>(width) * (num - 1);
  for (;;) {
    const size_t count = static_cast<size_t>(hi - lo) / width + 1;
    if (count <= kCutoff) {
      selection_sort(lo, hi, width, context, compare);
    } else {
      swap_bytes(lo + (count / 2) * width, lo, width);  // pivot to the front
      char* up = lo;
      char* down = hi + width;
      for (;;) {
        do up += width; while (up <= hi && compare(up, lo, context) <= 0);
        do down -= width; while (down > lo && compare(down, lo, context) >= 0);
        if (down < up) break;
        swap_bytes(up, down, width);
      }
      swap_bytes(lo, down, width);
      // [lo, down - 1] and [up, hi] remain; push the larger, go on with the smaller.
      if ((down - lo) - 1 >= hi - up) {
        if (lo + width < down) {
          lo_stack[pending] = lo;
          hi_stack[pending++] = down - width;
        }
        if (up < hi) {
          lo = up;
          continue;
        }
      } else {
        if (up < hi) {
          lo_stack[pending] = up;
          hi_stack[pending++] = hi;
        }
        if (lo + width < down) {
          hi = down - width;
          continue;
        }
      }
    }
    if (pending == 0) return;
    --pending;
    lo = lo_stack[pending];
    hi = hi_stack[pending];
  }
}
