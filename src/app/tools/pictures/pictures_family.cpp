/*
 * Connects the picture commands of the main window to capturing and storing a picture. A click
 * first settles the source, either the active display or the main window, then the image is
 * grabbed and goes to the clipboard or through the file dialog to SavePicture. PicTyp and PicArea
 * in the shared settings steer this, and saving under another format changes PicTyp in turn. The
 * last path of each format is remembered to start the next dialog.
 */
#include "app/tools/pictures/pictures_family.h"
#include "app/main_roles.h"
#include "app/tools/pictures/picture_files.h"
#include "common/files.h"
#include "common/prompts.h"
#include "platform/deferred_work.h"
#include "platform/event_wait.h"
#include "platform/known_folders.h"
#include "plots/gdispl_form.h"
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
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

// The entries stand in TPicTyp order, because the format number is passed to the dialog as the
// filter index and the index coming back is used as a format.
const QString PicFilter = QStringLiteral(
    "Bitmap file (*.bmp)|*.bmp|GIF file (*.gif)|*.gif|JPG file (*.jpg)|*.jpg|PNG file (*.png)|*.png");

int BottomOfVisibleBars(QMainWindow& Window, const TMainItems& Items)
{
    QMenuBar* menu = Window.menuBar();
    // QRect's bottom is the last row inside, so a menu bar ending at row 21 gives 22 as the first
    // row below it. Hidden bars do not count.
    int top = menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
    for (QToolBar* t : {Items.ToolBar(QStringLiteral("tbStandard")), Items.ToolBar(QStringLiteral("tbSignl"))})
        if (t && t->isVisible()) top = std::max(top, t->geometry().bottom() + 1);
    return top;
}

} // namespace

QImage CapturePicture(QMainWindow& Window, const TMainItems& Items, QWidget* Displ)
{
    // A null Displ fails this cast too and so leads to the main window picture below.
    if (auto* d = qobject_cast<TGDisplForm*>(Displ)) {
        QWidget* client = d->pnlClient ? d->pnlClient : d;
        const int bw = d->pnlButtons ? d->pnlButtons->width() : 0;
        // Starting at x 0, the reduced width leaves out a strip at the right as wide as the button
        // panel: a client 600 wide with an 80 wide panel gives 519. The lower bound of 1 keeps the
        // rectangle from becoming empty in a tiny window.
        const QRect r(0, 0, std::max(1, client->width() - bw - 1), std::max(1, client->height() - 1));
        return client->grab(r).toImage();
    }
    const int top = BottomOfVisibleBars(Window, Items);
    QMainWindow& w = Window;
    QStatusBar* status = w.statusBar();
    // The picture ends just above a visible status bar. With top 52 and the status bar at 700 it
    // is 648 rows high.
    const int bottom = status && status->isVisible() ? status->geometry().top() : w.height();
    const QRect r(0, top, w.width(), std::max(1, bottom - top));
    return w.grab(r).toImage();
}

void BmpToFileOrClipb(QMainWindow& Window, const TMainItems& Items, TSharedSettings& Settings, QWidget* Frm,
                      bool PicToFile)
{
    // The events handled before the capture and the file dialog run under this
    // handler: a close meanwhile waits until the picture is taken and stored.
    TWorkDepth capturing;
    PumpEvents();
    // Taken before the file dialog opens, so the dialog cannot appear in the picture and later
    // repaints do not change it.
    const QImage pic = CapturePicture(Window, Items, Frm);
    if (!PicToFile) {
        PictureToClipboard(pic, Settings.PicTyp);
        return;
    }
    // PicTyp has to be within 0..3 here, as it indexes LastPicPath.
    const int32_t typ = Settings.PicTyp;
    QString name = QFileInfo(LastPicPath[size_t(typ)]).fileName();
    int filter = typ;
    if (!CurrentPrompts().SaveFileDlgFilter(QStringLiteral("Save Picture"), DirOrDefault(LastPicPath[size_t(typ)], UserDir),
                                            PicFilter, QString(), name, filter))
        return;
    // The typed extension beats the filter: "a.png" under the BMP entry is saved as PNG, and PNG
    // becomes the format for the next picture. This setting stays even if the write then fails,
    // whereas LastPicPath changes only after a successful one.
    const int32_t chosen = ResolvePicName(name, filter);
    Settings.PicTyp = chosen;
    QString why;
    if (!SavePicture(pic, chosen, name, &why)) {
        ErrorBox(QString(), QStringLiteral("File \"") + name + QStringLiteral("\" cannot be written")
                                + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
        return;
    }
    LastPicPath[size_t(chosen)] = name;
}

void miPicToClipbClick(QMainWindow& Window, const TMainItems& Items, const TMainDisplays& Displays,
                       TSharedSettings& Settings, int Tag)
{
    // Stays null unless PicArea is 1, and null means the main window to CapturePicture.
    QWidget* source = nullptr;
    if (Settings.PicArea == 1) {
        QMdiSubWindow* sub = Displays.Mdi()->activeSubWindow();
        // Qt reports no active subwindow while the focus is outside the MDI area; the current one
        // is then still the window last worked in.
        if (!sub) sub = Displays.Mdi()->currentSubWindow();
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
    BmpToFileOrClipb(Window, Items, Settings, source, Tag == 1);
}

void RegisterPicturesFamily(TMainItems& Items, QMainWindow& Window, const TMainDisplays& Displays,
                            TSharedSettings& Settings)
{
    for (const char* name : {"miPicToClipb", "miSavePic", "sbSavePic"}) {
        QAction* a = Items.Item(QString::fromLatin1(name));
        if (!a) continue;
        // The handler keeps references, so the window, items, displays and settings must outlive
        // the bound commands. Tag is read at each click: 1 saves to a file, other values copy to
        // the clipboard.
        Items.Bind(QString::fromLatin1(name), [&Window, &Items, &Displays, &Settings, a] {
            miPicToClipbClick(Window, Items, Displays, Settings, a->property("Tag").toInt());
        });
    }
    const std::pair<const char*, int32_t> types[] = {
        {"miPicTypBMP", ptBmp}, {"miPicTypGIF", ptGif}, {"miPicTypJPG", ptJpg}, {"miPicTypPNG", ptPng}};
    // The init capture gives each handler its own copy of the format, since the loop variable and
    // the table are gone when the command runs.
    for (const auto& [name, t] : types) Items.Bind(QString::fromLatin1(name), [&Settings, t = t] { Settings.PicTyp = t; });
    Items.Bind(QStringLiteral("miPicAreaMain"), [&Settings] { Settings.PicArea = 0; });
    Items.Bind(QStringLiteral("miPicAreaPlot"), [&Settings] { Settings.PicArea = 1; });
}
