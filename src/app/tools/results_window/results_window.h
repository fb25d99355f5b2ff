#pragma once
// "Measurement Results": the latest result record of the selected device in
// large figures (reflection with phase, frequency, the three powers,
// temperature, error byte), each group with a status lamp. Fed by the run
// events while it exists; section "ZeResForm".
#include "app/tools/results_window/results_view.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

class TZeResForm : public TResultsView {
    Q_OBJECT
public:
    explicit TZeResForm(const TToolHost& Host);

    void Napln(const TZresults* ZeRes) override;
    // The value text of magnitude X in unit RflUnit; needs no window.
    static QString ConvertToStr(double X, TRunit RflUnit) { return RflValueText(X, RflUnit); }
    void RflCaption() override;
    bool ShowLoad() const override;
    void SetExtCaption();
    // Bit 0 of CntOn: the frequency counter is on.
    void FreLedCounterOnOff(Byte CntOn);
    void ReadStp(TIniFile& Ini) override;
    void WriteStp(TIniFile& Ini) override;

    TTunit Tunit = 0;

    QGroupBox *gbRfl = nullptr, *gbExt = nullptr, *gbFre = nullptr, *gbPow = nullptr, *gbTemp = nullptr;
    QLabel *pMag = nullptr, *pRunit = nullptr, *edPha = nullptr, *lbExt = nullptr;
    QCheckBox* cbShowLoad = nullptr;
    QLabel *pFre = nullptr, *shFre = nullptr, *lbFreStat = nullptr;
    QLabel *pPinc = nullptr, *pPincUnit = nullptr, *pPrfl = nullptr, *pPrflUnit = nullptr;
    QLabel *pPabs = nullptr, *pPabsUnit = nullptr, *shPow = nullptr, *lbPowStat = nullptr;
    QLabel *pTemp = nullptr, *lbTunit = nullptr, *shTemp = nullptr, *lbTempStat = nullptr;
    QLabel* edErr = nullptr;
    QPushButton *bClose = nullptr, *bStartStop = nullptr, *bHelp = nullptr;

    static inline const QString Section = QStringLiteral("ZeResForm");

protected:
    bool eventFilter(QObject* O, QEvent* E) override;
    void RefreshReflection() override;
    void RefreshPowers() override;
    void RunitChanged() override;

private:
    void BuildLayout();
    void RefreshFrequency();
    void RefreshTemperature();
    void RefreshErrByte();
};

// Registers the window with the window manager; its View item is bound there.
void RegisterResultsWindow(const TToolHost& Host);
