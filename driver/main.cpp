/*
 * Starts the run with the system's services; control never comes back here.
 */
#include "driver/driver.h"

int main(int argc, char** argv) {
    RunProgram(host::CommandLine(argc, argv), host::SystemServices());
}
