// Placeholder of the main program until the desktop application exists: reports its version.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "/version") == 0)
            break;
    std::printf("Morvane %s\n", MORVANE_VERSION);
    return 0;
}
