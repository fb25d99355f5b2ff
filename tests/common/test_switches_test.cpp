#include "common/test_switches.h"
#include <gtest/gtest.h>

namespace {

// Which arguments a program takes for test switches: a switch with a value by its
// prefix, one without only as it stands; the program's own name never.
TEST(TestSwitches, AreTheKnownSwitchesAmongTheArgumentsAndNothingElse)
{
    const struct {
        QStringList Args;
        QStringList Found;
    } cases[] = {
        {{"Ka_rs"}, {}},
        {{"Ka_rs", "--port=/dev/pts/3"}, {}},
        {{"Ka_rs", "--port=/dev/pts/3", "--run-ms=2500", "--quit-save"}, {"--run-ms=2500", "--quit-save"}},
        {{"Ka_rs", "--quit-saved", "--run-ms"}, {}},
        {{"--quit-save", "--extra-port=/dev/pts/1"}, {"--extra-port=/dev/pts/1"}},
        {{"ZeSim", "--show-maker-and-chart"}, {"--show-maker-and-chart"}},
        {{"ZmDdeClient", "--open-link", "--quit-after=20"}, {"--open-link", "--quit-after=20"}},
    };
    for (const auto& c : cases) EXPECT_EQ(TestSwitchesIn(c.Args), c.Found) << c.Args.join(' ').toStdString();
}

} // namespace
