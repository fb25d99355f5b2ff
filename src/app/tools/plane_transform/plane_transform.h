#pragma once
// "Plane &Ext" with its tool button and the "Transform" submenu of the Zelto
// menu: the measurement-plane extension and the bilinear transform of the device
// object. Neither sends anything to the device; they change how the next records
// are decoded and how the reflection windows label their values.
#include <functional>

class TMainWindow;

// Re-captions every display window and both results windows that exist, so
// their labels follow the transform's state.
void RefreshRflCaptions(TMainWindow& F);

// The simulator's extras, set by its program: after the transform was loaded,
// switched or cleared (the model chart's watermark), and after the reflection
// captions were refreshed (the scenario maker's caption).
extern std::function<void()> OnBilinTransformChanged;
extern std::function<void()> OnRflCaptionsRefreshed;

// Binds "PlaneExt1", "sbPlaneExt", "miBilinLoad", "miBilinActive" and
// "miBilinClear", and prepares the Transform submenu each time it opens.
void RegisterPlaneTransform(TMainWindow& F);
