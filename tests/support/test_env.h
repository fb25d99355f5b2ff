#pragma once
// Small helpers shared by the tests.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace testenv {

// A temporary folder that also serves as XDG_DATA_HOME for the test's lifetime,
// so the user folder of the programs lands inside it.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
private:
    QTemporaryDir dir_;
    QByteArray oldXdg_;
    bool hadXdg_ = false;
};

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Pumps the event loop until done() holds; the deadline only guards against a hang.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000);

} // namespace testenv
