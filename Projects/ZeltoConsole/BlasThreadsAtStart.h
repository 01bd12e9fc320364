// The mathematics library's thread count for the console's run.
#pragma once

// Sets the count from the engine's thread switches unless the environment sets one.
void size_blas_threads(int argc, char** argv);
