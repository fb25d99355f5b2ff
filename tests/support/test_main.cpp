// One main for every test executable: GUI cases need a QApplication, and the
// offscreen platform keeps them headless (also while ctest lists the cases).
#include "support/state_listener.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder of this process (mode 0700, as the session's is):
    // the DDE services and single-instance locks that its main windows hold from
    // their creation never meet those of tests running beside it.
    QByteArray runtime = QFile::encodeName(QDir::tempPath() + QStringLiteral("/zel-test-run-XXXXXX"));
    const bool ownRuntime = ::mkdtemp(runtime.data()) != nullptr;
    if (ownRuntime) qputenv("XDG_RUNTIME_DIR", runtime);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testenv::InstallStateListener();
    const int rc = RUN_ALL_TESTS();
    if (ownRuntime) QDir(QFile::decodeName(runtime)).removeRecursively();
    return rc;
}
