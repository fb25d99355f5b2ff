#pragma once
// The system info window, made and closed by the window manager ("&System Info",
// the "Sys" button, or at start when the setup says so).

struct TToolHost;

void RegisterSysInfoFamily(const TToolHost& Host);
