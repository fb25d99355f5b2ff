#pragma once
// "Plane &Ext" with its tool button and the "Transform" submenu of the Zelto
// menu: the measurement-plane extension and the bilinear transform of the device
// object. Neither sends anything to the device; they change how the next records
// are decoded and how the reflection windows label their values.
class QAction;
class TFormMngr;
class TMainDisplays;
class TMainItems;
class TRunControl;
class TZmWin;

// Re-captions every display window and both results windows of Forms that exist, so
// their labels follow the transform's state, and announces it
// (ToolEvents().RflCaptionsRefreshed); a loaded, switched or cleared transform
// is announced too (ToolEvents().BilinTransformChanged).
void RefreshRflCaptions(const TMainDisplays& Displays, const TFormMngr& Forms);

// The "Transform" submenu's item, checked by the Zelto menu while the transform
// is active; null when missing.
QAction* TransformItem(const TMainItems& Items);

// Binds "PlaneExt1", "sbPlaneExt", "miBilinLoad", "miBilinActive" and
// "miBilinClear", and prepares the Transform submenu each time it opens (its
// items stay disabled while Run sweeps). Forms: the window manager whose results
// windows and tuner view follow the extension and the transform. Device: whose
// plane extension and transform the items change.
void RegisterPlaneTransform(TMainItems& Items, const TMainDisplays& Displays, const TRunControl& Run,
                            const TFormMngr& Forms, TZmWin& Device);
