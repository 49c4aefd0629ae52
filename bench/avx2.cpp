// The program with its widest scan step held back to AVX2: how the search
// runs on a processor without AVX-512, timed on one that has it.
#include "driver/driver.h"
#include "driver/scan.h"

int main(int argc, char** argv) {
    UseWidestStepUpTo(ScanStep::Avx2);
    RunProgram(host::CommandLine(argc, argv), host::SystemServices());
}
