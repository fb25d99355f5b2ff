#pragma once
// The display window: the plot of one display, its legend, a column of tool
// buttons and its own menu bar (display type, units, scale, trace properties,
// limit line, clearing, persistence). Placed by the main window in an MDI sub-window.
#include "plots/displ.h"
#include "plots/displ_host.h"
#include "plots/draw_attrib.h"
#include "plots/raster_depot.h"
#include <QWidget>
#include <memory>

class QAction;
class QActionGroup;
class QButtonGroup;
class QFrame;
class QMenu;
class QMenuBar;
class QToolButton;
class TIniFile;
class TImageBox;

class TGDisplForm : public QWidget {
    Q_OBJECT
public:
    TTracesAttrib fFormTracesAttrib;
    bool PersistBuf = false;
    TOneSweep* SrcData = nullptr;
    bool AtribRewriteEnabled = false;
    bool IsRflDisplay = true;
    int32_t MinH = 0;
    std::unique_ptr<TDispl> Dspl;
    TConvAllProc ConvertAll;
    TBilinActiveFunc BilinActive;
    TRasterDepot FormDepot;
    TDisplHost* Host = nullptr;

    // The client area a new window opens with (below its menu bar).
    static constexpr int FirstClientWidth = 350, FirstClientHeight = 270;
    // The whole window at its first size: that client area and the menu bar.
    QSize FirstSize() const;

    QMenuBar* GdisplMainMenu = nullptr;
    QWidget* pnlClient = nullptr;   // the client area below the menu bar
    QFrame* pnlLgnd = nullptr;
    TImageBox* pbxLgnd = nullptr;
    QWidget* pnlButtons = nullptr;
    QToolButton* sbTraces = nullptr;
    QToolButton* sbScale = nullptr;
    QToolButton* sbAutoScale = nullptr;
    QToolButton* sbDflt = nullptr;
    QToolButton* sbClrScr = nullptr;
    QToolButton* sbRedraw = nullptr;
    QToolButton* sbClearGo = nullptr;
    QToolButton* sbPersist = nullptr;
    QToolButton* sbGmaI = nullptr;
    QToolButton* sbGmaL = nullptr;
    QMenu* miDisplay = nullptr;
    QMenu* miUnits = nullptr;
    QMenu* miScale = nullptr;
    QMenu* miTrace = nullptr;
    QMenu* miPlot = nullptr;
    QMenu* miLimitLine = nullptr;
    QAction* miSetScale = nullptr;
    QAction* miAutoscale = nullptr;
    QAction* miDefault = nullptr;
    QAction* miTraceProperties = nullptr;
    QAction* N2 = nullptr;
    QAction* miShowLoad = nullptr;
    QAction* miLegend = nullptr;
    QAction* miLimVisible = nullptr;
    QAction* miLimVal = nullptr;
    QAction* miLimStyle = nullptr;
    QAction* miBlankScr = nullptr;
    QAction* miClrAndGo = nullptr;
    QAction* miPersist = nullptr;

    static constexpr int ButtonColumnWidth = 33;

    // The first type is NewDisplayType.
    explicit TGDisplForm(QWidget* Parent = nullptr, TDisplHost* AHost = nullptr);
    ~TGDisplForm() override;

    void AssignHost(TDisplHost* AHost) { Host = AHost; }
    void AssignConvAllProc(TConvAllProc ConvertAllFunc) { ConvertAll = std::move(ConvertAllFunc); }
    void AssignData(TOneSweep* Data) { SrcData = Data; }
    void AssignBilinActive(TBilinActiveFunc BilinActiveFunc) { BilinActive = std::move(BilinActiveFunc); }

    void ReadStp(TIniFile& Ini, const QString& Section);
    void WriteStp(TIniFile& Ini, int32_t N);
    static QString SectionName(int32_t N) { return "DForm_" + QString::number(N); }
    // At most this many display windows are open at once, made by hand or from a
    // setup: each costs its plot's memory and some 4 KB of setup, so that a
    // setup holding more cannot take the start's time and memory, and the setup
    // of every window the program can open stays within what its reader takes.
    static constexpr int MaxWindows = 100;
    // The message when one more window would pass MaxWindows.
    static QString MaxWindowsText();
    // Of a setup's sections (in file order), those that make display windows
    // when Open are open already: names holding "DForm_" of at most 8
    // characters, no more than the bound leaves room for. LeftOut: some were not taken.
    static QStringList SectionsToRestore(const QStringList& Sections, int Open, bool& LeftOut);
    // A stored place and size within the screen: the size between Least and
    // the screen's, the place so that the whole window is on the screen. The
    // stored values come as they were read: any int, which a QRect could not hold.
    static QRect PlaceOnScreen(int Left, int Top, int Width, int Height, QSize Least, QSize Screen);

    void StoreAllDisplSettings();
    void PutTrace();
    void SetCaption();
    void ClipbToBmp();
    TRaster* Plot() const { return Dspl ? Dspl->Grf.get() : nullptr; }
    bool LoadShown() const;

    void RecreateDisplay(int32_t tx, TDispInterv ty);
    void UpdateReflControls();
    void ApplyTracesAttrib();
    void SaveAttrib();
    void FormToGlobalTracesAttrib();
    void GlobalToFormTracesAttrib();
    void PaintLegend();
    void FormResize();

    void BuildDisplayMenu(TSetOfDisp Set);
    void UpdateDisplayMenu();
    void DisplayTypeClick(QAction* Item);
    void UnitClick(QAction* Item);

    void SetScale1Click();
    void Autoscale1Click();
    void ScaDflt1Click();
    void miTracePropertiesClick();
    void miLimitLineClick();
    void miLimVisibleClick();
    void miLimValClick();
    void miLimStyleClick();
    void miPlotClick();
    void miLegendClick();
    void miBlankScrClick();
    void sbRedrawClick();
    void miClrAndGoClick();
    void miPersistClick();
    void miShowLoadClick(QObject* Sender);

protected:
    void keyPressEvent(QKeyEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void showEvent(QShowEvent* E) override;
    bool eventFilter(QObject* O, QEvent* E) override;

private:
    bool loadShown_ = false;   // sbGmaL is down
    // The steps of the constructor, in the order the widgets are made.
    void BuildClientArea();
    void BuildSpeedButtons();
    void ConnectSpeedButtons();
    void BuildLegendPanel();
    void BuildDisplayAndScaleMenus();
    void BuildTraceMenu();
    void BuildPlotMenu();
    void BuildLimitLineMenu();
    void ShowFirstDisplay();

    QWidget* Frame();
    void Repaint();
    void DrawLegend(TCanvas& C);
    QToolButton* SpeedButton(const char* Name, const QString& Text, const QString& Hint, bool Toggle);
    QAction* MenuItem(QMenu* Menu, const char* Name, const QString& Caption, const QKeySequence& Key);
    QActionGroup* displayGroup_ = nullptr;
    QActionGroup* unitGroup_ = nullptr;
    // The run started by the window's Space key runs inside its key handler: a
    // close meanwhile only asks the run to stop, and the window closes once the
    // handler has returned.
    int runsFromKey_ = 0;
    bool closeWanted_ = false;
};
