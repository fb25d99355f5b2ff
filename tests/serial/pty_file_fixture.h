#pragma once
// The serial link on a pseudo-terminal with the scripted device and its disk
// behind it, for file transfers. A message the script leaves unanswered (and a
// verdict byte it takes without answering) jumps the clock, which otherwise runs
// in real time, past every wait.
#include "pty_line_fixture.h"

class PtyFileFixture : public PtyLineFixture {
protected:
    void Answer(const peer::Message& m, peer::PtyPeer& p) override
    {
        const size_t verdicts = script.FileAnswers.size();
        const peer::Bytes a = script.Answer(m);
        if (!a.empty())
            p.Send(a);
        else if (!m.Raw || script.FileAnswers.size() > verdicts)
            clock.AdvanceMs(61000);  // nobody answers: every wait runs out
    }
};
