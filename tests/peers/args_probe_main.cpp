// Stands in for the client when the test lobby starts one: prints how many arguments it got,
// each in hex, and the runtime folder it was given; then ends with code 3.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    std::printf("argc %d\n", argc - 1);
    for (int i = 1; i < argc; ++i) {
        std::printf("arg ");
        for (const char *p = argv[i]; *p; ++p)
            std::printf("%02x", static_cast<unsigned char>(*p));
        std::printf("\n");
    }
    const char *dir = std::getenv("MORVASK_RUNTIME_DIR");
    std::printf("dir %s\n", dir ? dir : "");
    return 3;
}
