/*
 * Checks that GetUserDir turns a sub-folder name into a path ending in a slash, creates what is
 * absent and tells by its result whether the folder existed, was created or failed. Each case
 * holds a temporary home for its whole run, and expected paths are built from that home. The
 * globals are tested as a pair of calls, filled and then emptied.
 */
#include "platform/known_folders.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Points XDG_DATA_HOME at Sub inside a fresh temporary folder.
class ProfileHome {
public:
    explicit ProfileHome(const QString& sub) : old_(qgetenv("XDG_DATA_HOME")), had_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QDir::cleanPath(home_.path() + "/" + sub).toLocal8Bit());
    }
    ~ProfileHome()
    {
        if (had_)
            qputenv("XDG_DATA_HOME", old_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString root() const { return home_.path(); }
private:
    // Declared first, so it is built before old_ reads the variable and destroyed after the
    // destructor body has put that value back.
    testenv::TempHome home_;
    QByteArray old_;
    // qgetenv gives an empty array for an unset variable and for an empty one; this flag tells
    // them apart.
    bool had_;
};

TEST(KnownFolders, UserDirOfProfileAndOfSubFolder)
{
    testenv::TempHome home;
    const QString profile = QDir::cleanPath(home.path()) + "/";
    QString path = "stale";
    EXPECT_EQ(GetUserDir("", true, path), udExists);
    EXPECT_EQ(path, profile);

    EXPECT_EQ(GetUserDir("Quarix\\ZelSoft", false, path), udCreated);   // both separators accepted
    EXPECT_EQ(path, profile + "Quarix/ZelSoft/");
    EXPECT_TRUE(QFileInfo(path).isDir());
    // The folder made above is now found, and the trailing slash in the name is not doubled in the
    // path.
    EXPECT_EQ(GetUserDir("Quarix/ZelSoft/", false, path), udExists);
    EXPECT_EQ(path, profile + "Quarix/ZelSoft/");
}

TEST(KnownFolders, MissingProfileFolderIsCreated)
{
    ProfileHome home("not/yet");
    QString path;
    EXPECT_EQ(GetUserDir("", true, path), udCreated);
    EXPECT_EQ(path, home.root() + "/not/yet/");
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(KnownFolders, FailedCreationGivesTheProfileFolder)
{
    testenv::TempHome home;
    const QString profile = QDir::cleanPath(home.path()) + "/";
    ASSERT_TRUE(testenv::writeFile(home.file("plain"), "x"));
    QString path;
    // A plain file stands where the folder should be, or where a parent should be.
    for (const char* sub : {"plain", "plain/below"}) {
        EXPECT_EQ(GetUserDir(sub, false, path), udFailed) << sub;
        EXPECT_EQ(path, profile) << sub;
    }
}

TEST(KnownFolders, ProfileThatCannotBeCreated)
{
    // Only the variable is set here; "plain" becomes a file next, so "plain/profile" can't be
    // made, yet path still names it.
    ProfileHome home("plain/profile");
    ASSERT_TRUE(testenv::writeFile(home.root() + "/plain", "x"));
    QString path;
    EXPECT_EQ(GetUserDir("", true, path), udFailed);
    EXPECT_EQ(path, home.root() + "/plain/profile/");
}

TEST(KnownFolders, InitSetsAndDoneClearsTheGlobals)
{
    testenv::TempHome home;
    InitKnownFolders();
    EXPECT_EQ(UserDir, QDir::cleanPath(home.path()) + "/");
    EXPECT_EQ(SysDir, "/usr/lib");
    DoneKnownFolders();
    EXPECT_TRUE(UserDir.isEmpty());
    EXPECT_TRUE(SysDir.isEmpty());
}

} // namespace
