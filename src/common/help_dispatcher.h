#pragma once
// The help dispatcher: every Help button asks it for the page of its topic.
//
// Modes: 0 no help (every request does nothing and answers false);
// 1 HTML pages: Path + Topic + ".htm" opened by the desktop's browser.
// Modes 2 (help jump) and 4 (help keyword) belonged to the old help-file
// viewer, which this platform lacks; they show the topic's HTML page like
// mode 1. Mode 3 (help context number) has no page name to show and answers
// false.
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

struct TMyHelp {
    QString Path;      // folder of the help pages, ending in '/'
    uint8_t Mode = 0;

    // Opens a page; true when it was handed over. Empty: the desktop's opener
    // (QDesktopServices::openUrl). Tests put their own here.
    std::function<bool(const QUrl&)> Opener;
    // Minimises the application before a help page is shown. Empty: every
    // visible top-level window is minimised.
    std::function<void()> Minimizer;

    void Init(uint8_t AMode);
    // Backslashes become '/', and a trailing '/' is added to a non-empty path.
    void SetPath(const QString& APath);
    // Opens Path + Topic + ".htm". The result follows the old shell's rule:
    // above 32 is success; 2 means the page does not exist, 31 that nothing
    // could open it.
    int ShowHtm(const QString& Topic);
    // Shows the topic's page, minimising the application first when Minimize is
    // set. Where the page does not exist, nothing is minimised: a timed notice
    // names the missing page, and the answer is false.
    bool ShowTopic(const QString& Topic, int32_t Context, bool Minimize);
    // Path + Topic + ".htm".
    QString PagePath(const QString& Topic) const;
    // How long the notice of a missing page stays.
    static constexpr int MissingPageNoticeMs = 2000;
};

extern TMyHelp MyHelp;

// The help folder under a program folder: <ProgramDir>/ZeltoHelp/Content/ZeltoHelp/.
QString HelpFolder(const QString& ProgramDir);
