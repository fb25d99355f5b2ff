#pragma once
// The device-list window "VerudAVE": the devices found on the CAN bus with their
// address, description, server number and remembered run and autotune states;
// it selects the device every other window talks to and acts on all devices at
// once. It reaches the main window only through TVerudAveHost.
//
// The creator shows it as an MDI child and keeps the window manager's flag: the
// window is freed when closed (after writing its setup section), so QObject's
// destroyed() tells the creator when to clear the flag. Its place is applied to
// its frame when it is first shown, so a creator may add it to the MDI area after
// construction.
#include "device/can/can_link.h"
#include <QWidget>
#include <cstdint>

class QPushButton;
class QTableWidget;
class TIniFile;

// What the device-list window asks of the main window.
class TVerudAveHost {
public:
    virtual ~TVerudAveHost() = default;
    virtual int32_t SwitchToZelto(int32_t Index) = 0;    // 0 already selected, else InitZelto's result
    virtual int32_t ReloadAllZeltos(TIniFile& Stp) = 0;  // 1 fatal, else 0
    virtual TIniFile& SetupIni() = 0;                    // the main window's setup INI (AutoIniFile)
    virtual bool IsSweeping() const = 0;
    virtual void KonciSweep() = 0;                       // asks a running measurement to end
    virtual int32_t AllStubsHome() = 0;                  // the tuner view's all-stubs-home operation; 0 success
    virtual void ShowAutotune(bool On) = 0;              // the tuner view's autotune button shows On
};

class TVerudAveForm : public QWidget {
    Q_OBJECT
public:
    TVerudAveForm(TZmWinCan& Link, TVerudAveHost& Host, QWidget* Parent = nullptr);

    // The whole grid from the bus list and the state arrays; the cursor goes to
    // the selected device's row, column 1.
    void NaplnZmList();
    // Only the Run and Tune columns, rows added when the list grew.
    void NaplnRunTune();
    // Panel + NumZeltos rows + 10, kept between the heights for 5 and 20 rows.
    int ComputeClientHeight(int NumZeltos) const;
    // Section "VerudAveForm": the place (clamped to the screen) and the height for
    // the device count; WriteStp also stores the client height, which is never read.
    void ReadStp(TIniFile& Ini);
    void WriteStp(TIniFile& Ini);

    // The frame the window's place belongs to: its MDI frame, or itself.
    QWidget* Frame();
    // Within the window's own bounds: the grid alone would ask for rows the
    // window does not have, and a frame sized by that wish would hold the window
    // centred, with an empty band above its buttons.
    QSize sizeHint() const override;

    QWidget* pnl1 = nullptr;
    QPushButton* bPreviousZm = nullptr;
    QPushButton* bSelectZelto = nullptr;
    QPushButton* bNextZm = nullptr;
    QPushButton* bRefresh = nullptr;
    QPushButton* bStartAll = nullptr;
    QPushButton* bStopAll = nullptr;
    QPushButton* bBlindStop = nullptr;
    QPushButton* bTuneAll = nullptr;
    QPushButton* bTuneNone = nullptr;
    QPushButton* bHomeAll = nullptr;
    QPushButton* bCopyToAll = nullptr;
    QPushButton* bReloadAll = nullptr;
    QPushButton* bWriteToIni = nullptr;
    // Rows are counted as the device list counts its entries, from 1, row 0
    // standing for the header: list entry i is table row i - 1.
    QTableWidget* sgZmList = nullptr;

    // The grid cell of the last mouse release, its row counted as the list
    // counts (0 the header, i entry i), so that ClickedRow is the list position
    // a double click selects; -1 outside the cells.
    int ClickedCol = -1;
    int ClickedRow = -1;
    int MinFormClientHeight = 0;
    int MaxFormClientHeight = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void showEvent(QShowEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    void bPreviousZmClick();
    void bNextZmClick();
    void bSelectZeltoClick();
    void bRefreshClick();
    void bStartAllClick();
    void bStopAllClick();
    void bBlindStopClick();
    void bTuneAllClick(QPushButton* Sender);
    void bHomeAllClick();
    void bCopyToAllClick();
    void bReloadAllClick();
    void bWriteToIniClick();
    void sgZmListDblClick();

    // The steps of the constructor, in the order the widgets are made.
    void BuildButtons();
    void LayButtonRows();
    void BuildGrid();
    void SizeGridColumns();
    void ConnectEvents();

    QPushButton* AddButton(const QString& Caption, const QString& Hint, void (TVerudAveForm::*Handler)());
    void SetCell(int Row, int Col, const QString& Text);
    void CursorToSelected();
    void PlaceFrame();
    // Ends a running measurement before the devices are stopped.
    void EndSweep();

    TZmWinCan& link_;
    TVerudAveHost& host_;
    int top_ = 180;
    int left_ = 360;
    bool placed_ = false;
};
