#include <cstdio>

#include "shell/AppVersion.h"

int main() {
    // Until the window host exists the program only tells what it is.
    std::printf("%s\n", NimbravaAppNameAndVersion().c_str());
    return 0;
}
