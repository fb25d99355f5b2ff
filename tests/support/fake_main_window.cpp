/*
 * Records what a tool family asks of its main window and plays back the setup hooks it registered.
 * Calls that are recorded go through Note, which lists the name and then runs OnCall; those that
 * answer a number go through Call, which looks it up in Answers. Hooks are kept beside a QPointer
 * to their receiver and run in the order they were registered.
 */
#include "support/fake_main_window.h"
#include "platform/known_folders.h"
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

FakeMainWindow::FakeMainWindow() : mdi_(new QMdiArea(this)), menus_(*this)
{
    setCentralWidget(mdi_);
    resize(640, 480);
}

FakeMainWindow::~FakeMainWindow() = default;

QLabel* FakeMainWindow::StatusPanel(int Index) const
{
    return Index == 0 ? menus_.SBarPanel0 : Index == 1 ? menus_.SBarPanel1 : nullptr;
}

void FakeMainWindow::ClrSBar1()
{
    Note("ClrSBar1");
    menus_.SBarPanel1->clear();
}

void FakeMainWindow::OnStartingUp(QObject* Receiver, const std::function<void(TIniFile&)>& Read)
{
    startUp_.append({QPointer<QObject>(Receiver), Read});
}

void FakeMainWindow::OnWritingSetup(QObject* Receiver, const std::function<void(TIniFile&)>& Write)
{
    writing_.append({QPointer<QObject>(Receiver), Write});
}

void FakeMainWindow::StartUp(TIniFile& Ini)
{
    // A receiver destroyed since it registered has turned its QPointer null, so its hook is
    // skipped instead of running on a dead object.
    for (const auto& [receiver, read] : startUp_)
        if (receiver) read(Ini);
}

void FakeMainWindow::WriteSetup(TIniFile& Ini)
{
    for (const auto& [receiver, write] : writing_)
        if (receiver) write(Ini);
}

QList<QWidget*> FakeMainWindow::DisplayWindows() const
{
    QList<QWidget*> out;
    // The class is matched by its meta-object name, derived classes included; a subwindow without
    // a widget is passed over.
    for (QMdiSubWindow* s : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (s->widget() && s->widget()->inherits("TGDisplForm")) out << s->widget();
    return out;
}

QWidget* FakeMainWindow::CreateDisplayWindow(TIniFile*, const QString&)
{
    Note("CreateDisplayWindow");
    return nullptr;
}

void FakeMainWindow::WriteAllStp(TIniFile& Ini, const QString& Info, bool Regular)
{
    // The writer runs before the note, so OnCall finds the setup already written.
    if (WritesAllStp) WritesAllStp(Ini, Info, Regular);
    Note("WriteAllStp");
}

void FakeMainWindow::Note(const char* Name)
{
    const QString name = QString::fromLatin1(Name);
    Calls << name;
    if (OnCall) OnCall(name);
}

int32_t FakeMainWindow::Call(const char* Name)
{
    Note(Name);
    return Answers.value(QString::fromLatin1(Name), 0);
}

FakeMainFixture::FakeMainFixture() : promptGuard(&prompts)
{
    prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
}

void FakeMainFixture::SetUp() { InitKnownFolders(); }
