/*
 * Lets the user link to a DDE server by name and shows each result text it sends as separate value
 * labels, with a count of accepted updates. The constructor builds the widgets first, and
 * FormCreate then loads the saved settings into them. The link buttons drive the conversation and
 * record its state in LinkSet and LinkOpen, which the status panels show. A change of the item is
 * trimmed, split at Delimiter and spread over the labels in the order FieldLabels gives. Closing
 * the window drops the link and rewrites the settings file once.
 */
#include "ddeclient/zm_dde_form.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "common/unreadable_setup.h"
#include "ddeclient/file_version.h"
#include "ddeclient/radio_group.h"
#include "ddeclient/zm_dde_settings.h"
#include "platform/dde/dde_client_item.h"
#include "platform/ini_file.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>

namespace {

// A hint is "short|long": the short part is the tool tip, the long one goes to
// the status line.
void SetHint(QWidget* w, const QString& hint)
{
    // "Frequency|" gives the tip "Frequency" and an empty status text; a hint without a bar
    // becomes the tip as a whole.
    const int bar = hint.indexOf(QLatin1Char('|'));
    w->setToolTip(bar < 0 ? hint : hint.left(bar));
    w->setStatusTip(bar < 0 ? QString() : hint.mid(bar + 1));
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 20);
    return l;
}

QLabel* MakeValue(QWidget* parent, const QString& name, const QString& hint, int x, int y, int w)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 20);
    // A label leaves its background to its parent unless it fills its own, so the white set below
    // needs this. Text and background are both fixed, which keeps the values readable under a
    // theme with light window text.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetHint(l, hint);
    return l;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QString& hint, int y)
{
    auto* b = new QPushButton(text, parent);
    b->setGeometry(196, y, 96, 26);
    SetHint(b, hint);
    return b;
}

// Blanks and control characters off both ends.
QString TrimControls(const QString& s)
{
    // The kept text is the half-open range from a to b: "\r\n 5\r\n" gives "5", and a text of
    // blanks alone ends with a equal to b and gives an empty string.
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 32) ++a;
    while (b > a && s[b - 1].unicode() <= 32) --b;
    return s.mid(a, b - a);
}

} // namespace

