#include "app/form_mngr.h"
#include "app/tools/pictures/pictures_family.h"
#include "main_form_fixture.h"
#include "plots/gdispl_form.h"
#include "support/qstring_printer.h"
#include <QAction>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <gif_lib.h>

namespace {

QSize GifSize(const QString& Path)
{
    int err = 0;
    GifFileType* g = DGifOpenFileName(QFile::encodeName(Path).constData(), &err);
    if (!g) return {};
    QSize s;
    if (DGifSlurp(g) == GIF_OK && g->ImageCount == 1) s = QSize(g->SavedImages[0].ImageDesc.Width, g->SavedImages[0].ImageDesc.Height);
    DGifCloseFile(g, &err);
    return s;
}

} // namespace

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

TEST_F(PicturesTest, EachTypeHasItsSignatureAndTheAreaSize)
{
    TForm1* f = Started();
    f->resize(640, 480);
    f->PicArea = 0;
    const QSize area = CapturePicture(*f, nullptr).size();
    ASSERT_FALSE(area.isEmpty());
    struct Case {
        const char* name;
        int filter;
        QByteArray magic;
        int typ;
    };
    const Case cases[] = {
        {"a.bmp", 0, "BM", 0}, {"a.gif", 1, "GIF8", 1}, {"a.jpg", 2, "\xFF\xD8\xFF", 2}, {"a.png", 3, "\x89PNG", 3}};
    for (const Case& c : cases) {
        const QByteArray bytes = testenv::readFile(SaveVia(f, c.name, c.filter));
        EXPECT_TRUE(bytes.startsWith(c.magic)) << c.name;
        EXPECT_EQ(f->PicTyp, c.typ) << c.name;
        if (c.typ == 1) {
            EXPECT_EQ(GifSize(home.file(c.name)), area);
        } else {
            QImage back;
            ASSERT_TRUE(back.loadFromData(bytes)) << c.name;
            EXPECT_EQ(back.size(), area) << c.name;
        }
        if (c.typ == 0) {
            EXPECT_EQ(uint8_t(bytes[28]), 24) << "a 24-bit bitmap";
        }
    }
    const auto saves = prompts.Of(ScriptedPrompts::Kind::SaveFile);
    ASSERT_EQ(saves.size(), 4u);
    EXPECT_EQ(saves[0].Filter,
              "Bitmap file (*.bmp)|*.bmp|GIF file (*.gif)|*.gif|JPG file (*.jpg)|*.jpg|PNG file (*.png)|*.png");
    EXPECT_EQ(saves[0].FilterIndex, 1) << "the current type's entry is shown first";
    CloseWith(NoSave);
}

TEST_F(PicturesTest, ExtensionAndFilterRules)
{
    TForm1* f = Started();
    f->PicArea = 0;
    struct Case {
        const char* chosen;
        int filter;
        const char* written;
        QByteArray magic;
        int typ;
    };
    const Case cases[] = {
        {"p.jpeg", 3, "p.png", "\x89PNG", 3},   // an unknown extension: the filter decides
        {"q", 2, "q.jpg", "\xFF\xD8\xFF", 2},     // none: the filter's extension is added
        {"r.BMP", 1, "r.BMP", "BM", 0},          // a known extension wins over the filter
    };
    for (const Case& c : cases) {
        SaveVia(f, c.chosen, c.filter);
        EXPECT_TRUE(testenv::readFile(home.file(c.written)).startsWith(c.magic)) << c.chosen;
        EXPECT_EQ(f->PicTyp, c.typ) << c.chosen;
        if (QString(c.chosen) != c.written) {
            EXPECT_FALSE(QFileInfo::exists(home.file(c.chosen))) << c.chosen;
        }
    }
    prompts.QueueSaveFile(QString());   // Cancel saves nothing
    f->Item("sbSavePic")->trigger();
    EXPECT_EQ(f->PicTyp, 0);
    CloseWith(NoSave);
}

TEST_F(PicturesTest, ClipboardHoldsAnImage)
{
    TForm1* f = Started();
    f->PicArea = 0;
    for (int typ : {1, 3, 2}) {
        QApplication::clipboard()->clear();
        f->PicTyp = typ;
        f->Item("miPicToClipb")->trigger();
        const QMimeData* m = QApplication::clipboard()->mimeData();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->hasImage()) << typ;
        EXPECT_EQ(m->hasFormat("image/png"), typ == 3) << typ;
        EXPECT_EQ(m->hasFormat("image/jpeg"), typ == 2) << typ;
    }
    CloseWith(NoSave);
}

TEST_F(PicturesTest, ActivePlotSources)
{
    TForm1* f = Started();
    f->PicArea = 1;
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
