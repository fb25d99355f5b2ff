#pragma once
// The timed notice: a small "Wait..." box that holds the caller for its life
// time and then goes away.
#include <QDialog>
#include <cstdint>

class QLabel;

class TMsgForm : public QDialog {
    Q_OBJECT
public:
    explicit TMsgForm(QWidget* parent = nullptr);

    // Clamps LifeTimeMs to 0..10000, sizes the box around the label, paints it
    // and holds the caller for LifeTimeMs. Meanwhile only paint and timer events
    // are processed: the user cannot act, but the screen stays alive.
    void FormActivate();

    QLabel* lbMsg;
    int32_t LifeTimeMs = 0;
};

// The one notice box while one exists (created on demand by the timed notice).
extern TMsgForm* MsgForm;