namespace zmdde {

TForm1::TForm1(const QString& IniPath, const QSize& ScreenSize, QWidget* parent)
    : QMainWindow(parent), screen_(ScreenSize), iniPath_(IniPath)
{
    BuildControls();
    FormCreate();
}

// Defined here because the unique_ptr member needs the complete TIniFile type to delete it.
// Settings are written in FormClose, not here.
TForm1::~TForm1()
{
    // No link callbacks into a half-destroyed window.
    if (ZmDdeClientConv)
        QObject::disconnect(ZmDdeClientConv, nullptr, this, nullptr);
}

void TForm1::BuildControls()
{
    auto* client = new QWidget(this);
    setCentralWidget(client);

    BuildLink();
    BuildNameFields(client);
    BuildRadioGroups(client);
    BuildLinkButtons(client);
    BuildValueFields(client);
    BuildStatusBar();
}

// The DDE conversation and its item, whose every change fills the fields.
void TForm1::BuildLink()
{
    ZmDdeClientConv = new TDdeClientConv(this);
    ZmDdeClientConv->SetConnectMode(ddeManual);
    ZmDdeClientItem = new TDdeClientItem(this);
    ZmDdeClientItem->SetDdeItem(ZmDdeItem);
    connect(ZmDdeClientItem, &TDdeClientItem::onChange, this, [this](const QString&) { ZmDdeClientItemChange(); });
    connect(ZmDdeClientConv, &TDdeClientConv::linkClosed, this, &TForm1::OnLinkClosed);
}

// Server, topic and item.
void TForm1::BuildNameFields(QWidget* Client)
{
    MakeLabel(Client, QStringLiteral("Server"), 8, 9, 44);
    cbServer = new QComboBox(Client);
    cbServer->setEditable(true);
    cbServer->addItems({QStringLiteral("Ka_rs"), QStringLiteral("Ka_can"), QStringLiteral("ZeSim"),
                        QStringLiteral("Ze_rs"), QStringLiteral("Ze_can")});
    cbServer->setEditText(QStringLiteral("ZeSim"));
    cbServer->setGeometry(56, 8, 130, 22);
    SetHint(cbServer, QStringLiteral("Pick or type Server pathname without \".exe\"|"));

    MakeLabel(Client, QStringLiteral("Topic"), 8, 36, 44);
    lbConv = MakeLabel(Client, ZmDdeTopic, 56, 36, 130);
    SetHint(lbConv, QStringLiteral("Info: Server conversation (Topic) name|"));
    MakeLabel(Client, QStringLiteral("Item"), 8, 60, 44);
    lbItem = MakeLabel(Client, ZmDdeItem, 56, 60, 130);
    SetHint(lbItem, QStringLiteral("Info: Server conversation item name|"));
}

void TForm1::BuildRadioGroups(QWidget* Client)
{
    rgConnectMode = new TRadioGroup(QStringLiteral("Connect"), {QStringLiteral("Man"), QStringLiteral("Auto")}, Client);
    rgConnectMode->setGeometry(8, 86, 84, 64);
    rgConnectMode->SetItemIndex(0);
    SetHint(rgConnectMode, QStringLiteral("Connect mode|"));

    rgDelim = new TRadioGroup(QStringLiteral("Delimiter"),
                              {QStringLiteral("CRLF"), QStringLiteral("Tab"), QStringLiteral("Space"), QStringLiteral(";")},
                              Client);
    rgDelim->setGeometry(100, 86, 86, 104);
    // SetItemIndex emits no clicked(), so FormCreate calls rgDelimClick itself to bring Delimiter
    // into step.
    rgDelim->SetItemIndex(0);
    connect(rgDelim, &TRadioGroup::clicked, this, &TForm1::rgDelimClick);
}

void TForm1::BuildLinkButtons(QWidget* Client)
{
    const QString linkHint = QStringLiteral("Open link with Server.Convers.Item|");
    bSetLink = MakeButton(Client, QStringLiteral("&Set Link"), linkHint, 8);
    bOpenLink = MakeButton(Client, QStringLiteral("&Open Link"), linkHint, 40);
    bCloseLink = MakeButton(Client, QStringLiteral("&Close Link"), QStringLiteral("Close link with Server|"), 72);
    bClearCounter = MakeButton(Client, QStringLiteral("Clear Counter"),
                               QStringLiteral("Clear counter of received messages|"), 104);
    connect(bSetLink, &QPushButton::clicked, this, &TForm1::bSetLinkClick);
    connect(bOpenLink, &QPushButton::clicked, this, &TForm1::bOpenLinkClick);
    connect(bCloseLink, &QPushButton::clicked, this, &TForm1::bCloseLinkClick);
    connect(bClearCounter, &QPushButton::clicked, this, &TForm1::bClearCounterClick);
}

// Two columns of caption, value and unit.
void TForm1::BuildValueFields(QWidget* Client)
{
    const int top = 198, row = 24;
    // Row r sits at y = 198 + 24 * r, so row 7 starts at 366. Both helpers leave out the unit
    // label when the unit is empty, and the name passed becomes the object name of the value
    // label.
    auto left = [&](int r, const QString& cap, const QString& name, const QString& unit, const QString& hint) {
        MakeLabel(Client, cap, 8, top + r * row, 40);
        QLabel* v = MakeValue(Client, name, hint, 50, top + r * row, 74);
        if (!unit.isEmpty()) MakeLabel(Client, unit, 128, top + r * row, 24);
        return v;
    };
    auto right = [&](int r, const QString& cap, const QString& name, const QString& unit, const QString& hint) {
        MakeLabel(Client, cap, 156, top + r * row, 40);
        QLabel* v = MakeValue(Client, name, hint, 198, top + r * row, 66);
        if (!unit.isEmpty()) MakeLabel(Client, unit, 268, top + r * row, 24);
        return v;
    };
    lbStatB = left(0, "StatB", "lbStatB", "", "Zelto Status Byte ZST|");
    lbErrB = right(0, "ErrB", "lbErrB", "", "Zelto Error Byte ZER|");
    lbFreq = left(1, "Freq", "lbFreq", "MHz", "Frequency|");
    lbTemp = right(1, "Temp", "lbTemp", "C", "Temperature (Celsius)|");
    lbMag = left(2, "Mag", "lbMag", "", "Magnitude of measured reflection coefficient|");
    lbArg = right(2, "Arg", "lbArg", "Deg", "Phase in degrees of measured reflection coefficient|");
    lbMagD = left(3, "MagL", "lbMagD", "", "Magnitude of deembedded reflection coefficient|");
    lbArgD = right(3, "ArgL", "lbArgD", "Deg", "Phase in degrees of deembedded reflection coefficient|");
    lbPinc = left(4, "Pinc", "lbPinc", "W", "Incident power in watts|");
    lbPrefl = right(4, "Prefl", "lbPrefl", "W", "Reflected power in watts|");
    lbM1 = left(5, "Mot1", "lbM1", "mm", "Motor (stub) 1 position in steps|");
    lbM2 = left(6, "Mot2", "lbM2", "mm", "Motor (stub) 2 position in steps|");
    lbM3 = left(7, "Mot3", "lbM3", "mm", "Motor (stub) 3 position in steps|");
    lbMst1 = right(5, "MSt1", "lbMst1", "", "Motor Status Byte MS1|");
    lbMst2 = right(6, "MSt2", "lbMst2", "", "Motor Status Byte MS2|");
}

void TForm1::BuildStatusBar()
{
    Sbar1 = new QStatusBar(this);
    Sbar1->setSizeGripEnabled(false);
    SetHint(Sbar1, QStringLiteral("Count of updates|"));
    for (auto& p : panels_) {
        p = new QLabel(Sbar1);
        p->setFixedWidth(50);
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Sbar1->addWidget(p);
    }
    panels_[0]->setText(QStringLiteral("Not set"));
    panels_[1]->setText(QStringLiteral("Opened"));
    panels_[2]->setText(QStringLiteral("0"));
    setStatusBar(Sbar1);
}

// The order is that of the received text, not of the screen: Temp stands beside Freq in the window
// but is the tenth field. The first ten labels serve the short form of the text and all fifteen
// the long one, so a change of order here moves values to other captions.
std::array<QLabel*, 15> TForm1::FieldLabels() const
{
    return {lbStatB, lbErrB, lbFreq, lbMag, lbArg, lbMagD, lbArgD, lbPinc, lbPrefl, lbTemp,
            lbM1, lbM2, lbM3, lbMst1, lbMst2};
}

void TForm1::FormCreate()
{
    setWindowTitle(QStringLiteral("Zelto DDE Client V") + ReadOwnFileVersion());

    IniFile = std::make_unique<TIniFile>(iniPath_);
    TellUnreadableSetup(*IniFile);
    const int32_t top = IniFile->ReadInteger(ZmDdeSection, QStringLiteral("Top"), 0);
    const int32_t left = IniFile->ReadInteger(ZmDdeSection, QStringLiteral("Left"), 0);
    // A negative stored position falls back to 50 down and 100 across; others are held at least
    // 500 pixels short of the screen's far edge. On a height of 1080 a stored 900 becomes 580,
    // while on a height of 400 the limit is -100, which the max below turns into 0.
    int32_t y = top < 0 ? 50 : (top > screen_.height() - 500 ? screen_.height() - 500 : top);
    int32_t x = left < 0 ? 100 : (left > screen_.width() - 500 ? screen_.width() - 500 : left);
    // On a screen smaller than the margin the rule above goes negative and
    // would put the title bar out of reach.
    y = std::max(y, 0);
    x = std::max(x, 0);
    move(x, y);

    // The value already in each control is the default for a missing entry: "ZeSim" for the server
    // and item 0 for both groups.
    cbServer->setEditText(IniFile->ReadString(ZmDdeSection, QStringLiteral("cbServer.Text"), cbServer->currentText()));
    rgConnectMode->SetItemIndex(Clamp(0, IniFile->ReadInteger(ZmDdeSection, QStringLiteral("rgConnectMode.ItemIndex"),
                                                              rgConnectMode->ItemIndex()), rgConnectMode->Count() - 1));
    rgDelim->SetItemIndex(Clamp(0, IniFile->ReadInteger(ZmDdeSection, QStringLiteral("rgDelim.ItemIndex"),
                                                        rgDelim->ItemIndex()), rgDelim->Count() - 1));

    // Single border: the size follows the controls and cannot be changed.
    const int w = bSetLink->geometry().right() + 1 + 4;
    // lbM3 is the lowest label, and bSetLink shares its right edge with the other buttons. QRect's
    // right() and bottom() are the last pixel inside, hence the + 1: the width is 291 + 1 + 4 =
    // 296 and the height 385 + 1 + 4 = 390 before the status bar.
    const int h = lbM3->geometry().bottom() + 1 + 4;
    setFixedSize(w, h + Sbar1->sizeHint().height());

    LinkOpen = false;
    rgDelimClick();
    ShowLinkStatus(0);
}

void TForm1::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}

