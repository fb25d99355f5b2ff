// The tool windows a saved setup marks open come back at the next start as a
// user meets them: shown, at the place their section keeps, listed in the Window
// menu, checked in View; and the View item then closes such a window with its
// first choice and opens it again with the second.
#include "app/form_mngr.h"
#include "main_form_fixture.h"
#include <QMdiSubWindow>
#include <QMenu>

namespace {

class RestoredWindows : public MainFormFixture {
protected:
    void TearDown() override
    {
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
    }
    // The captions the Window menu lists once it has been opened.
    QStringList WindowList() const
    {
        QMenu* m = form->Menu(QStringLiteral("mWindow"));
        emit m->aboutToShow();
        QStringList out;
        for (QAction* a : m->actions())
            if (a->property("zelWindowList").toBool() && !a->isSeparator()) out << a->text().section(' ', 1);
        return out;
    }
    bool ViewChecked(const char* Item) const
    {
        emit form->Menu(QStringLiteral("mView"))->aboutToShow();
        return form->Item(QString::fromLatin1(Item))->isChecked();
    }
};

struct Restored {
    const char* section;
    const char* openKey;
    TToolForm kind;
    const char* viewItem;   // the View item that shows and closes it; null: none
};

// Every tool window of the full serial edition, each with a place of its own.
const Restored Windows[] = {
    {"ZeResForm", "OpenZeResForm", tfZeRes, "miViewResMaxi"},
    {"ZeSmallForm", "OpenZeSmallForm", tfZeSmall, "miViewResMini"},
    {"LogForm", "OpenLogForm", tfLog, "miViewLogWin"},
    {"SysInfoForm", "OpenSysInfoForm", tfSysInfo, "miViewSysInfo"},
    {"TrgForm", "OpenTrgForm", tfTrg, "miViewSingleShot"},
    {"KaSceForm", "OpenKaSceForm", tfKaSce, nullptr},
    {"TunPic", "OpenTunPicForm", tfKaPic, nullptr},
};

QPoint PlaceOf(int I) { return QPoint(10 + 30 * I, 5 + 20 * I); }

TEST_F(RestoredWindows, EveryWindowMarkedOpenIsShownInItsPlaceListedAndChecked)
{
    QByteArray ini = "[ZeltoForm]\r\n";
    for (const Restored& r : Windows) ini += QByteArray(r.openKey) + "=1\r\n";
    for (int i = 0; i < int(std::size(Windows)); ++i)
        ini += "[" + QByteArray(Windows[i].section) + "]\r\nTop=" + QByteArray::number(PlaceOf(i).y())
               + "\r\nLeft=" + QByteArray::number(PlaceOf(i).x()) + "\r\n";
    WriteIni(ini);
    Started();
    const QStringList listed = WindowList();
    for (int i = 0; i < int(std::size(Windows)); ++i) {
        const Restored& r = Windows[i];
        SCOPED_TRACE(r.section);
        QWidget* w = FormMngr.Form(r.kind);
        ASSERT_NE(w, nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(frame->pos(), PlaceOf(i));
        EXPECT_TRUE(listed.contains(TFormMngr::Caption(r.kind)) || listed.contains(w->windowTitle()))
            << listed.join(", ").toStdString();
        if (r.viewItem) {
            EXPECT_TRUE(ViewChecked(r.viewItem));
        }
    }
    CloseWith(NoSave);
}

// The logging window came back hidden, so its View item's first choice only
// closed the hidden window: the first choice must close what the user sees, the
// second bring it back.
TEST_F(RestoredWindows, TheViewItemClosesTheRestoredWindowAndOpensItAgain)
{
    for (const Restored& r : Windows) {
        if (!r.viewItem) continue;
        SCOPED_TRACE(r.section);
        WriteIni("[ZeltoForm]\r\n" + QByteArray(r.openKey) + "=1\r\n");
        ScriptHealthyDevice(60);
        Started();
        ASSERT_NE(FormMngr.Form(r.kind), nullptr);
        ASSERT_TRUE(FormMngr.Form(r.kind)->isVisible());
        Choose(r.viewItem);
        EXPECT_EQ(FormMngr.Form(r.kind), nullptr);
        EXPECT_FALSE(ViewChecked(r.viewItem));
        EXPECT_FALSE(WindowList().contains(TFormMngr::Caption(r.kind)));
        Choose(r.viewItem);
        ASSERT_NE(FormMngr.Form(r.kind), nullptr);
        EXPECT_TRUE(FormMngr.Form(r.kind)->isVisible());
        EXPECT_TRUE(ViewChecked(r.viewItem));
        CloseWith(NoSave);
        Flush();
    }
}

} // namespace
