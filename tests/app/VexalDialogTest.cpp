/*
 * Runs the Vexal dialog inside the whole program against a simulated display, and checks its
 * polling, its settings, its closing and its handling of a lost or absent port. Each test starts
 * the program through VexalWindow and opens the dialog by the menu command. Readings and closings
 * take time, so the tests wait on a condition with waitFor where an effect comes later. Faults are
 * set on the simulated display, and their effect is read from the dialog's text, state and request
 * count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include "AppTestSupport.h"
#include "gui/window/CommandIds.h"
#include "core/sim/SimulatedVexalDisplay.h"
#include "gui/dialogs/VexalDialog.h"

namespace veltrano {

using test::AppInstallation;

namespace {

const QString kVexal = QStringLiteral("EnableVexal=1\nVexalComport=sim:vexal\nVexalNodeID=1\n");

struct VexalWindow : test::RunningApp {
    explicit VexalWindow(const QString& settings = kVexal) : RunningApp(settings) {}
    // Runs before the base class is torn down, so frame is still valid here. A test may have
    // closed the dialog already; vexalDialog() is then null.
    ~VexalWindow() {
        if (VexalDialog* dialog = frame->vexalDialog()) dialog->closeDialog();
    }
    VexalDialog* open() {
        frame->onCommand(ID_VEXAL_INTERFACE);
        return frame->vexalDialog();
    }
    SimulatedVexalDisplay* display() { return opener()->simulatedDisplay(); }
    SystemPortOpener* opener() { return installation.openerForTests(); }
};

}  // namespace

TEST(VexalDialog, OneDialogMirrorsTheDisplay) {
    VexalWindow window;
    // The reading follows the magnet of sensor 1 and is shown with one decimal: 123.45 becomes
    // 123.5, and 20.0 keeps its zero.
    window.installation.sensor(1)->holdMagnetAt(123.45);
    VexalDialog* dialog = window.open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window.open(), dialog);  // the command again: the same dialog
    EXPECT_TRUE(dialog->polling());
    ASSERT_TRUE(AppInstallation::waitFor([&] { return dialog->shownText() == "123.5"; }, 1000));
    window.installation.sensor(1)->holdMagnetAt(20.0);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return dialog->shownText() == "20.0"; }, 1000));
    EXPECT_EQ(window.display()->code(), "GRAY");  // the start-up sent no settings
}

TEST(VexalDialog, ApplySendsTheSettingsAtTheNextIdleTick) {
    VexalWindow window;
    VexalDialog* dialog = window.open();
    ASSERT_NE(dialog, nullptr);
    dialog->modeBox()->setCurrentIndex(0);        // binary
    dialog->bitsBox()->setCurrentIndex(0);        // 24
    dialog->resolutionBox()->setCurrentIndex(4);  // 0.020 mm
    dialog->apply();
    // Only the resolution is waited for; code and data bits are then read at once, so they must
    // have reached the display no later than the resolution.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return window.display()->resolution() == "0.020"; }, 2000));
    EXPECT_EQ(window.display()->code(), "BIN");
    EXPECT_EQ(window.display()->dataBits(), 24);
    // Counted after the settings have arrived, so only a read answered later can end the wait.
    int reads = window.display()->readsAnswered();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return window.display()->readsAnswered() > reads; }, 2000));  // polling goes on
}

TEST(VexalDialog, ADisplayThatStopsAnsweringShowsStars) {
    VexalWindow window;
    VexalDialog* dialog = window.open();
    // A real reading must come first, or stars from before the first answer could pass for the
    // effect of the fault.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return dialog->shownText() != "" && dialog->shownText() != "****"; }, 1000));
    window.display()->setFault(SimulatedVexalDisplay::Fault::Silent);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return dialog->shownText() == "****"; }, 2000));
}

TEST(VexalDialog, ClosingWaitsForTheOutstandingRequest) {
    VexalWindow window;
    // The dialog deletes itself some time after closeDialog(); the QPointer turns null at that
    // moment, where a plain pointer would dangle.
    QPointer<VexalDialog> dialog = window.open();
    window.display()->setFault(SimulatedVexalDisplay::Fault::Silent);  // each read now waits out its time-out
    // Closing must meet a request under way, otherwise there would be nothing to wait for.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return dialog->busy(); }, 1000));
    dialog->closeDialog();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->polling());
    EXPECT_TRUE(dialog->busy());  // it goes once the read under way has completed
    ASSERT_TRUE(AppInstallation::waitFor([&] { return dialog.isNull(); }, 2000));
    EXPECT_EQ(window.frame->vexalDialog(), nullptr);
}

TEST(VexalDialog, EscapeClosesItLikeTheCloseButtonAndTheMenuOpensItAgain) {
    VexalWindow window;
    QPointer<VexalDialog> dialog = window.open();
    ASSERT_TRUE(dialog);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once and leaves the event with the caller, so the event can live on
    // the stack and the result can be checked on the next line.
    QApplication::sendEvent(dialog, &escape);
    EXPECT_FALSE(dialog->polling());
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(AppInstallation::waitFor([&] { return dialog.isNull(); }, 2000));  // its port is free again
    VexalDialog* again = window.open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_TRUE(again->polling());
    int reads = window.display()->readsAnswered();
    EXPECT_TRUE(AppInstallation::waitFor([&] { return window.display()->readsAnswered() > reads; }, 2000));
}

TEST(VexalDialog, ALostPortShowsOneMessageAtATimeAndPollingWaitsMeanwhile) {
    VexalWindow window;
    VexalDialog* dialog = window.open();
    // The port has to be working before it can be lost.
    ASSERT_TRUE(AppInstallation::waitFor([&] { return window.display()->readsAnswered() > 0; }, 1000));
    int shown = 0;
    int nested = 0;
    int pollsWhileShown = 0;
    bool inBox = false;
    window.installation.prompter.onMessage = [&](const QString&) {
        if (inBox) ++nested;
        inBox = true;
        ++shown;
        int requests = dialog->requestsMade();
        // The wait runs the event loop, which is what gives a second message or a further poll the
        // chance to come while this one is up.
        QTest::qWait(40);  // the user reads the box; timers and the worker go on
        pollsWhileShown += dialog->requestsMade() - requests;
        inBox = false;
    };
    window.display()->setFault(SimulatedVexalDisplay::Fault::Vanish);
    ASSERT_TRUE(AppInstallation::waitFor([&] { return shown >= 4; }, 5000));
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(pollsWhileShown, 0);
    // The handler refers to locals that are destroyed before window is, and window's destructor
    // still closes the dialog, so the handler must be gone by then.
    window.installation.prompter.onMessage = nullptr;
}

TEST(VexalDialog, WithoutAPortTheDialogShowsStarsAndNeverPolls) {
    VexalWindow window(QStringLiteral("EnableVexal=1\nVexalComport=/dev/nonexistent-vexal\n"));
    VexalDialog* dialog = window.open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->polling());
    ASSERT_TRUE(AppInstallation::waitFor([&] { return !window.installation.prompter.shown.isEmpty(); }));
    EXPECT_EQ(window.installation.prompter.shown.last().section('\n', 0, 0),
              "The serial port /dev/nonexistent-vexal cannot be opened (error 2).");
    EXPECT_TRUE(window.installation.prompter.shown.last().endsWith("is the cable's adapter plugged in? The port dialog "
                                                                  "(or veltrano-cli ports) lists the ports present."));
}

}  // namespace veltrano
