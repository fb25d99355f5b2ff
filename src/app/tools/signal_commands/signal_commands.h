#pragma once
// The commands of the "&Zelto" menu and the signal tool bar that change how the
// selected device samples and counts. Each one: identity gate, prompt with the
// current value, store, send, report under its caption, and the old value back
// after a failure; an unchanged answer (or Cancel) ends it silently. Those that
// send the signal setup bring the signal tool bar (Items) and the displays in
// line with it.
#include <QString>
#include <cstdint>

class QAction;
class QObject;
class TFormMngr;
class TMainDisplays;
class TMainItems;
class TRunControl;
struct TSharedSettings;
class TZmWin;

// Binds the items and buttons, connects the menus' opening captions (for as long
// as Owner exists). Forms: the window manager whose results and device-list
// windows follow the counter and the captions. Device: whose values the
// captions show.
void RegisterSignalCommands(TMainItems& Items, TMainDisplays& Displays, const TRunControl& Run,
                            const TSharedSettings& Settings, QObject& Owner, const TFormMngr& Forms,
                            const TZmWin& Device);

// "&Zelto" opened: the captions with the current values; points per sweep is
// left alone during a run; the device-list item is checked while Forms has that window.
void miZeltoClick(const TMainItems& Items, const TRunControl& Run, const TFormMngr& Forms, const TZmWin& Device);
// Prefix, the waveform's short name and its counting time: "Count &Time CW  (335 us)".
QString CountTimeCaption(const QString& Prefix, const TZmWin& Device);
// "More" opened: the suspend item shows the window's switch.
void miMoreClick(const TMainItems& Items, const TSharedSettings& Settings);

// The signal tool bar's buttons of this family that other families follow:
// "sbSampl" (samples shown) and "sbFreeRun" (free running); null when missing.
QAction* SamplesButton(const TMainItems& Items);
QAction* FreeRunButton(const TMainItems& Items);

// Signal tool bar.
void sbCWClick(const TMainItems& Items, TMainDisplays& Displays, const TFormMngr& Forms, const QAction* Sender);
void miNoSamplesClick(const TMainItems& Items, TMainDisplays& Displays);
void sbFreeRunClick(const TMainItems& Items, TMainDisplays& Displays);
void sbTrgLvlClick(const TMainItems& Items, TMainDisplays& Displays);
void sbFreqOnlyClick(const TMainItems& Items);

// Counter and frequency items.
void miCntOnClick(const TFormMngr& Forms);
void miCntTimeClick(const TMainItems& Items, TMainDisplays& Displays, const TFormMngr& Forms);
void EnterAndSetCwCountTime(const TFormMngr& Forms);
void EnterAndSetWformCountTime(const TMainItems& Items, TMainDisplays& Displays);
void miFTolerClick();
void miFsubstClick();
