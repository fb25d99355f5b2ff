#pragma once
// File permissions do not hold for the administrator, and CI runs as one. A
// case that needs them runs as an unprivileged user: in a child process that
// drops to that user when this process is the administrator, else right here.
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace testenv {

class Unprivileged {
public:
    enum class Outcome {
        Passed,
        Failed,       // the case's failures are reported (by the child too)
        NotArranged   // no unprivileged user to be had, or the case said so
    };
    Unprivileged();
    // A fresh folder of the case's user, as the user's own folder would be.
    QString Folder() const { return dir_.path(); }
    // Hands Path, made by this process, to the case's user.
    bool Give(const QString& path) const;
    // Runs Case as the case's user; its failures count for the test that runs
    // it. Case returns false when what it needs could not be arranged there
    // (permissions that still do not hold).
    Outcome Run(const std::function<bool()>& Case) const;
    // Why the last Run gave NotArranged.
    QString Why() const { return why_; }

private:
    QTemporaryDir dir_;
    unsigned uid_ = 0, gid_ = 0;
    bool drop_ = false;
    mutable QString why_;
};

} // namespace testenv
