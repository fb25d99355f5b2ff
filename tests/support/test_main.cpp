// One main for every test executable: GUI cases need a QApplication, and the
// offscreen platform keeps them headless (also while ctest lists the cases).
#include "support/state_listener.h"
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testenv::InstallStateListener();
    return RUN_ALL_TESTS();
}
