#include "app/tools/pictures/pictures_family.h"
#include "app/main_window.h"
#include "app/tools/pictures/picture_files.h"
#include "common/files.h"
#include "common/prompts.h"
#include "platform/known_folders.h"
#include "plots/gdispl_form.h"
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <array>

namespace {

// The last file of each format, for this run only.
std::array<QString, 4> LastPicPath = {QStringLiteral("1.bmp"), QStringLiteral("1.gif"), QStringLiteral("1.jpg"),
                                      QStringLiteral("1.png")};

const QString PicFilter = QStringLiteral(
    "Bitmap file (*.bmp)|*.bmp|GIF file (*.gif)|*.gif|JPG file (*.jpg)|*.jpg|PNG file (*.png)|*.png");

int BottomOfVisibleBars(TMainWindow& F)
{
    QMenuBar* menu = F.Window().menuBar();
    int top = menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
    for (QToolBar* t : {F.tbStandard, F.tbSignl})
        if (t && t->isVisible()) top = std::max(top, t->geometry().bottom() + 1);
    return top;
}

} // namespace

QImage CapturePicture(TMainWindow& F, QWidget* Displ)
{
    if (auto* d = qobject_cast<TGDisplForm*>(Displ)) {
        QWidget* client = d->pnlClient ? d->pnlClient : d;
        const int bw = d->pnlButtons ? d->pnlButtons->width() : 0;
        const QRect r(0, 0, std::max(1, client->width() - bw - 1), std::max(1, client->height() - 1));
        return client->grab(r).toImage();
    }
    const int top = BottomOfVisibleBars(F);
    QMainWindow& w = F.Window();
    QStatusBar* status = w.statusBar();
    const int bottom = status && status->isVisible() ? status->geometry().top() : w.height();
    const QRect r(0, top, w.width(), std::max(1, bottom - top));
    return w.grab(r).toImage();
}

void BmpToFileOrClipb(TMainWindow& F, QWidget* Frm, bool PicToFile)
{
    QCoreApplication::processEvents();
    const QImage pic = CapturePicture(F, Frm);
    if (!PicToFile) {
        PictureToClipboard(pic, F.PicTyp);
        return;
    }
    const int32_t typ = F.PicTyp;
    QString name = QFileInfo(LastPicPath[size_t(typ)]).fileName();
    int filter = typ;
    if (!CurrentPrompts().SaveFileDlgFilter(QStringLiteral("Save Picture"), DirOrDefault(LastPicPath[size_t(typ)], UserDir),
                                            PicFilter, QString(), name, filter))
        return;
    const int32_t chosen = ResolvePicName(name, filter);
    F.PicTyp = chosen;
    QString why;
    if (!SavePicture(pic, chosen, name, &why)) {
        ErrorBox(QString(), QStringLiteral("File \"") + name + QStringLiteral("\" cannot be written")
                                + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
        return;
    }
    LastPicPath[size_t(chosen)] = name;
}

void miPicToClipbClick(TMainWindow& F, int Tag)
{
    QWidget* source = nullptr;
    if (F.PicArea == 1) {
        QMdiSubWindow* sub = F.MdiArea->activeSubWindow();
        if (!sub) sub = F.MdiArea->currentSubWindow();
        if (!sub || !sub->widget()) {
            // Nothing to take a plot from: say so rather than picture something else.
            ErrorBox(QString(), QStringLiteral("No display window is open."));
            return;
        }
        if (!qobject_cast<TGDisplForm*>(sub->widget())) {
            ErrorBox(QString(), QStringLiteral("Active window (") + sub->widget()->windowTitle()
                                    + QStringLiteral(") is not a Display."));
            return;
        }
        source = sub->widget();
    }
    BmpToFileOrClipb(F, source, Tag == 1);
}

void RegisterPicturesFamily(TMainWindow& F)
{
    for (const char* name : {"miPicToClipb", "miSavePic", "sbSavePic"}) {
        QAction* a = F.Item(QString::fromLatin1(name));
        if (!a) continue;
        F.Bind(QString::fromLatin1(name), [&F, a] { miPicToClipbClick(F, a->property("Tag").toInt()); });
    }
    const std::pair<const char*, int32_t> types[] = {
        {"miPicTypBMP", ptBmp}, {"miPicTypGIF", ptGif}, {"miPicTypJPG", ptJpg}, {"miPicTypPNG", ptPng}};
    for (const auto& [name, t] : types) F.Bind(QString::fromLatin1(name), [&F, t = t] { F.PicTyp = t; });
    F.Bind(QStringLiteral("miPicAreaMain"), [&F] { F.PicArea = 0; });
    F.Bind(QStringLiteral("miPicAreaPlot"), [&F] { F.PicArea = 1; });
}
