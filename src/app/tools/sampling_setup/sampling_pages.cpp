// The sampling dialog's pages: filled from the working copies, read back with
// every input held to its bounds, and set to the recommended defaults.
#include "app/tools/sampling_setup/sampling_dialog.h"
#include "common/edit_check_widgets.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "common/quantity_texts.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

constexpr int32_t TimeDigits = 7;
constexpr int32_t LongSamplingUs = 10000000;
// Free run, pulsed acceptance 50 %, rectified 25 %.
constexpr Word DefTrgWord = 6425;

QString Num(int32_t V) { return QString::number(V); }

// One microsecond step of a rate, rounded; nothing for a rate not yet fitted.
QString StepText(int32_t Fs) { return Fs > 0 ? TimeUsToStr(int32_t(Round(1000000.0 / Fs)), TimeDigits) : QString(); }

void ShowTime(QLineEdit* E, QComboBox* Unit, int32_t Us)
{
    QString num, unitText;
    int32_t idx = 0;
    TimeUsToParts(Us, TimeDigits, num, unitText, idx);
    E->setText(num);
    Unit->setCurrentIndex(Clamp(0, idx, 2));
}

// Count times are whole multiples of 16 us; rounding to one is no correction.
int32_t ReadCountTime(QLineEdit* E, int32_t Default, int32_t& Value, QString& Msgs)
{
    CheckEditInt(E, QStringLiteral("Count Time"), 16, 1000000, Default, Value, Msgs);
    // Rounded after the bounds check, so a typed 1000 passes without a message and is then
    // replaced in the field. The callers' defaults 20000, 2992 and 32 are multiples already (1250,
    // 187 and 2 times 16).
    Round16(Value);
    E->setText(Num(Value));
    return Value;
}

} // namespace

// Fills all pages at once, because a change of tab runs only ApplyPageRule and refills nothing.
void TZeSamplForm::NaplnVsetko()
{
    FillCw();
    FillRect();
    FillPuls();
}

void TZeSamplForm::FillCommon()
{
    // Method 0 is free run. The method shares one word with the acceptance levels, hence the
    // accessor.
    cbFreeRun->setChecked(GetTrgMeth(MyVar.TrgMeth_AccLvl) == 0);
    edTrgLvl->setText(Num(MyVar.MinMaxTrgLvl));
    cbCntOn->setChecked(MyVar.IsCntOn != 0);
    edPreTrg->setText(Num(MyPreTrg));
    cbOneShot->setChecked(MyOneShot);
}

void TZeSamplForm::FillCw()
{
    Round16(MyVar.TcountCw);
    edCwN->setText(Num(MyVar.Vrpt));
    edCwFs->setText(Num(MyVar.FsamplCw));
    edCwTc->setText(Num(MyVar.TcountCw));
    const int32_t t = SamplWindowUs(MyVar.Vrpt, MyVar.FsamplCw);
    edCwTsampl->setText(TimeUsToStr(t, TimeDigits));
    // Exactly 10000000 us (10 s) does not show the warning yet.
    lbCwLong->setVisible(t > LongSamplingUs);
    // At 10000 Hz the step is 1000000 / 10000 = 100 us.
    edCwStep->setText(StepText(MyVar.FsamplCw));
    // Only these two common controls are refreshed here; the trigger controls, disabled for CW,
    // keep what they show.
    cbCntOn->setChecked(MyVar.IsCntOn != 0);
    cbOneShot->setChecked(MyOneShot);
}

void TZeSamplForm::FillRect()
{
    edRpFreq->setText(Num(MyRect.RippleFreq));
    edRpPeri->setText(Num(MyRect.Periods));
    // Guards the division below. One period at 50 Hz asks for a window of 0.02 s.
    if (MyRect.RippleFreq > 0) {
        Word n = 0, maxN = 0;
        FitSamples(MyRect.Nvzoriek, MyFix.FmaxSmpl, MyRect.Fvzork, double(MyRect.Periods) / MyRect.RippleFreq, n, maxN);
        MyRect.Nvzoriek = n;
    }
    // Computed from the fitted count and rate, not from the periods, so it has to follow
    // FitSamples.
    edRcTsampl->setText(TimeUsToStr(SamplWindowUs(MyRect.Nvzoriek, MyRect.Fvzork), TimeDigits));
    edRcStep->setText(StepText(MyRect.Fvzork));
    edRcN->setText(Num(MyRect.Nvzoriek));
    edRcFs->setText(Num(MyRect.Fvzork));
    edRcAcc->setText(Num(GetRectAccLvl(MyVar.TrgMeth_AccLvl)));
    Round16(MyRect.TcntUs);
    edRcTc->setText(Num(MyRect.TcntUs));
    cbRcSampl->setChecked(MyRect.Bsamples);
    FillCommon();
}

