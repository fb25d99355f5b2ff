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

FakeMainWindow::FakeMainWindow()
    : mdi_(new QMdiArea(this)), panels_{new QLabel(this), new QLabel(this)}, samples_(new QProgressBar(this))
{
    setCentralWidget(mdi_);
    statusBar()->addWidget(panels_[0]);
    statusBar()->addWidget(panels_[1]);
    statusBar()->addWidget(samples_);
    resize(640, 480);
}

FakeMainWindow::~FakeMainWindow() = default;

QMenu* FakeMainWindow::AddMenu(const QString& Name, const QString& Caption)
{
    QMenu* m = menuBar()->addMenu(Caption);
    m->setObjectName(Name);
    menus_.insert(Name, m);
    return m;
}

QAction* FakeMainWindow::AddItem(const QString& In, const QString& Name, const QString& Caption)
{
    QMenu* m = menus_.value(In);
    if (!m)
        if (QAction* sub = items_.value(In)) m = sub->menu();
    QAction* a = m ? m->addAction(Caption) : bars_.contains(In) ? bars_[In]->addAction(Caption) : new QAction(Caption, this);
    a->setObjectName(Name);
    a->setEnabled(false);
    items_.insert(Name, a);
    pending_ << Name;
    return a;
}

QMenu* FakeMainWindow::AddSubmenu(const QString& In, const QString& Name, const QString& Caption)
{
    QMenu* parent = menus_.value(In);
    if (!parent)
        if (QAction* sub = items_.value(In)) parent = sub->menu();
    QMenu* m = parent ? parent->addMenu(Caption) : new QMenu(Caption, this);
    m->menuAction()->setObjectName(Name);
    items_.insert(Name, m->menuAction());
    return m;
}

QToolBar* FakeMainWindow::AddToolBar(const QString& Name)
{
    QToolBar* t = addToolBar(Name);
    t->setObjectName(Name);
    bars_.insert(Name, t);
    return t;
}

void FakeMainWindow::Bind(const QString& Name, const std::function<void()>& Handler)
{
    QAction* a = Item(Name);
    if (!a) return;
    a->setEnabled(true);
    pending_.removeAll(Name);
    if (Handler) connect(a, &QAction::triggered, this, [Handler] { Handler(); });
}

QLabel* FakeMainWindow::StatusPanel(int Index) const { return Index == 0 || Index == 1 ? panels_[Index] : nullptr; }

void FakeMainWindow::ClrSBar1()
{
    Note("ClrSBar1");
    panels_[1]->clear();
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
