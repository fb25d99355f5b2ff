#pragma once
// Everything of the command layer in one include.
#include "device/autotune_prompts.h"
#include "device/command_frame.h"
#include "device/command_gate.h"
#include "device/command_reports.h"
#include "device/device_operations.h"
#include "device/record_waits.h"
#include "device/tuner_operations.h"
