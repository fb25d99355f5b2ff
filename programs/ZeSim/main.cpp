// The simulator: the full program on the serial link with the device replaced by
// its model. The window manager makes the model window at start; the link start
// opens no port but installs the simulated link over that model. Everything else
// (run loop, DDE server, display windows, setup) is the main window's own.
#include "app/program_entry.h"
#include "app/starters/zesim_shell.h"
#include <algorithm>
#include <string>

int main(int argc, char** argv)
{
    TZeSimShell shell;
    // "--show-maker-and-chart": the maker and the DUT chart shown after the
    // start-up, and their places printed (for the pictures of the tests).
    const bool showMaker =
        std::any_of(argv, argv + argc, [](const char* a) { return std::string(a) == "--show-maker-and-chart"; });
    return RunMainProgram(argc, argv, TBuildProfile{TBuildProfile::Sim, false}, shell.Parts(showMaker));
}
