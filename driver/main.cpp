#include "driver/driver.h"

int main(int argc, char** argv) {
    RunProgram({argc - 1, argv + 1}, host::SystemServices());
}
