#pragma once
// What the measurement results and the numeric results windows share: the
// record they show, the units each of their figures is shown in, the two unit
// menus opened by a right click on a figure, and the reflection, power and
// frequency texts of one record.
#include "app/tools/results_window/result_texts.h"
#include "app/tools/tool_window.h"
#include "device/measurement_record.h"
#include <QColor>
#include <array>
#include <optional>

class TZmWin;
class QLabel;
class QMenu;
class QAction;

// Which power the power unit menu was last opened on.
enum TKtoryVykon : int { Postup = 0, Odraz = 1, Absorb = 2 };

class TResultsView : public TToolWindow {
    Q_OBJECT
public:
    // Shows the record, or "no data" for null. The record is copied: the window
    // redraws from it when a unit changes, and a copy cannot outlive its source.
    virtual void Napln(const TZresults* ZeRes) = 0;
    virtual void RflCaption() = 0;
    // The load values ("Show Load") or the input values.
    virtual bool ShowLoad() const = 0;

    const TZresults* Res() const { return res_ ? &*res_ : nullptr; }
    TKtoryVykon KtoryVykon = Postup;
    std::array<TPunit, 3> PowUnits{0, 0, 0};
    TRunit Runit = 0;

    QMenu* pmPow = nullptr;
    QMenu* pmRfl = nullptr;
    std::array<QAction*, PunitCount> miPow{};
    std::array<QAction*, RunitCount> miRfl{};

    // The power menu as it opens on power K (the relative units are disabled for
    // the incident power; the current unit is checked), and the reflection menu.
    void PreparePowerMenu(TKtoryVykon K);
    void PrepareRflMenu();

    static inline const QColor Lime{0, 255, 0};
    static inline const QColor Red{255, 0, 0};
    static inline const QColor Blue{0, 0, 255};

protected:
    // DbkWCaption: the caption of the dBkW item, which the two windows word differently.
    TResultsView(const TToolHost& Host, const QString& Caption, const QString& DbkWCaption);

    void Keep(const TZresults* ZeRes);
    // A right click on W opens the power menu on power K, or the reflection menu.
    void AttachPowerMenu(QWidget* W, TKtoryVykon K);
    void AttachRflMenu(QWidget* W);
    bool eventFilter(QObject* O, QEvent* E) override;

    // The magnitude in the current unit and the phase, or both empty without data.
    void ShowReflection(QLabel* Mag, QLabel* Pha) const;
    static void ShowPowerValue(QLabel* Value, QLabel* Unit, TPunit U, double P, double Pi);
    static void ShowPowerNoData(QLabel* Value, QLabel* Unit, TPunit U);
    // "%7.2f" of the frequency in MHz.
    static QString FrequencyText(const TZresults& R);
    // The caption of the input reflection, with " (Transformed)" while the transform is on.
    QString InputCaption(const QString& Input) const;
    static void SetTextColor(QLabel* L, const QColor& C);

    virtual void RefreshReflection() = 0;
    virtual void RefreshPowers() = 0;
    // The unit label of the reflection after Runit changed.
    virtual void RunitChanged() = 0;

private:
    std::optional<TZresults> res_;
};

// The result record of Device when it is complete, else null (also without Device).
const TZresults* CompleteResult(const TZmWin* Device);
