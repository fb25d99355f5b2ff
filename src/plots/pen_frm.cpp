/*
 * Lets the user edit a copy of a pen and see the result at once. The controls write to PenBuf and
 * redraw the preview, which paints from that same copy. The caller's pen is changed only on OK,
 * through the pointer given to AssignSenderPen; Cancel leaves it as it was.
 */
#include "plots/pen_frm.h"
#include "common/screen_size.h"
#include "common/prompts.h"
#include "plots/image_box.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TPenFrm::TPenFrm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("PenFrm");
    setWindowTitle("Line Properties");
    OpenInScreenCentre(this);
    bOK = new QPushButton("&OK", this);
    bOK->setObjectName("bOK");
    bOK->setDefault(true);
    bCancel = new QPushButton("&Cancel", this);
    bCancel->setObjectName("bCancel");
    bColor = new QPushButton("Color...", this);
    bColor->setObjectName("bColor");
    udWidth = new QSpinBox(this);
    udWidth->setObjectName("udWidth");
    udWidth->setRange(1, 11);
    udWidth->setToolTip("For Width > 1 Style ia always Solid");
    cobStyle = new QComboBox(this);
    cobStyle->setObjectName("cobStyle");
    // The entry's position is used as the TPenStyle value, so the names must stay in that order.
    for (int i = 0; i < 5; ++i) cobStyle->addItem(PenStyleNames[size_t(i)]);
    pbPreview = new TImageBox(this);
    pbPreview->setObjectName("pbPreview");
    pbPreview->setMinimumSize(120, 30);
    pbPreview->Color = clWindow;
    pbPreview->OnPaint = [this](TCanvas& C) { PaintPreview(C); };
    pbPreview->OnMouseUp = [this](QMouseEvent*) { pbPreview->Repaint(); };

    auto* g = new QGridLayout(this);
    g->addWidget(bColor, 0, 0, 1, 2);
    g->addWidget(new QLabel("Width:", this), 1, 0);
    g->addWidget(udWidth, 1, 1);
    g->addWidget(new QLabel("Style:", this), 2, 0);
    g->addWidget(cobStyle, 2, 1);
    g->addWidget(pbPreview, 3, 0, 1, 2);
    g->addWidget(bOK, 0, 2);
    g->addWidget(bCancel, 1, 2);

    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(bColor, &QPushButton::clicked, this, [this] { bColorClick(); });
    connect(udWidth, &QSpinBox::valueChanged, this, [this](int v) {
        PenBuf.Width = v;
        pbPreview->Repaint();
    });
    connect(cobStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index 0 and -1, Qt's value for no selection, both give a solid line.
        PenBuf.Style = (i >= 1 && i <= 4) ? TPenStyle(i) : psSolid;
        pbPreview->Repaint();
    });
}

void TPenFrm::AssignSenderPen(TPen* Pen)
{
    // Only the pointer is kept, so the pen must still exist when OK is pressed.
    SenderPen = Pen;
    FormShow();
}

void TPenFrm::FormShow()
{
    if (SenderPen) PenBuf = *SenderPen;
    ShowPen();
}

void TPenFrm::ShowPen()
{
    const TPen keep = PenBuf;   // the controls' change handlers must not alter the copy
    cobStyle->setCurrentIndex(PenBuf.Style >= 0 && PenBuf.Style <= 4 ? PenBuf.Style : 0);
    udWidth->setValue(PenBuf.Width);
    // Undoes what the handlers wrote. A width of 20 shows as 11, the spin box's top, but stays 20
    // in the copy until the user changes it. The repaint follows because the handlers may have
    // drawn altered values.
    PenBuf = keep;
    pbPreview->Repaint();
}

void TPenFrm::PaintPreview(TCanvas& C)
{
    const int w = C.Width(), h = C.Height();
    C.Brush = TBrush{pbPreview->Color, bsSolid};
    C.FillRect(0, 0, w - 1, h - 1);
    if (PenBuf.Style == psClear) return;
    C.Pen = PenBuf;
    // Copy mode applies to the preview's canvas only; PenBuf keeps the mode it came with.
    C.Pen.Mode = pmCopy;
    C.MoveTo(w / 10, h / 2);
    C.LineTo(w - w / 10, h / 2);
}

void TPenFrm::bColorClick()
{
    QColor c = ToQColor(PenBuf.Color);
    // Red goes in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. If
    // the dialog returns false, the colour stays.
    if (CurrentPrompts().ColorDlg(c)) PenBuf.Color = TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
    pbPreview->Repaint();
}

void TPenFrm::bOKClick()
{
    if (SenderPen) *SenderPen = PenBuf;
    accept();
}