void TForm1::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    bCloseLinkClick();
    if (!IniFile)
        return;
    // Emptying the file first leaves just the five entries written below, so an entry added by
    // other means does not survive a close.
    QStringList sections;
    IniFile->ReadSections(sections);
    for (const QString& s : sections)
        IniFile->EraseSection(s);
    IniFile->WriteInteger(ZmDdeSection, QStringLiteral("Top"), pos().y());
    IniFile->WriteInteger(ZmDdeSection, QStringLiteral("Left"), pos().x());
    IniFile->WriteString(ZmDdeSection, QStringLiteral("cbServer.Text"), cbServer->currentText());
    IniFile->WriteInteger(ZmDdeSection, QStringLiteral("rgConnectMode.ItemIndex"), rgConnectMode->ItemIndex());
    IniFile->WriteInteger(ZmDdeSection, QStringLiteral("rgDelim.ItemIndex"), rgDelim->ItemIndex());
    // A file that could not be read was reported when it was read.
    if (!IniFile->UpdateFile() && !IniFile->ReadFailed())
        ErrorBox(QString(), QStringLiteral("Settings not saved: ") + IniFile->LastError());
    IniFile.reset();
}

// A new choice takes effect with the next received text; the one on show is not split again.
void TForm1::rgDelimClick()
{
    switch (rgDelim->ItemIndex()) {
    case 0: Delimiter = QStringLiteral("\r\n"); break;
    case 1: Delimiter = QStringLiteral("\t"); break;
    case 2: Delimiter = QStringLiteral(" "); break;
    case 3: Delimiter = QStringLiteral(";"); break;
    default: break;
    }
}