void TZeSamplForm::FillPuls()
{
    if (MyPuls.TsamplUs > 0) {
        Word n = 0, maxN = 0;
        FitSamples(MyPuls.Nvzoriek, MyFix.FmaxSmpl, MyPuls.Fvzork, MyPuls.TsamplUs / 1000000.0, n, maxN);
        MyPuls.Nvzoriek = n;
        // The stored time is replaced by what the fitted count and rate give, so it may differ
        // from the typed one.
        MyPuls.TsamplUs = SamplWindowUs(MyPuls.Nvzoriek, MyPuls.Fvzork);
    }
    ShowTime(edPuTs, cbPuTsUnit, MyPuls.TsamplUs);
    edPuN->setText(Num(MyPuls.Nvzoriek));
    edPuFs->setText(Num(MyPuls.Fvzork));
    edPuStep->setText(StepText(MyPuls.Fvzork));
    // The record holds milliseconds and ShowTime takes microseconds: 100 becomes 100000.
    ShowTime(edPuTmax, cbPuTmaxUnit, int32_t(MyPuls.TmaxExpectedMs) * 1000);
    edPuAcc->setText(Num(GetPulsAccLvl(MyVar.TrgMeth_AccLvl)));
    Round16(MyPuls.TcntUs);
    edPuTc->setText(Num(MyPuls.TcntUs));
    cbPuSampl->setChecked(MyPuls.Bsamples);
    FillCommon();
}

void TZeSamplForm::FillShownPage()
{
    switch (pcWform->currentIndex()) {
    case 1: FillRect(); break;
    case 2: FillPuls(); break;
    default: FillCw(); break;
    }
}

void TZeSamplForm::ReportCorrections()
{
    if (error_str.isEmpty()) return;
    ErrorBox(QString(), QStringLiteral("Some inputs were incorrect or out of bounds:\r\n") + error_str +
                           QStringLiteral("\r\nSet to defaults or trimmed."));
    // Emptied once shown, so that a later call does not report the same corrections again.
    error_str.clear();
}

