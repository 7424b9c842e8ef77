#include "dos/break_signals.h"
#include "dos/command_line.h"
#include "dos/standard_handles.h"
#include "run/run_program.h"

int main(int argc, char** argv) {
  dos::ReserveStandardHandles();
  dos::InstallBreakHandlers();
  dos::TakeCommandLine(argc, argv);
  run::RunProgram();
}