// Sets up the conversation in the order mode, link, item, and attaches the item only once the link
// call has succeeded. A refusal and an exception both end in a message and false, so callers need
// only store the result in LinkSet.
bool TForm1::SetConvLink(const QString& Service, const QString& Topic, TDataMode Mode)
{
    try {
        ZmDdeClientConv->SetConnectMode(Mode);
        if (ZmDdeClientConv->SetLink(Service, Topic)) {
            ZmDdeClientItem->SetDdeConv(ZmDdeClientConv);
            ZmDdeClientItem->SetDdeItem(ZmDdeItem);
            return true;
        }
        ErrorBox(QString(), QStringLiteral("Error occured while setting link with ") + cbServer->currentText()
                                + QStringLiteral(" DdeServer"));
        return false;
    } catch (...) {
        ShowMessage(QStringLiteral("Exception occurred in SetConvLink procedure"));
        return false;
    }
}

bool TForm1::OpenConvLink()
{
    try {
        if (ZmDdeClientConv->OpenLink())
            return true;
        ErrorBox(QString(), QStringLiteral("Error occured while opening link with ") + cbServer->currentText()
                                + QStringLiteral(" DdeServer"));
        return false;
    } catch (...) {
        ShowMessage(QStringLiteral("Exception occurred in OpenConvLink procedure"));
        return false;
    }
}

