#pragma once
// What a case needs of the machine it runs on: an X server, a window manager,
// the virtual CAN plug-in, a file system of its own, an unprivileged user, ...
// Where it is missing the case is skipped and says what is missing. Under CI
// (the environment variable CI set, as .ci/run sets it) the machine has all of
// it installed, so a missing one fails the case: a CI run cannot go green by
// leaving out the cases where things meet.
#include <gtest/gtest.h>

namespace testenv {

// CI is set and is neither "0" nor "false".
bool UnderCi();

// Qt's virtual CAN bus plug-in ("virtualcan") can be loaded.
bool HasVirtualCan();

} // namespace testenv

// Ends the running test (or its SetUp) when the machine lacks what it needs:
// a skip that says so, a failure under CI. Missing may be a stream of parts
// ("fewer than " << N << " connections").
#define ZEL_MISSING(Missing)                                                          \
    do {                                                                              \
        if (::testenv::UnderCi()) GTEST_FAIL() << "missing under CI: " << Missing;   \
        GTEST_SKIP() << Missing;                                                      \
    } while (0)

// The same when Have does not hold.
#define ZEL_NEEDS(Have, Missing)          \
    do {                                  \
        if (!(Have)) ZEL_MISSING(Missing); \
    } while (0)
