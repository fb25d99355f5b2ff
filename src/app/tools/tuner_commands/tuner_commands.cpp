/*
 * Carries out the Tuner menu's direct commands and keeps the open windows in step with them.
 * RegisterTunerCommands binds each item to a handler, which looks up its window when the item is
 * clicked, so a closed window is skipped. The autotune prompts share one handler that ends in
 * UpdateAtViews.
 */
#include "app/tools/tuner_commands/tuner_commands.h"
#include "device/command_reports.h"
#include "app/form_mngr.h"
#include "app/main_roles.h"
#include "app/tools/sys_info/sys_info_form.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "common/input_dialogs.h"
#include "device/command_layer.h"
#include "device/device_object.h"
#include "device/tuner_state.h"
#include <QToolButton>

namespace {

const QString MotRefreshName = QStringLiteral("Motors Refresh Period");

void miAllHomeClick(const TFormMngr& Forms)
{
    if (auto* v = OpenToolWindow<TKaPic>(Forms, tfKaPic)) v->sbAllHome->click();
}

// Without a tuner view nothing is sent; a failed read leaves the view as it was.
void miReadClick(const TFormMngr& Forms)
{
    auto* v = OpenToolWindow<TKaPic>(Forms, tfKaPic);
    if (!v) return;
    if (read_stubs() == 0) v->ShowMotPositAll(true);
}

// Sends the opposite of the switch state held in Tuner. The button is then set from that state
// read again, not from the requested value, so it shows what Tuner holds even after a failed
// command.
void miAtActiveClick(const TFormMngr& Forms, const TTunerData& Tuner)
{
    const bool on = GetAtOn(Tuner.AtunPar) != 0;
    const int32_t r = set_autotune(on ? 0 : 1);
    ShowCmdResult(QStringLiteral("Autotune ON/OFF"), r);
    if (auto* v = OpenToolWindow<TKaPic>(Forms, tfKaPic)) v->sbAuto->setChecked(GetAtOn(Tuner.AtunPar) != 0);
}

// The new period is stored before it is sent, and a nonzero result puts the old one back. Entering
// the same period sends nothing and reports nothing.
void miMrefreshClick(TZmWin& Device)
{
    if (CommandRefused(76, MotRefreshName)) return;
    const Word old = Device.MotRefreshMs;
    const Word now = Word(InputIntClamp(QStringLiteral("Period [ms] of sending motors data"), old, 0, 65535));
    Device.MotRefreshMs = now;
    if (now == old) return;
    const int32_t r = set_mot_refresh(SmallInt(now), true);
    if (r != 0) Device.MotRefreshMs = old;
    ShowCmdResult(MotRefreshName, r);
}

} // namespace

void UpdateAtViews(const TFormMngr& Forms)
{
    if (auto* s = OpenToolWindow<TSysInfoForm>(Forms, tfSysInfo)) s->UpdateAtParams();
    if (auto* v = OpenToolWindow<TKaPic>(Forms, tfKaPic)) v->UpdateParams();
}

// The handlers capture Forms, Device and Tuner by reference, so these must outlive the bindings.
void RegisterTunerCommands(TMainItems& Items, const TFormMngr& Forms, TZmWin& Device, const TTunerData& Tuner)
{
    Items.Bind(QStringLiteral("miAllHome"), [&Forms] { miAllHomeClick(Forms); });
    Items.Bind(QStringLiteral("miRead"), [&Forms] { miReadClick(Forms); });
    Items.Bind(QStringLiteral("miAtActive"), [&Forms, &Tuner] { miAtActiveClick(Forms, Tuner); });
    Items.Bind(QStringLiteral("miMrefresh"), [&Device] { miMrefreshClick(Device); });
    const std::pair<const char*, void (*)()> prompts[] = {
        {"miTarget", AtSetTarget},       {"miToler", AtSetToler},   {"miTunPause", AtSetTuningPause},
        {"miKaSmooth", AtSetSmooth},     {"miWaitRF", AtToggleWaitRF}, {"miKaDelay", AtSetDelay},
        {"miHyst", AtSetHyst},           {"miAtDefaults", AtSetDefaults}};
    for (const auto& [name, prompt] : prompts)
        Items.Bind(QString::fromLatin1(name), [prompt = prompt, &Forms] {
            // The prompt returns no result, so the views are refreshed whether or not a value
            // changed.
            prompt();
            UpdateAtViews(Forms);
        });
}
