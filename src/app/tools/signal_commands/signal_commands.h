#pragma once
// The commands of the "&Zelto" menu and the signal tool bar that change how the
// selected device samples and counts. Each one: identity gate, prompt with the
// current value, store, send, report under its caption, and the old value back
// after a failure; an unchanged answer (or Cancel) ends it silently.
#include <QString>
#include <cstdint>

class QAction;
class TMainWindow;

// Binds the items and buttons, connects the menus' opening captions.
void RegisterSignalCommands(TMainWindow& F);

// "&Zelto" opened: the captions with the current values.
void miZeltoClick(TMainWindow& F);
// Prefix, the waveform's short name and its counting time: "Count &Time CW  (335 us)".
QString CountTimeCaption(const QString& Prefix);
// "More" opened: the suspend item shows the window's switch.
void miMoreClick(TMainWindow& F);

// Signal tool bar.
void sbCWClick(TMainWindow& F, const QAction* Sender);
void miNoSamplesClick(TMainWindow& F);
void sbFreeRunClick(TMainWindow& F);
void sbTrgLvlClick(TMainWindow& F);
void sbFreqOnlyClick(TMainWindow& F);

// Counter and frequency items.
void miCntOnClick(TMainWindow& F);
void miCntTimeClick(TMainWindow& F);
void EnterAndSetCwCountTime(TMainWindow& F);
void EnterAndSetWformCountTime(TMainWindow& F);
void miFTolerClick();
void miFsubstClick();
