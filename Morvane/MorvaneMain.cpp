// Placeholder of the main program until the desktop application exists: reports its version.
#include <cstdio>

int main()
{
    std::printf("Morvane %s\n", MORVANE_VERSION);
    return 0;
}
