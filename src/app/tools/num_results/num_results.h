#pragma once
// "Num Results": a compact grey companion of the measurement results window
// with the reflection, the frequency and the three powers in small figures,
// whose colours tell the state of the record. Fed by the run events while it
// exists; section "ZeSmallForm". The service edition does not keep it open.
#include "app/tools/results_window/results_view.h"


class TZeSmallForm : public TResultsView {
    Q_OBJECT
public:
    explicit TZeSmallForm(const TToolHost& Host);

    void Napln(const TZresults* ZeRes) override;
    void RflCaption() override;
    bool ShowLoad() const override;
    void ReadStp(TIniFile& Ini) override;
    void WriteStp(TIniFile& Ini) override;

    QLabel *pMag = nullptr, *pRunit = nullptr, *lbPha = nullptr, *lbFre = nullptr, *lbMHz = nullptr;
    QLabel *pPinc = nullptr, *pPincUnit = nullptr, *pPrefl = nullptr, *pPreflUnit = nullptr;
    QLabel *pPabs = nullptr, *pPabsUnit = nullptr, *lbA = nullptr;
    QAction* miShowLoad = nullptr;

    static inline const QString Section = QStringLiteral("ZeSmallForm");

protected:
    void RefreshReflection() override;
    void RefreshPowers() override;
    void RunitChanged() override;

private:
    void BuildLayout();
    void RefreshFrequency();
};

void RegisterNumResults(const TToolHost& Host);
