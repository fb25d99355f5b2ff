/*
 * Runs a test case under a user whom file permissions bind. As root it forks, and the child drops
 * to that user, runs the case and reports through its exit code, because gtest results recorded in
 * the child never reach the parent. Otherwise the case runs in this process.
 */
#include "support/unprivileged.h"
#include <QFile>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

namespace {
// How the child tells its outcome.
constexpr int ChildPassed = 0, ChildFailed = 1, ChildNotArranged = 2, ChildCannotDrop = 3;
} // namespace

Unprivileged::Unprivileged()
{
    drop_ = ::geteuid() == 0;
    if (!drop_)
        return;
    const passwd* pw = ::getpwnam("nobody");
    uid_ = pw ? pw->pw_uid : 65534;
    gid_ = pw ? pw->pw_gid : 65534;
    // The temporary folder is open to its owner alone, so root must hand it over before the case
    // can use it.
    Give(dir_.path());
}

bool Unprivileged::Give(const QString& path) const
{
    return !drop_ || ::chown(QFile::encodeName(path).constData(), uid_t(uid_), gid_t(gid_)) == 0;
}

Unprivileged::Outcome Unprivileged::Run(const std::function<bool()>& Case) const
{
    why_.clear();
    if (!drop_) {
        if (!Case()) {
            why_ = QStringLiteral("permissions do not hold for this user here");
            return Outcome::NotArranged;
        }
        return ::testing::Test::HasFailure() ? Outcome::Failed : Outcome::Passed;
    }
    // Text still buffered at the fork would be printed by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        why_ = QStringLiteral("no child process");
        return Outcome::NotArranged;
    }
    // Groups go before the user: after setuid the child no longer has the right to change them.
    if (pid == 0) {
        // The child leaves by _exit: nothing of the parent's is torn down twice.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(gid_)) != 0 || ::setuid(uid_t(uid_)) != 0)
            ::_exit(ChildCannotDrop);
        const bool arranged = Case();
        std::fflush(nullptr);
        ::_exit(!arranged ? ChildNotArranged : ::testing::Test::HasFailure() ? ChildFailed : ChildPassed);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal gets -1, which lands in default like ChildFailed.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    switch (code) {
    case ChildPassed:
        return Outcome::Passed;
    case ChildNotArranged:
        why_ = QStringLiteral("permissions do not hold for user %1 here").arg(uid_);
        return Outcome::NotArranged;
    case ChildCannotDrop:
        why_ = QStringLiteral("cannot become user %1").arg(uid_);
        return Outcome::NotArranged;
    default:
        ADD_FAILURE() << "the case failed as user " << uid_ << " (its failures are above); status " << status;
        return Outcome::Failed;
    }
}

} // namespace testenv
