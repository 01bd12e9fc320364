// The flag that the model core sets around its parallel element loops.
#include <cstdint>

extern int32_t is_running_parallel;
int32_t is_running_parallel = 0;
