/*
 * Defines two unrelated polymorphic bases and a settings struct whose PicTyp starts at 1.
 */
#pragma once
class QWidget;
class TMainItems {
public:
    virtual ~TMainItems() = default;
};
class TRunControl {
public:
    struct TReceived {
        int Records = 0;
    };
    virtual ~TRunControl() = default;
};
struct TSharedSettings {
    int PicTyp = 1;
};
