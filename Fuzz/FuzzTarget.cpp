// A libFuzzer target over one of the entries, chosen when the target is built.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zk_fuzz_entry entry = zk_fuzz_entry_named(ZK_FUZZ_TARGET);
  entry(data, size);
  return 0;
}
