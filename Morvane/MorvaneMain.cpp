// Placeholder of the main program until the desktop application exists: reports its version.
#include <cstdio>

#include "MorvaneVersion.h"

int main()
{
    std::printf("Morvane %s\n", morvane_version());
    return 0;
}
