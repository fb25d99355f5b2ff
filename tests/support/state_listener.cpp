#include "state_listener.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <vector>

namespace testenv {

namespace {

struct Probe {
    const char* what;
    std::function<std::string()> read;
};

// A function-local list: the probes register during static initialisation.
std::vector<Probe>& Probes()
{
    static std::vector<Probe> probes;
    return probes;
}

std::vector<std::string> ReadAll()
{
    std::vector<std::string> values;
    for (const Probe& p : Probes())
        values.push_back(p.read());
    return values;
}

class StateListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite&) override
    {
        suiteBefore_ = ReadAll();
        reported_.assign(Probes().size(), false);
    }
    void OnTestSuiteEnd(const ::testing::TestSuite& S) override
    {
        // What a test of the suite left is already its failure; the rest was
        // left by the suite's set-up or tear-down. Outside a test a failure
        // goes to the suite, and the run fails.
        Compare(suiteBefore_, std::string("test suite ") + S.name(), nullptr, 0);
    }
    void OnTestStart(const ::testing::TestInfo&) override { testBefore_ = ReadAll(); }
    // Called before the result printer's OnTestEnd, so the failure shows on
    // this test's own line.
    void OnTestEnd(const ::testing::TestInfo& T) override
    {
        Compare(testBefore_, "test", T.file(), T.line());
    }

private:
    void Compare(const std::vector<std::string>& before, const std::string& who, const char* file, int line)
    {
        const std::vector<std::string> after = ReadAll();
        for (size_t i = 0; i < after.size() && i < before.size() && i < reported_.size(); ++i) {
            // A suite is not blamed again for what one of its tests left.
            if (after[i] == before[i] || (!file && reported_[i]))
                continue;
            reported_[i] = true;
            ::testing::Message m;
            m << "the " << who << " leaves " << Probes()[i].what << " other than it found it (before: "
              << before[i] << ", after: " << after[i] << ")";
            if (file)
                ADD_FAILURE_AT(file, line) << m;
            else
                ADD_FAILURE() << m;
        }
    }

    std::vector<std::string> suiteBefore_, testBefore_;
    std::vector<bool> reported_;  // per probe: already failed in this suite
};

} // namespace

StateProbe::StateProbe(const char* What, std::function<std::string()> Read)
{
    Probes().push_back({What, std::move(Read)});
}

std::string PointerText(const void* P)
{
    if (!P)
        return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", P);
    return buf;
}

void InstallStateListener()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateListener);
}

} // namespace testenv