void TForm1::ShowLinkStatus(int32_t Count)
{
    panels_[0]->setText(LinkSet ? QStringLiteral("Set") : QStringLiteral("Not set"));
    panels_[1]->setText(LinkOpen ? QStringLiteral("Open") : QStringLiteral("Closed"));
    panels_[2]->setText(QString::number(Count));
}

QString TForm1::PanelText(int Index) const
{
    return Index >= 0 && Index < int(panels_.size()) ? panels_[size_t(Index)]->text() : QString();
}

void TForm1::bSetLinkClick()
{
    if (LinkOpen) {
        ShowMessage(QStringLiteral("Link is open"));
        return;
    }
    // The test goes by the caption given in BuildRadioGroups; were "Auto" renamed there alone,
    // each link would be set as manual.
    const bool automatic = rgConnectMode->ItemText() == QStringLiteral("Auto");
    LinkSet = SetConvLink(cbServer->currentText(), ZmDdeTopic, automatic ? ddeAutomatic : ddeManual);
    // In automatic mode a successful set counts as open at once; in manual mode the user still has
    // to press Open Link.
    LinkOpen = LinkSet && automatic;
    ShowLinkStatus(0);
}

void TForm1::bOpenLinkClick()
{
    if (LinkOpen) {
        ShowMessage(QStringLiteral("Link is alsready open"));
        return;
    }
    // Without a set link the names are set first, in manual mode whatever the Connect group says,
    // since the explicit open follows below. A link the server dropped still has LinkSet true, so
    // it is opened again without this step.
    if (!LinkSet)
        LinkSet = SetConvLink(cbServer->currentText(), ZmDdeTopic, ddeManual);
    if (LinkSet)
        LinkOpen = OpenConvLink();
    n_events = 0;
    ShowLinkStatus(0);
}

void TForm1::bCloseLinkClick()
{
    // If linkClosed arrives during this call, OnLinkClosed briefly shows the old count; if it
    // arrives later, LinkOpen is already false and the handler returns at once. Either way the
    // lines below settle the state.
    ZmDdeClientConv->CloseLink();
    LinkOpen = false;
    LinkSet = false;
    n_events = 0;
    ShowLinkStatus(0);
}

void TForm1::bClearCounterClick()
{
    n_events = 0;
    ShowLinkStatus(0);
}

void TForm1::OnLinkClosed()
{
    // The server went away (or the link was closed here): the status must not
    // go on saying "Open". The names stay set, so "Open Link" can try again.
    if (!LinkOpen)
        return;
    LinkOpen = false;
    ShowLinkStatus(n_events);
}

void TForm1::ZmDdeClientItemChange()
{
    const QString text = TrimControls(ZmDdeClientItem->Lines().join(QStringLiteral("\r\n")));
    // Empty parts are dropped, so a text of fifteen fields with one empty yields fourteen and is
    // refused below. An empty Delimiter leaves the whole text as one part, which is refused too.
    const QStringList parts = Delimiter.isEmpty() ? QStringList{text} : text.split(Delimiter, Qt::SkipEmptyParts);
    // Ten parts fill the labels from StatB to Temp and leave the five motor labels as they were;
    // fifteen fill them all. Any other number changes no value label and does not count as an
    // update.
    if (parts.size() == 10 || parts.size() == 15) {
        const auto labels = FieldLabels();
        for (qsizetype i = 0; i < parts.size(); ++i)
            labels[size_t(i)]->setText(parts[i]);
        ++n_events;
        panels_[2]->setText(QString::number(n_events));
        // Sent last, so that a receiver finds the new values and the new count in place.
        emit updateAccepted();
        return;
    }
    panels_[2]->setText(QString::number(n_events));
}

} // namespace zmdde
