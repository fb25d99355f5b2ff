// Pictures of the working area of a stand-in main window, to files and to the
// clipboard: the family alone, without the main window or its device.
#include "app/tools/pictures/pictures_family.h"
#include "support/fake_main_window.h"
#include "support/qstring_printer.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <gif_lib.h>
#include <gtest/gtest.h>

namespace {

// Saves and copies pictures with queued dialog answers, then judges the results by their leading
// bytes, their decoded size and the clipboard's formats. The tests steer the family through the
// shared settings PicArea and PicTyp and check that a save leaves the type it wrote in PicTyp. GIF
// files are measured with giflib and the other types with QImage. GifSize gives an invalid size
// when the file cannot be opened or read, or does not hold exactly one image, so a comparison with
// the real area then fails.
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

class PicturesAlone : public FakeMainFixture {
protected:
    void SetUp() override
    {
        FakeMainFixture::SetUp();
        // Registration comes before any test looks up a picture item on the window.
        RegisterPicturesFamily(main, main, main, main.Settings());
        main.show();
    }
    // The answers are queued first because the dialog asks for them while trigger() runs. Filter
    // counts from 0 in the order bmp, gif, jpg, png. The returned path is the chosen name, which
    // is not the written one when the extension gets replaced or added.
    QString SaveVia(FakeMainWindow* F, const QString& Name, int Filter)
    {
        prompts.QueueSaveFile(home.file(Name));
        prompts.QueueSaveFilter(Filter);
        F->Item("miSavePic")->trigger();
        return home.file(Name);
    }

};

TEST_F(PicturesAlone, EachTypeHasItsSignatureAndTheAreaSize)
{
    FakeMainWindow* f = &main;
    f->resize(640, 480);
    f->Settings().PicArea = 0;
    // A direct capture with the same window size and settings gives the reference that the saved
    // files are measured against.
    const QSize area = CapturePicture(*f, *f, nullptr).size();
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
        EXPECT_EQ(f->Settings().PicTyp, c.typ) << c.name;
        if (c.typ == 1) {
            EXPECT_EQ(GifSize(home.file(c.name)), area);
        } else {
            QImage back;
            ASSERT_TRUE(back.loadFromData(bytes)) << c.name;
            EXPECT_EQ(back.size(), area) << c.name;
        }
        if (c.typ == 0) {
            // Byte 28 of a BMP file is the low byte of the bits-per-pixel field: 14 bytes of file
            // header, then offset 14 in the info header.
            EXPECT_EQ(uint8_t(bytes[28]), 24) << "a 24-bit bitmap";
        }
    }
    const auto saves = prompts.Of(ScriptedPrompts::Kind::SaveFile);
    ASSERT_EQ(saves.size(), 4u);
    EXPECT_EQ(saves[0].Filter,
              "Bitmap file (*.bmp)|*.bmp|GIF file (*.gif)|*.gif|JPG file (*.jpg)|*.jpg|PNG file (*.png)|*.png");
    // FilterIndex counts from 1 while PicTyp counts from 0, so bitmap, type 0, is entry 1.
    EXPECT_EQ(saves[0].FilterIndex, 1) << "the current type's entry is shown first";
}

TEST_F(PicturesAlone, ExtensionAndFilterRules)
{
    FakeMainWindow* f = &main;
    f->Settings().PicArea = 0;
    struct Case {
        const char* chosen;
        int filter;
        const char* written;
        QByteArray magic;
        int typ;
    };
    // PicTyp follows the format really written, not the filter: "r.BMP" with the GIF filter stores
    // 0. The known extension is matched regardless of case and the name keeps its capitals.
    const Case cases[] = {
        {"p.jpeg", 3, "p.png", "\x89PNG", 3},   // an unknown extension: the filter decides
        {"q", 2, "q.jpg", "\xFF\xD8\xFF", 2},     // none: the filter's extension is added
        {"r.BMP", 1, "r.BMP", "BM", 0},          // a known extension wins over the filter
    };
    for (const Case& c : cases) {
        SaveVia(f, c.chosen, c.filter);
        EXPECT_TRUE(testenv::readFile(home.file(c.written)).startsWith(c.magic)) << c.chosen;
        EXPECT_EQ(f->Settings().PicTyp, c.typ) << c.chosen;
        // Where the name was changed, no second file may be left under the chosen one.
        if (QString(c.chosen) != c.written) {
            EXPECT_FALSE(QFileInfo::exists(home.file(c.chosen))) << c.chosen;
        }
    }
    prompts.QueueSaveFile(QString());   // Cancel saves nothing
    f->Item("sbSavePic")->trigger();
    // The last case, "r.BMP", left type 0 behind, and cancelling must not alter it.
    EXPECT_EQ(f->Settings().PicTyp, 0);
}

TEST_F(PicturesAlone, ClipboardHoldsAnImage)
{
    FakeMainWindow* f = &main;
    f->Settings().PicArea = 0;
    for (int typ : {1, 3, 2}) {
        // Clearing first keeps the previous pass's image from satisfying the checks.
        QApplication::clipboard()->clear();
        f->Settings().PicTyp = typ;
        f->Item("miPicToClipb")->trigger();
        const QMimeData* m = QApplication::clipboard()->mimeData();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->hasImage()) << typ;
        // An image is offered for all three types, but the encoded PNG or JPEG data only when that
        // is the current type; with type 1 neither format is present.
        EXPECT_EQ(m->hasFormat("image/png"), typ == 3) << typ;
        EXPECT_EQ(m->hasFormat("image/jpeg"), typ == 2) << typ;
    }
}

} // namespace
