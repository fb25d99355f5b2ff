// The main control program on the COM port.
#include "app/program_entry.h"
#include "app/starters/serial_starter.h"

int main(int argc, char** argv)
{
    TProgramParts parts;
    parts.MakeStarter = [] { return std::make_unique<TSerialStarter>(); };
    return RunMainProgram(argc, argv, TBuildProfile{TBuildProfile::Serial, false}, parts);
}
