/*
 * Exits with success at once, after including the window header.
 */
#include "Shell/Window.h"

int main() { return 0; }