void TZeSamplForm::ReadInputs()
{
    error_str.clear();
    const int page = pcWform->currentIndex();
    MyVar.Waveform = TWaveform(page);
    // Takes checked values bound for narrower fields. The limits used with it, at most 10000 for a
    // Word and 100 for a Byte, make the casts lossless.
    int32_t v = 0;
    if (page == 0) {
        CheckEditInt(edCwN, QStringLiteral("Sample Count"), 1, 4095, 201, v, error_str);
        MyVar.Vrpt = Word(v);
        CheckEditInt(edCwFs, QStringLiteral("Sampling Rate"), 10, DefFixPar.FmaxSmpl, 10000, MyVar.FsamplCw, error_str);
        ReadCountTime(edCwTc, 20000, MyVar.TcountCw, error_str);
    } else if (page == 1) {
        CheckEditInt(edRpFreq, QStringLiteral("Ripple Freq"), 1, 10000, 50, v, error_str);
        MyRect.RippleFreq = Word(v);
        CheckEditInt(edRpPeri, QStringLiteral("Ripple Periods"), 1, 1000, 1, v, error_str);
        MyRect.Periods = Word(v);
        // Runs when frequency and periods are both new, and before the typed sample count is
        // stored, so that count stands until FillRect refits it.
        AdjustRectif(MyRect);
        CheckEditInt(edRcN, QStringLiteral("Sample Count"), 21, 4095, 201, v, error_str);
        MyRect.Nvzoriek = Word(v);
        CheckEditInt(edRcAcc, QStringLiteral("Accept Level"), 0, 100, 25, v, error_str);
        SetRectAccLvl(v, MyVar.TrgMeth_AccLvl);
        ReadCountTime(edRcTc, 2992, MyRect.TcntUs, error_str);
        MyRect.Bsamples = cbRcSampl->isChecked();
    } else {
        CheckEditInt(edPuN, QStringLiteral("Sample Count"), 21, 4095, 201, v, error_str);
        MyPuls.Nvzoriek = Word(v);
        // The limits are in microseconds whatever unit the box shows: 10 us to 10 s.
        CheckEditTimeUs(edPuTs, QStringLiteral("Sampling Time"), cbPuTsUnit, 10, 10000000, 1000, TimeDigits,
                        MyPuls.TsamplUs, error_str);
        int32_t tmax = 0;
        CheckEditTimeUs(edPuTmax, QStringLiteral("Max Period"), cbPuTmaxUnit, 1000, 10000000, 100000, TimeDigits,
                        tmax, error_str);
        // With a sampling time of 500 ms, a typed maximum of 100 ms is raised to 500 ms and
        // reported.
        if (tmax < MyPuls.TsamplUs) {
            tmax = MyPuls.TsamplUs;
            AddMsgLine(QStringLiteral(" - Max Period truncated to Sampling Time"), error_str);
        }
        // Whole milliseconds, never below the sampling time: a period cut below it
        // would be raised (and reported) again at every refresh.
        int32_t ms = tmax / 1000;
        // Rounds up where the division cut too much: for 2500 us, ms is 2, 2000 is below 2500, and
        // (2500 + 999) / 1000 gives 3. The upper limit of 10 s gives 10000, which fits a Word.
        if (ms * 1000 < MyPuls.TsamplUs) ms = (MyPuls.TsamplUs + 999) / 1000;
        MyPuls.TmaxExpectedMs = Word(ms);
        CheckEditInt(edPuAcc, QStringLiteral("Accept Level"), 0, 100, 50, v, error_str);
        SetPulsAccLvl(v, MyVar.TrgMeth_AccLvl);
        ReadCountTime(edPuTc, 32, MyPuls.TcntUs, error_str);
        MyPuls.Bsamples = cbPuSampl->isChecked();
    }
    // The common panel is read on the CW page too; disabled controls keep their contents, so the
    // trigger settings carry through.
    MyTrgMethod = cbFreeRun->isChecked() ? 0 : 1;
    SetTrgMeth(MyTrgMethod, MyVar.TrgMeth_AccLvl);
    CheckEditInt(edTrgLvl, QStringLiteral("Trig Level"), 0, 100, 50, v, error_str);
    MyVar.MinMaxTrgLvl = Byte(v);
    CheckEditInt(edPreTrg, QStringLiteral("Pre-Trig"), 0, 4095, 0, MyPreTrg, error_str);
    MyVar.IsCntOn = cbCntOn->isChecked() ? 1 : 0;
    MyOneShot = cbOneShot->isChecked();
    // Refilled before the report, so the fields already hold the corrected and refitted values
    // when the message appears.
    FillShownPage();
    ReportCorrections();
}

// Changes only the copies, and nothing at all if the question is declined. The three numbers match
// the fallbacks ReadInputs uses for this page, so change them together.
void TZeSamplForm::SetCwDefaults()
{
    if (!AskYesNo(QStringLiteral("Set CW sampling to defaults"))) return;
    MyVar.Waveform = wfCw;
    MyVar.Vrpt = 201;
    MyVar.TcountCw = 20000;
    MyVar.FsamplCw = 10000;
    MyVar.IsCntOn = 1;
    FillCw();
    ReportCorrections();
}

void TZeSamplForm::SetTriggeredDefaults()
{
    MyVar.IsCntOn = 1;
    // One word carries the method and both acceptance levels, so defaults taken for one triggered
    // waveform reset the other's level in the copy as well.
    MyVar.TrgMeth_AccLvl = DefTrgWord;
    MyVar.MinMaxTrgLvl = 50;
    MyOneShot = false;
    MyPreTrg = 0;
}

void TZeSamplForm::SetRectDefaults()
{
    if (!AskYesNo(QStringLiteral("Set Rectified sampling to defaults"))) return;
    MyRect = DefRectif;
    MyVar.Waveform = wfRectified;
    SetTriggeredDefaults();
    // Has to follow SetTriggeredDefaults, because it also shows the common panel through
    // FillCommon.
    FillRect();
    ReportCorrections();
}

void TZeSamplForm::SetPulsDefaults()
{
    if (!AskYesNo(QStringLiteral("Set Pulsed sampling to defaults"))) return;
    // Replaces the whole record, the "Send Samples" flag included; FillPuls then fits count and
    // sampling time anew.
    MyPuls = DefPulsed;
    MyVar.Waveform = wfPulsed;
    SetTriggeredDefaults();
    FillPuls();
    ReportCorrections();
}
