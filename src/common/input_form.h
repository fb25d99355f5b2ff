#pragma once
// The input box: a prompt, one edit and OK/Cancel, laid out around the prompt
// each time it is shown.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TInputForm : public QDialog {
    Q_OBJECT
public:
    explicit TInputForm(QWidget* parent = nullptr);

    // Sets caption, prompt (CR LF allowed) and the default text of the edit.
    void Setup(const QString& Caption, const QString& Prompt, const QString& Value);

    // Lays the controls out around the prompt, selects the edit's text and
    // focuses it; runs whenever the box is shown.
    void FormActivate();
    // Keeps the edit's text as the accepted answer and closes with OK.
    void bOKClick();

    QLabel* lbPrompt;
    QLineEdit* edValue;
    QPushButton* bOK;
    QPushButton* bCancel;

    // The text accepted by the last OK of any input box.
    static QString LastAnswer;

protected:
    void showEvent(QShowEvent* e) override;
};
