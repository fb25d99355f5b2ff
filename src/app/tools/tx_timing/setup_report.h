#pragma once
// The one report of a setup dialog that sends several records on "&Apply": a
// short notice when every step went through, else one error box that names
// each failed step (and the identity error when that is the cause).
#include <QString>
#include <utility>
#include <vector>

struct TBuildProfile;
class TZmWin;

// Each step: whether it succeeded and the name listed when it did not.
using TSetupSteps = std::vector<std::pair<bool, QString>>;

// The box text for the failed steps; empty when none failed. Device: whose
// identity error is named as the cause (none without one).
QString SetupFailureText(const TSetupSteps& Steps, const TZmWin* Device);
// The simulator (Profile) reports nothing: its steps cannot fail.
void ShowSetupSteps(const TBuildProfile& Profile, const TZmWin* Device, const TSetupSteps& Steps);
