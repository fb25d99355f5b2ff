#pragma once
// The monitor's one window: subscribes to the published result text of a
// running main program or simulator, splits each text into its fields, shows
// them and counts the updates.
#include "platform/dde/dde_client_conv.h"
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class TDdeClientItem;
class TIniFile;
class TRadioGroup;

inline const QString ZmDdeTopic = QStringLiteral("ZeltoDdeTopic");
inline const QString ZmDdeItem = QStringLiteral("ZeltoDdeItem");

// Its own namespace: the main programs have a TForm1 of their own, and no
// program may ever link two classes of that name.
namespace zmdde {

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // IniPath: the settings file; ScreenSize: the screen the stored placement
    // is kept on.
    TForm1(const QString& IniPath, const QSize& ScreenSize, QWidget* parent = nullptr);
    ~TForm1() override;

    bool SetConvLink(const QString& Service, const QString& Topic, TDataMode Mode);
    bool OpenConvLink();
    void ShowLinkStatus(int32_t Count);
    QString PanelText(int Index) const;

    void FormCreate();
    void FormClose();
    void bSetLinkClick();
    void bOpenLinkClick();
    void bCloseLinkClick();
    void bClearCounterClick();
    void rgDelimClick();
    void ZmDdeClientItemChange();

    // Fields of the window.
    std::unique_ptr<TIniFile> IniFile;
    int32_t n_events = 0;
    bool LinkSet = false;
    bool LinkOpen = false;
    QString Delimiter = QStringLiteral("\r\n");

    TDdeClientConv* ZmDdeClientConv = nullptr;
    TDdeClientItem* ZmDdeClientItem = nullptr;
    QComboBox* cbServer = nullptr;
    QLabel* lbConv = nullptr;
    QLabel* lbItem = nullptr;
    TRadioGroup* rgConnectMode = nullptr;
    TRadioGroup* rgDelim = nullptr;
    QPushButton* bSetLink = nullptr;
    QPushButton* bOpenLink = nullptr;
    QPushButton* bCloseLink = nullptr;
    QPushButton* bClearCounter = nullptr;
    QLabel *lbStatB = nullptr, *lbErrB = nullptr, *lbFreq = nullptr, *lbTemp = nullptr,
           *lbMag = nullptr, *lbArg = nullptr, *lbMagD = nullptr, *lbArgD = nullptr,
           *lbPinc = nullptr, *lbPrefl = nullptr, *lbM1 = nullptr, *lbM2 = nullptr,
           *lbM3 = nullptr, *lbMst1 = nullptr, *lbMst2 = nullptr;
    QStatusBar* Sbar1 = nullptr;

    // The value labels in the order of the received fields.
    std::array<QLabel*, 15> FieldLabels() const;

signals:
    // An update was accepted and shown (n_events holds the new count).
    void updateAccepted();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The window's controls, made in this order.
    void BuildControls();
    void BuildLink();
    void BuildNameFields(QWidget* Client);
    void BuildRadioGroups(QWidget* Client);
    void BuildLinkButtons(QWidget* Client);
    void BuildValueFields(QWidget* Client);
    void BuildStatusBar();
    void OnLinkClosed();

    QSize screen_;
    QString iniPath_;
    std::array<QLabel*, 3> panels_{};
    bool closed_ = false;
};

} // namespace zmdde
