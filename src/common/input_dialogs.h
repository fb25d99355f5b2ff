#pragma once
// The shared small questions: timed notice, input box, yes/no, and the number
// and frequency prompts that accept SI suffix letters. All of them go through
// CurrentPrompts().
#include <QChar>
#include <QString>
#include <cstdint>

// Modal results of the input box.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// Shows Msg for Ms milliseconds (0..10000), holding the caller meanwhile.
void ShowTimedMsg(const QString& Msg, int32_t Ms);
// The input box. ModalRes := mrOk or mrCancel; Value := the edited text on OK,
// else Default.
void InputDlg(const QString& Caption, const QString& Prompt, const QString& Default,
              int32_t& ModalRes, QString& Value);
// Yes/No confirmation; "?" is appended unless the question ends in a control
// character. True on Yes.
bool AskYesNo(const QString& Question);

// Integer prompts. A text that is no number is asked again with a beep;
// Cancel returns Default.
int32_t InputInt(const QString& Prompt, int32_t Default);
// The bounds are shown in the prompt and the answer is clamped to them.
int32_t InputIntClamp(const QString& Prompt, int32_t Default, int32_t Lo, int32_t Hi);
// An answer out of bounds gives an error box: Retry asks again, Abort returns Default.
int32_t InputIntCheck(const QString& Prompt, int32_t Default, int32_t Lo, int32_t Hi);

// Factor of an SI suffix letter, either case: P 1e-12, N 1e-9, U 1e-6,
// I 1e-3 (milli), K 1e3, M 1e6 (mega in both cases), G 1e9, T 1e12; any other
// character 1.
double SuffixFactor(QChar Ch);
// Reads a number with an optional suffix letter ("2.45G", "50 k"); a plain
// number is scaled by DefSuffix. False (X := Default) when there is no number.
bool ParseValSuffix(const QString& S, double& X, QChar DefSuffix, double Default);
// X scaled by its SI prefix with up to 6 decimals, followed by the prefix
// letter unless it has none ("2.5k", "470n", "12").
QString SiValToStr(double X);

// Real prompts accepting suffix letters. Factor and Prefix come out as the SI
// prefix of the result. Cancel returns X.
double InputValue(const QString& Prompt, double& Factor, QChar& Prefix, double X);
double InputValueClamp(const QString& Prompt, double& Factor, QChar& Prefix, double X, double Lo,
                       double Hi);
// Out of Lo..Hi: OutOfRange := True and X is returned.
double InputValueCheck(const QString& Prompt, double& Factor, QChar& Prefix, double X, double Lo,
                       double Hi, bool& OutOfRange);

// Frequency prompts; a plain number is in MHz, "h" means Hz. A text without a
// number gives Bad := True and F. Out of Lo..Hi gives Bad := True and the
// clamped value when ClampIt, else F.
int32_t InputFreLong(const QString& Prompt, int32_t F, int32_t Lo, int32_t Hi, bool ClampIt,
                     bool& Bad);   // F, Lo, Hi in 10 Hz units
int32_t InputFreqHz(const QString& Prompt, int32_t F, int32_t Lo, int32_t Hi, bool ClampIt,
                    bool& Bad);    // in Hz
