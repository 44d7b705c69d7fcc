// The program's entry. Until the window layers exist it reports its version and ends.
#include <cstdio>

int main(int argc, char** argv) {
    std::printf("Kerbato2 %s\n", KB_VERSION);
    return 0;
}
