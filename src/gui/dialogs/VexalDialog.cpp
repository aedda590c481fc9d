/*
 * Shows the text read over a VexalLink and sends it changed settings, with one request out at a
 * time. The timer's tick makes the requests, postCompletion brings each result back, and
 * onComplete updates the display and frees the link for the next tick. Texts from the link wait in
 * messages_, under messagesLock_, and hold up polling until they have been read. Closing hides the
 * window at once, but the object lives on until the request or message box still open has ended,
 * or a time limit has passed.
 */
#include "VexalDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "gui/support/ColorableTextBox.h"
#include "gui/support/LanguageManager.h"
#include "core/platform/TimeScale.h"
#include "core/vexal/VexalLink.h"

namespace veltrano {

namespace {
constexpr int kPollPeriodMs = 333;
const int kResolutions[] = {5, 10, 50, 100, 20, 2, 1};
QString text(int id) { return LanguageManager::instance().string(id); }
}  // namespace

VexalDialog::VexalDialog(QWidget* parent, PortOpener& opener, CommHost& host)
    : BaseDialog(parent), link_(std::make_unique<VexalLink>(opener, *this)), host_(host) {
    setWindowFlags(Qt::Window);
    // finishClosing deletes the dialog itself; deletion by Qt on close would not wait for an
    // outstanding request.
    setAttribute(Qt::WA_DeleteOnClose, false);
    display_ = new ColorableTextBox(this);
    setControlId(display_, 1042);
    display_->backColor(0x00000000);
    display_->foreColor(0x0000FFFF);  // yellow
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(40);
    display_->setFont(big);
    display_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    display_->setMinimumSize(360, 180);
    display_->setText(QStringLiteral("****"));
    modeLabel_ = new QLabel(this);
    bitsLabel_ = new QLabel(QStringLiteral("Data Bits"), this);
    resolutionLabel_ = new QLabel(QStringLiteral("Resolution"), this);
    modeBox_ = new QComboBox(this);
    bitsBox_ = new QComboBox(this);
    resolutionBox_ = new QComboBox(this);
    applyButton_ = new QPushButton(QStringLiteral("Apply Changes"), this);
    setControlId(modeBox_, 1044);
    setControlId(bitsBox_, 1046);
    setControlId(resolutionBox_, 1048);
    setControlId(applyButton_, 1049);
    connect(applyButton_, &QPushButton::clicked, this, &VexalDialog::apply);
    auto* layout = new QGridLayout(this);
    layout->addWidget(display_, 0, 0, 1, 3);
    layout->addWidget(modeLabel_, 1, 0);
    layout->addWidget(bitsLabel_, 1, 1);
    layout->addWidget(resolutionLabel_, 1, 2);
    layout->addWidget(modeBox_, 2, 0);
    layout->addWidget(bitsBox_, 2, 1);
    layout->addWidget(resolutionBox_, 2, 2);
    layout->addWidget(applyButton_, 3, 0, 1, 3, Qt::AlignCenter);
    fillChoices();
    translate();
    // The floor of 10 ms keeps a strongly shortened time scale from producing a zero interval,
    // with which the timer would fire without rest.
    auto period = std::max<long long>(10, TimeScale::scaledMs(kPollPeriodMs).count() / 1000);
    timer_.setInterval(static_cast<int>(period));
    connect(&timer_, &QTimer::timeout, this, &VexalDialog::tick);
    closeBound_.setSingleShot(true);
    closeBound_.setInterval(kCloseBoundMs);
    connect(&closeBound_, &QTimer::timeout, this, &VexalDialog::finishClosing);
    show();
    // The target is set before the timer starts, so that even the first request has somewhere to
    // report. If the link does not open, no polling begins and the display keeps its asterisks.
    if (link_->openLink() == 1) {
        link_->setCompletionTarget(this, WM_VEXAL_COMPLETE);
        timer_.start();
    }
}

VexalDialog::~VexalDialog() {
    // Done by hand, ahead of the automatic destruction of members, so that the queue, its lock and
    // the rest still exist for whatever the worker reports last.
    link_.reset();  // its worker reports to this dialog until it has ended
}

// Each entry carries its value as item data, which is what apply reads; the visible text can be
// translated without affecting what is sent.
void VexalDialog::fillChoices() {
    modeBox_->clear();
    modeBox_->addItem(text(171), int('B'));
    modeBox_->addItem(text(172), int('G'));
    bitsBox_->clear();
    for (int bits : {24, 25}) bitsBox_->addItem(QString::number(bits), bits);
    resolutionBox_->clear();
    for (int micrometres : kResolutions)
        resolutionBox_->addItem(QString::asprintf("%01.03f %s", micrometres * 0.001, text(175).toUtf8().constData()),
                                micrometres);
    for (QComboBox* box : {modeBox_, bitsBox_, resolutionBox_}) box->setCurrentIndex(0);
}

void VexalDialog::setupTranslationMap() {
    setTitleStringId(246);
    addToTranslationMap(modeLabel_, 173);
    addToTranslationMap(bitsLabel_, 169);
    addToTranslationMap(resolutionLabel_, 140);
    addToTranslationMap(applyButton_, 180);
}

std::string VexalDialog::catalogueText(int id) { return host_.catalogueText(id); }

// The link reports from its worker as well as from the window thread: the texts queue here and
// show one at a time, and a text already waiting is not queued twice.
void VexalDialog::showMessage(const std::string& text) {
    {
        std::lock_guard<std::mutex> guard(messagesLock_);
        // Only waiting texts are compared. One already on show has left the queue, so the same
        // text can be queued again behind it.
        if (std::find(messages_.begin(), messages_.end(), text) != messages_.end()) return;
        messages_.push_back(text);
    }
    fromLink_.post([this] { showNextMessage(); });
}

void VexalDialog::showNextMessage() {
    // The message box runs an event loop of its own, in which further posted calls arrive here.
    // They return, and the loop below shows their texts one after another.
    if (showingMessage_) return;  // the box on show takes the next one when it closes
    for (;;) {
        std::string text;
        {
            // The lock covers only the queue access. Held while the box is up, it would block the
            // worker in showMessage until the user answered.
            std::lock_guard<std::mutex> guard(messagesLock_);
            if (messages_.empty()) break;
            text = messages_.front();
            messages_.pop_front();
        }
        showingMessage_ = true;
        host_.showMessage(text);  // on the window thread: a box that waits for the user
        showingMessage_ = false;
    }
    // A close asked for while a box was up was left to this point; with a request still out,
    // onComplete ends it instead.
    if (closing_ && busy_ == 0) finishClosing();
}

// A tick that finds a request out or a message unread is simply dropped; the next one tries again,
// so requests never pile up behind a slow link.
void VexalDialog::tick() {
    if (busy_ == 1 || showingMessage_) return;
    {
        std::lock_guard<std::mutex> guard(messagesLock_);
        if (!messages_.empty()) return;  // a message still waits to be read
    }
    ++requestsMade_;
    busy_ = 1;
    if (settingsPending_ == 1) {
        // Settings take the place of one display read. The flag is cleared before the request goes
        // out, so an Apply pressed while it is under way is kept for the next free tick.
        settingsPending_ = 0;
        link_->requestSettings(pendingCode_, pendingBits_, pendingResolution_);
    } else {
        link_->requestDisplayRead();
    }
}

// Both arguments are ignored, since only one request can be out. The work is posted through
// fromLink_ rather than done in the link's call.
void VexalDialog::postCompletion(unsigned, int) {
    fromLink_.post([this] { onComplete(); });
}

void VexalDialog::onComplete() {
    QString current = QString::fromStdString(link_->getDisplayText());
    // The box is touched only when the text has changed; a difference in case alone does not count
    // as one.
    if (current.compare(shownText_, Qt::CaseInsensitive) != 0) {
        shownText_ = current;
        display_->setText(current);
    }
    busy_ = 0;
    if (closing_ && !showingMessage_) finishClosing();
}

// Nothing is sent here: the choice waits for the next free tick, and a second press before then
// replaces the first.
void VexalDialog::apply() {
    pendingCode_ = static_cast<uint8_t>(modeBox_->currentData().toInt() & 0xFF);
    pendingBits_ = static_cast<uint8_t>(bitsBox_->currentData().toInt() & 0xFF);
    pendingResolution_ = static_cast<uint8_t>(resolutionBox_->currentData().toInt() & 0xFF);
    settingsPending_ = 1;
}

// A repeated call does nothing. Stopping the timer means no new request can start, so at most the
// one already out has to be waited for.
void VexalDialog::closeDialog() {
    if (closing_) return;
    closing_ = true;
    timer_.stop();
    hide();
    if (busy_ == 1 || showingMessage_) {
        closeBound_.start();  // the outstanding completion, or the box on show, ends it
        return;
    }
    finishClosing();
}

// Reached from closeDialog, a completion, the last message box or the time limit, in whichever
// order they come; closed_ lets only one through. The completion target is withdrawn first, and
// deletion is deferred because the callers are still running in this object's methods.
void VexalDialog::finishClosing() {
    if (closed_ || showingMessage_) return;  // the box on show finishes it when it closes
    closed_ = true;
    closeBound_.stop();
    link_->setCompletionTarget(nullptr, 0);
    deleteLater();
}

// Escape comes in here and takes the same way out as closing the window.
void VexalDialog::reject() { closeDialog(); }

void VexalDialog::closeEvent(QCloseEvent* event) {
    event->ignore();  // the dialog ends through closeDialog, which waits for its request
    closeDialog();
}

}  // namespace veltrano
