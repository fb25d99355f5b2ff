// Where the sockets and the single-instance lock live when XDG_RUNTIME_DIR is
// missing or unusable: a per-user folder under the shared temporary folder,
// where any user may have planted something under its name first.
#include "platform/dde/dde_names.h"
#include "platform/dde/dde_server_conv.h"
#include "platform/single_instance.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        value.isNull() ? void(qunsetenv(name)) : void(qputenv(name, value));
    }
    ~ScopedEnv() { had_ ? void(qputenv(name_, old_)) : void(qunsetenv(name_)); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// A real folder of this user that nobody else may enter.
bool OwnPrivateFolder(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

bool MakeFolder(const QString& path, mode_t mode)
{
    const QByteArray p = QFile::encodeName(path);
    return ::mkdir(p.constData(), mode) == 0 && ::chmod(p.constData(), mode) == 0;
}

bool Link(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// A folder that belongs to another user: only the administrator can make one.
bool MakeStrangersFolder(const QString& path)
{
    if (::geteuid() != 0 || !MakeFolder(path, 0700))
        return false;
    return ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

class DdeRuntimeFolder : public ::testing::Test {
protected:
    QString Usual() const { return tmp.path() + QStringLiteral("/zel-runtime-%1").arg(::getuid()); }
    // A private folder of this user elsewhere, the kind a link planted by
    // someone else would point at (a user's key folder, say).
    QString Victim() const { return tmp.filePath(QStringLiteral("victim")); }

    QTemporaryDir tmp;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", QByteArray()};
    ScopedEnv tmpdir{"TMPDIR", QFile::encodeName(tmp.path())};
};

TEST_F(DdeRuntimeFolder, FreeUsualNameBecomesThePrivateFolder)
{
    QString err;
    EXPECT_EQ(DdeSocketFolder(&err), Usual()) << err.toStdString();
    EXPECT_TRUE(OwnPrivateFolder(Usual()));
}

// Whatever holds the usual name, a private folder of a unique name takes its
// place, and the next look finds the same one.
TEST_F(DdeRuntimeFolder, TakenUsualNameGivesAFreshPrivateFolder)
{
    ASSERT_TRUE(tmp.isValid());
    const struct {
        const char* what;
        std::function<bool(const QString& usual, const QString& victim)> plant;
    } cases[] = {
        {"a link to a private folder of ours", [](const QString& u, const QString& v) { return MakeFolder(v, 0700) && Link(v, u); }},
        {"a link to nowhere", [](const QString& u, const QString& v) { return Link(v, u); }},
        {"a folder open to everybody", [](const QString& u, const QString&) { return MakeFolder(u, 0777); }},
        {"a folder of ours that others may read", [](const QString& u, const QString&) { return MakeFolder(u, 0755); }},
        {"a folder of ours with the sticky bit", [](const QString& u, const QString&) { return MakeFolder(u, 01700); }},
        {"a plain file", [](const QString& u, const QString&) { return testenv::writeFile(u, "x"); }},
        {"a private folder of another user", [](const QString& u, const QString&) { return MakeStrangersFolder(u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir round;
        ScopedEnv roundTmp("TMPDIR", QFile::encodeName(round.path()));
        const QString usual = round.path() + QStringLiteral("/zel-runtime-%1").arg(::getuid());
        const QString victim = round.filePath(QStringLiteral("victim"));
        if (!c.plant(usual, victim)) {
            std::printf("[   NOTE   ] not arranged here (needs the administrator): %s\n", c.what);
            continue;
        }
        QString err;
        const QString folder = DdeSocketFolder(&err);
        ASSERT_FALSE(folder.isEmpty()) << err.toStdString();
        EXPECT_NE(folder, usual);
        EXPECT_EQ(QFileInfo(folder).path(), round.path());
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QFileInfo(usual).fileName() + '-')) << folder.toStdString();
        EXPECT_TRUE(OwnPrivateFolder(folder)) << folder.toStdString();
        EXPECT_EQ(DdeSocketFolder(), folder) << "every look finds the same folder";
        EXPECT_EQ(DdeSocketPath("ZeSim", "ZeltoDdeTopic").section('/', 0, -2), folder);
        if (QFileInfo(victim).isDir()) {
            EXPECT_TRUE(testenv::FolderEntries(victim).isEmpty());
        }
    }
}

// The folders of unique names are found in name order, and only ours count: a
// look-alike someone else can make (a link, a loose folder) is passed over.
// Once made, the fallback stays the folder even when the usual name comes free,
// so programs started before and after agree.
TEST_F(DdeRuntimeFolder, FallbackIsTheFirstOfOursAndOutlastsTheHijack)
{
    ASSERT_TRUE(Link(Victim(), Usual()));
    ASSERT_TRUE(MakeFolder(Victim(), 0700));
    ASSERT_TRUE(MakeFolder(Usual() + "-000000", 0755));
    ASSERT_TRUE(Link(Victim(), Usual() + "-111111"));
    ASSERT_TRUE(MakeFolder(Usual() + "-bbbbbb", 0700));
    ASSERT_TRUE(MakeFolder(Usual() + "-aaaaaa", 0700));
    EXPECT_EQ(DdeSocketFolder(), Usual() + "-aaaaaa");

    ASSERT_TRUE(QFile::remove(Usual()));
    EXPECT_EQ(DdeSocketFolder(), Usual() + "-aaaaaa");
    EXPECT_FALSE(QFileInfo::exists(Usual())) << "the freed name is not taken while a fallback lasts";
}

// The lock, the instance socket and the DDE sockets never land in (nor remove
// anything from) the folder a planted link points at.
TEST_F(DdeRuntimeFolder, LockAndSocketsStayOutOfAPlantedLink)
{
    ASSERT_TRUE(MakeFolder(Victim(), 0700));
    const QStringList names = {"ZeSim.lock", "ZeSim.instance", "zel-dde-zesim+zeltoddetopic"};
    for (const QString& n : names)
        ASSERT_TRUE(testenv::writeFile(Victim() + '/' + n, "keep"));
    ASSERT_TRUE(Link(Victim(), Usual()));

    TSingleInstance si(QStringLiteral("ZeSim"));
    EXPECT_EQ(si.Claim(500), TSingleInstance::Result::First);
    TDdeServerConv conv(QStringLiteral("ZeSim"), QStringLiteral("ZeltoDdeTopic"));
    ASSERT_TRUE(conv.Open()) << conv.ErrorString().toStdString();

    const QString folder = DdeSocketFolder();
    EXPECT_TRUE(OwnPrivateFolder(folder)) << folder.toStdString();
    EXPECT_EQ(QFileInfo(conv.SocketPath()).path(), folder);
    EXPECT_TRUE(QFileInfo::exists(folder + "/ZeSim.lock"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/ZeSim.instance"));
    EXPECT_EQ(testenv::FolderEntries(Victim()), (QStringList{"ZeSim.instance", "ZeSim.lock", "zel-dde-zesim+zeltoddetopic"}));
    for (const QString& n : names)
        EXPECT_EQ(testenv::readFile(Victim() + '/' + n), QByteArray("keep")) << n.toStdString();
}

// XDG_RUNTIME_DIR counts only when it is itself a private folder of this user.
TEST_F(DdeRuntimeFolder, RuntimeVariableMustNameAPrivateFolder)
{
    ASSERT_TRUE(MakeFolder(Victim(), 0700));
    const QString loose = tmp.filePath("loose");
    ASSERT_TRUE(MakeFolder(loose, 0755));
    const QString link = tmp.filePath("link");
    ASSERT_TRUE(Link(Victim(), link));
    const struct {
        QString value;
        QString expected;
    } cases[] = {
        {Victim() + "/", Victim()},
        {link, Usual()},
        {loose, Usual()},
        {tmp.filePath("missing"), Usual()},
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_RUNTIME_DIR", QFile::encodeName(c.value));
        EXPECT_EQ(DdeSocketFolder(), c.expected) << c.value.toStdString();
    }
}

} // namespace
