#pragma once
// The commands of the "&Zelto" menu and the signal tool bar that change how the
// selected device samples and counts. Each one: identity gate, prompt with the
// current value, store, send, report under its caption, and the old value back
// after a failure; an unchanged answer (or Cancel) ends it silently.
#include <QString>
#include <cstdint>

class QAction;
class TForm1;

// Binds the items and buttons, connects the menus' opening captions.
void RegisterSignalCommands(TForm1& F);

// "&Zelto" opened: the captions with the current values.
void miZeltoClick(TForm1& F);
// Prefix, the waveform's short name and its counting time: "Count &Time CW  (335 us)".
QString CountTimeCaption(const QString& Prefix);
// "More" opened: the suspend item shows the window's switch.
void miMoreClick(TForm1& F);

// Signal tool bar.
void sbCWClick(TForm1& F, const QAction* Sender);
void miNoSamplesClick(TForm1& F);
void sbFreeRunClick(TForm1& F);
void sbTrgLvlClick(TForm1& F);
void sbFreqOnlyClick(TForm1& F);

// Counter and frequency items.
void miCntOnClick(TForm1& F);
void miCntTimeClick(TForm1& F);
void EnterAndSetCwCountTime(TForm1& F);
void EnterAndSetWformCountTime(TForm1& F);
void miFTolerClick();
void miFsubstClick();
