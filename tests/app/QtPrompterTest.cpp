#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "AppTestSupport.h"
#include "gui/support/QtPrompter.h"

namespace veltrano {

using test::AppInstallation;

namespace {

// The message boxes the user sees now.
QList<QMessageBox*> visibleBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.append(box);
    return boxes;
}

QMessageBox* visibleBoxSaying(const QString& text) {
    for (QMessageBox* box : visibleBoxes())
        if (box->text() == text) return box;
    return nullptr;
}

// Presses `button` on the box saying `text` once it shows, noting every box on show then.
void pressWhenShown(const QString& text, QMessageBox::StandardButton button, QStringList* seen) {
    auto* look = new QTimer(qApp);
    look->setInterval(10);
    QObject::connect(look, &QTimer::timeout, [look, seen, text, button] {
        QMessageBox* box = visibleBoxSaying(text);
        if (!box) return;
        for (QMessageBox* shown : visibleBoxes()) seen->append(shown->text());
        look->stop();
        look->deleteLater();
        box->button(button)->click();
    });
    look->start();
}

class QtPrompterBoxes : public ::testing::Test {
protected:
    void TearDown() override {
        for (QMessageBox* box : visibleBoxes()) box->reject();
        AppInstallation::waitFor([] { return false; }, 50);
    }
    QWidget window;
    QtPrompter prompter;
};

}  // namespace

// A question asked without waiting while a box is on show comes after it, never over it.
TEST_F(QtPrompterBoxes, ABoxAskedLaterWaitsForTheBoxOnShow) {
    window.show();
    std::optional<Prompter::Answer> answer;
    QTimer::singleShot(20, &window, [&] {
        prompter.askLater(&window, Prompter::Question::YesNo, "Switch parity on?", &window,
                          [&](Prompter::Answer given) { answer = given; });
    });
    QStringList seenWhileFirstOpen;
    QTimer::singleShot(150, &window, [&] { pressWhenShown("Why the Apply failed", QMessageBox::Ok, &seenWhileFirstOpen); });
    prompter.message(&window, "Why the Apply failed");
    EXPECT_EQ(seenWhileFirstOpen, QStringList{"Why the Apply failed"});
    ASSERT_TRUE(AppInstallation::waitFor([] { return visibleBoxSaying("Switch parity on?") != nullptr; }));
    EXPECT_FALSE(answer.has_value());
    visibleBoxSaying("Switch parity on?")->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, Prompter::Yes);
    EXPECT_FALSE(prompter.boxOpen());
}

// A box that must be answered at once covers the question asked without waiting: the user sees
// one box, answers it, and the question comes back as it was.
TEST_F(QtPrompterBoxes, ABoxWaitedForHidesTheQuestionOnShowUntilAnswered) {
    window.show();
    QString question = "Serial communications port COM1 no longer exists, please check the connection and retry.";
    std::optional<Prompter::Answer> answer;
    prompter.askLater(&window, Prompter::Question::RetryCancel, question, &window,
                      [&](Prompter::Answer given) { answer = given; });
    ASSERT_TRUE(AppInstallation::waitFor([&] { return visibleBoxSaying(question) != nullptr; }));
    QStringList seen;
    pressWhenShown("The sensor could not be put back", QMessageBox::Ok, &seen);
    prompter.message(&window, "The sensor could not be put back");
    EXPECT_EQ(seen, QStringList{"The sensor could not be put back"});
    ASSERT_NE(visibleBoxSaying(question), nullptr);
    EXPECT_FALSE(answer.has_value());
    visibleBoxSaying(question)->button(QMessageBox::Retry)->click();
    ASSERT_TRUE(AppInstallation::waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, Prompter::Retry);
}

// Closed without a button (Escape, or closed because nobody can answer), each question takes its
// cautious answer; a question whose receiver has gone is not asked at all.
TEST_F(QtPrompterBoxes, ABoxClosedWithoutAButtonGivesTheCautiousAnswer) {
    window.show();
    const std::pair<Prompter::Question, Prompter::Answer> cases[] = {
        {Prompter::Question::Message, Prompter::Ok},
        {Prompter::Question::OkCancel, Prompter::Cancel},
        {Prompter::Question::AbortRetryIgnore, Prompter::Abort},
        {Prompter::Question::RetryCancel, Prompter::Cancel},
        {Prompter::Question::YesNo, Prompter::No},
    };
    for (const auto& [question, cautious] : cases) {
        std::optional<Prompter::Answer> answer;
        prompter.askLater(&window, question, "A question", &window, [&](Prompter::Answer given) { answer = given; });
        ASSERT_TRUE(AppInstallation::waitFor([] { return visibleBoxSaying("A question") != nullptr; }));
        visibleBoxSaying("A question")->reject();
        ASSERT_TRUE(AppInstallation::waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, cautious) << static_cast<int>(question);
    }

    bool asked = false;
    auto* receiver = new QObject;
    prompter.askLater(&window, Prompter::Question::YesNo, "Gone", receiver, [&](Prompter::Answer) { asked = true; });
    delete receiver;
    AppInstallation::waitFor([] { return false; }, 100);
    EXPECT_EQ(visibleBoxSaying("Gone"), nullptr);
    EXPECT_FALSE(asked);
}

}  // namespace veltrano
