#pragma once
// What every tool window of the main window shares: it sits in a fixed-size MDI
// frame with only the system menu, it keeps its place in its own setup section
// (clamped to the screen less 500), it reads that section from the main window's
// setup at creation and writes it when it closes, and closing it frees it and
// its frame.
#include "app/form_mngr.h"
#include <QColor>
#include <QString>
#include <QWidget>

class TIniFile;

// A hint as the windows store it ("text|"): kept whole in the property "Hint",
// shown without its "|" part as the tool tip.
void SetHint(QWidget* W, const QString& Hint);
// The colour of a window's face, which lamps take when they show nothing.
QColor FaceColor();

class TToolWindow : public QWidget {
    Q_OBJECT
public:
    // Owner: the main window (its MDI area takes the window) or null (a plain
    // top-level window, as in tests without a main window).
    TToolWindow(QWidget* Owner, const QString& Caption);

    // The MDI frame, or the window itself without one.
    QWidget* Frame();
    // The main window's setup while it exists.
    static TIniFile* SetupIni();

    virtual void ReadStp(TIniFile& Ini) = 0;
    virtual void WriteStp(TIniFile& Ini) = 0;
    // Closed, and only waiting to be freed.
    bool Closed() const { return closed_; }

protected:
    // "Top" and "Left" of Section, each clamped to 0 .. the screen's size - 500.
    void ReadPlace(TIniFile& Ini, const QString& Section, int DefTop, int DefLeft);
    void WritePlace(TIniFile& Ini, const QString& Section);
    // The client area and the frame around it, fixed at this size.
    void FitClient(int W, int H);
    // Reads the section from the main window's setup, when there is one.
    void ReadOwnSetup();
    // An MDI child shows itself when it is made, as the window manager expects.
    void ShowInFrame();
    void closeEvent(QCloseEvent* E) override;

private:
    bool closed_ = false;
};

// The window manager's kind of a tool window made by Create: its section is
// written and read by the window's own WriteStp and ReadStp.
TToolFormKind ToolWindowKind(std::function<QWidget*(QWidget* Owner)> Create);

// The window of kind F while it is open: nothing is handed to a window that was
// closed and waits to be freed.
template <class T> T* OpenToolWindow(TToolForm F)
{
    auto* w = qobject_cast<T*>(FormMngr.Form(F));
    return w && !w->Closed() ? w : nullptr;
}
