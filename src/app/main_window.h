#pragma once
// The main window as its own parts see it (the run loop's host, the link
// starters): every role a family may be given (main_roles.h) and what only the
// window's own parts use. The main window (TForm1) implements it; a family is
// given only the roles it uses, never this whole interface.
#include "app/dde_publisher.h"
#include "app/main_roles.h"
#include "device/build_profile.h"
#include "plots/displ_host.h"
#include <QMainWindow>

struct TMainRunLoop;
class TFormMngr;
class TRunEvents;

class TMainWindow : public TDisplHost,
                    public TMainItems,
                    public TMainSetup,
                    public TMainDevices,
                    public TRunControl,
                    public TMainDisplays {
public:
    ~TMainWindow() override = default;
    using TMainDisplays::RefreshXaxis;
    using TRunControl::IsSweeping;
    using TRunControl::miSweepClick;

    // The window itself: its menu bar, status bar, size and picture.
    virtual QMainWindow& Window() = 0;
    virtual const TBuildProfile& Profile() const = 0;
    virtual TSharedSettings& Settings() = 0;
    virtual const TSharedSettings& Settings() const = 0;
    virtual TDdePublisher& DdePublisher() = 0;
    // What the run and the record waits announce, which the tool windows follow.
    virtual TRunEvents& Events() = 0;
    // The window manager of the tool windows.
    virtual TFormMngr& Forms() = 0;

    // ---- the run ----
    virtual TMainRunLoop& RunLoop() = 0;
    // The run loop has started or ended.
    virtual void SetSweeping(bool On) = 0;
    // The enabled state of menus and buttons while the run loop runs or not.
    virtual void EnableMenusForRun(bool Running) = 0;
};
