/*
 * Gives each test a fresh maker window tied to a fresh simulator model, plus helpers that drive
 * its widgets, mainly through Qt key and mouse events. SetUp points the global UserDir at the
 * temporary folder before either window is built, then hands the model window to the maker and
 * waits until the maker is exposed. TearDown runs the same chain backwards.
 */
#pragma once
// The scenario maker on the model window of the simulator, with scripted
// answers for every box and a temporary user folder.
#include "scripted_prompts.h"
#include "device/device_object.h"
#include "platform/known_folders.h"
#include "simulator/make_sce_form.h"
#include "simulator/model_window.h"
#include "support/scoped_device_object.h"
#include "support/test_env.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class MakerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        device.Renew(TBuildProfile{TBuildProfile::Sim, false});
        oldUserDir = UserDir;
        UserDir = home.path() + QLatin1Char('/');
        mdl = std::make_unique<TZeMdlForm>(D, St, Dev, home.file("ZeSim.ini"), nullptr, [] { return 0.5; });
        mdl->Model.Tuner.KA_MdlDerivedData();
        maker = std::make_unique<TMakeSceForm>(nullptr);
        maker->SetModelWindow(mdl.get());
        maker->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(maker.get()));
    }
    void TearDown() override
    {
        // The maker goes first because it was given a raw pointer to the model window; UserDir is
        // restored once both are gone.
        maker.reset();
        mdl.reset();
        UserDir = oldUserDir;
        device.Free();
    }

    static void Type(QLineEdit* E, const QString& T)
    {
        E->clear();
        QTest::keyClicks(E, T);
    }
    static void Click(QAbstractButton* B) { QTest::mouseClick(B, Qt::LeftButton); }
    // Ticks or clears a check box by clicking it, as the user would.
    static void SetCheck(QCheckBox* C, bool On)
    {
        // A click toggles, so it is sent only when the state differs.
        if (C->isChecked() != On) Click(C);
    }
    // The pattern edits, as typed.
    void Pattern(const char* R1, const char* R2, const char* dR, bool Circ)
    {
        Type(maker->edRstart, QString::fromLatin1(R1));
        Type(maker->edRstop, QString::fromLatin1(R2));
        Type(maker->edRstep, QString::fromLatin1(dR));
        Click(Circ ? maker->rbCirc : maker->rbRect);
    }
    // Empty parts are kept: an empty memo gives one empty line, and a trailing newline would add
    // one after "End".
    static QStringList Lines(const QPlainTextEdit* M) { return M->toPlainText().split(QLatin1Char('\n')); }
    void SetList(const QStringList& L) { maker->meIn->setPlainText(L.join(QLatin1Char('\n'))); }

    ScopedDeviceObject device;
    testenv::TempHome home;
    QString oldUserDir;
    ScriptedPrompts prompts;
    ScopedPrompts promptGuard{&prompts};
    // Declared ahead of mdl, which is built from D, St and Dev, so they are destroyed after it.
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    std::unique_ptr<TZeMdlForm> mdl;
    std::unique_ptr<TMakeSceForm> maker;
};
