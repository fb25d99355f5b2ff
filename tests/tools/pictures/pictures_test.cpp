#include "app/form_mngr.h"
#include "app/tools/pictures/pictures_family.h"
#include "main_form_fixture.h"
#include "plots/gdispl_form.h"
#include "support/qstring_printer.h"
#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QWindow>

class PicturesTest : public MainFormFixture {
protected:
    QString SaveVia(TForm1* F, const QString& Name, int Filter)
    {
        prompts.QueueSaveFile(home.file(Name));
        prompts.QueueSaveFilter(Filter);
        F->Item("miSavePic")->trigger();
        return home.file(Name);
    }
};

TEST_F(PicturesTest, ActivePlotSources)
{
    TForm1* f = Started();
    f->Settings().PicArea = 1;
    ASSERT_EQ(f->DisplWindowCount(), 1);
    auto* d = qobject_cast<TGDisplForm*>(f->DisplayWindows().first());
    f->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(d->parentWidget()));
    const QString plot = SaveVia(f, "plot.png", 3);
    QImage back(plot);
    EXPECT_EQ(back.size(), QSize(d->pnlClient->width() - d->pnlButtons->width() - 1, d->pnlClient->height() - 1));

    // A tool window in front: its caption in the error, nothing written.
    ASSERT_TRUE(FormMngr.ToggleForm(tfLog));
    QWidget* log = FormMngr.Form(tfLog);
    f->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(log->parentWidget()));
    prompts.QueueButton("&OK");
    f->Item("miSavePic")->trigger();
    EXPECT_EQ(prompts.MessageTexts().last(), "Active window (Data Logging) is not a Display.");

    // No window at all: a plain error, nothing copied.
    log->close();
    f->CloseAllDisplays();
    Flush();
    QApplication::clipboard()->clear();
    prompts.QueueButton("&OK");
    f->Item("miPicToClipb")->trigger();
    EXPECT_EQ(prompts.MessageTexts().last(), "No display window is open.");
    const QMimeData* m = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(!m || !m->hasImage());
    CloseWith(NoSave);
}

// The window system's close while a picture is taken (the capture lets the
// windows paint first, and its file dialog has a loop of its own): the picture
// is taken and stored from the window as it stands, and the close is asked
// once the command has returned, once, and carried out as answered.
TEST_F(PicturesTest, ACloseDuringTheCaptureIsAskedOnceThePictureIsStored)
{
    TForm1* f = Started();
    QCoreApplication::postEvent(f->windowHandle(), new QCloseEvent);
    prompts.QueueButton(Yes);
    const QString pic = SaveVia(f, "main.png", 3);
    EXPECT_FALSE(QImage(pic).isNull()) << "the picture was stored";
    ASSERT_FALSE(form.isNull()) << "not closed under the capture";
    EXPECT_TRUE(f->SetupFile()) << "the setup is still there";
    EXPECT_EQ(prompts.MessageTexts().count("Terminate ZelSoft?"), 0) << "not asked during the capture";
    ASSERT_TRUE(testenv::PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    }));
    EXPECT_EQ(prompts.MessageTexts().count("Terminate ZelSoft?"), 1) << "asked once";
    EXPECT_TRUE(QFileInfo::exists(IniPath())) << "saved as answered";
}
