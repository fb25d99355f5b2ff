#pragma once
// "Line Properties": colour, width and style of one pen, with a preview.
#include "plots/draw_types.h"
#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;
class TCanvas;
class TImageBox;

class TPenFrm : public QDialog {
    Q_OBJECT
public:
    TPen PenBuf;
    TPen* SenderPen = nullptr;

    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bColor = nullptr;
    QSpinBox* udWidth = nullptr;    // edit and up-down in one
    QComboBox* cobStyle = nullptr;
    TImageBox* pbPreview = nullptr;

    explicit TPenFrm(QWidget* Parent = nullptr);
    // The pen to edit; loads the working copy.
    void AssignSenderPen(TPen* Pen);
    void FormShow();
    void ShowPen();
    void PaintPreview(TCanvas& C);
    void bOKClick();
    void bColorClick();
};
