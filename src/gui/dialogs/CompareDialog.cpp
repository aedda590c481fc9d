/*
 * Reads the sensor's fields, shows them beside those of a backup file, and on request writes the
 * differing ones to the sensor and checks the result. Reading, writing and proof are each driven
 * by a sequence object that hands out one step at a time: the run method gives the step to
 * after(), which waits, sends one request and passes the answer to a callback that advances the
 * sequence. They share one timer, one pair of callbacks and one expected ticket, so they must not
 * overlap. busy_ covers such a chain up to its last message, and asking_ covers an open question
 * or file box.
 */
#include "CompareDialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/fields/FieldCatalogue.h"
#include "core/files/AtomicFileWriter.h"
#include "core/files/FileMessage.h"
#include "core/platform/TimeScale.h"
#include "core/text/TextFormat.h"
#include "gui/link/LinkOwnership.h"
#include "gui/pages/SensorPage.h"

namespace veltrano {

namespace {
QString text(int id) { return LanguageManager::instance().string(id); }
// Also handed to the comparison and report functions, which look up their texts by id through it.
std::string textOf(int id) { return text(id).toStdString(); }
QString catalogue(const CatalogueMessage& message) { return LanguageManager::instance().format(message); }
}  // namespace

CompareDialog::CompareDialog(QWidget* parent, LinkOwnership* link, const QString& path, Prompter& prompter)
    : BaseDialog(parent), link_(link), comm_(link->comm()), path_(path), prompter_(prompter) {
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    table_ = new QTableWidget(0, 4, this);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // The two sides share the width; the configuration word's parts go one to a line.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    table_->setWordWrap(true);
    save_ = new QPushButton(this);
    write_ = new QPushButton(this);
    close_ = new QPushButton(this);
    connect(save_, &QPushButton::clicked, this, &CompareDialog::saveReport);
    connect(write_, &QPushButton::clicked, this, &CompareDialog::writeDifferingFields);
    connect(close_, &QPushButton::clicked, this, &CompareDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save_);
    buttons->addStretch();
    buttons->addWidget(write_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    resize(900, 480);
    pause_.setSingleShot(true);
    pause_.setTimerType(Qt::PreciseTimer);
    // The request goes out when the pause ends. Its ticket is stored after the send returns, so
    // the completion must not arrive from within that call.
    connect(&pause_, &QTimer::timeout, this, [this] { expected_ = pendingSend_(); });
    translate();
    // Busy before anything has been sent: a close asked for before start() runs is then noted
    // rather than carried out.
    setBusy(true);
}

// Requests name this dialog as the one to answer, so the link must let go of it before it is
// destroyed.
CompareDialog::~CompareDialog() { link_->forget(this); }

void CompareDialog::setupTranslationMap() {
    addToTranslationMap(save_, 547);
    addToTranslationMap(write_, 548);
    addToTranslationMap(close_, 500);
    setWindowTitle(LanguageManager::instance().format(CatalogueMessage(549, {QFileInfo(path_).fileName().toStdString()})));
    table_->setHorizontalHeaderLabels({text(540), text(541), text(546), QFileInfo(path_).fileName()});
}

void CompareDialog::open() {
    // Queued, so that start() runs from the event loop after open() has returned; it may put up a
    // message over this dialog at once.
    QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
    BaseDialog::open();
}

// Closing waits for the request under way; once writing has begun it runs to its proof, then the
// dialog closes (also when nobody is there to close it: the program is ending).
void CompareDialog::reject() {
    if (busy_) {
        // runRead() sees the flag at its next step and ends the read early; runWrite() and
        // runProof() do not look at it. The close itself then comes from setBusy(false).
        closeAsked_ = true;
        return;
    }
    BaseDialog::reject();
}

// Save and write depend on rows_, so showRows() has to run before the call that ends the busy
// state.
void CompareDialog::setBusy(bool busy) {
    busy_ = busy;
    setBusyCursor(busy ? 1 : 0);
    save_->setEnabled(!busy && !rows_.empty());
    write_->setEnabled(!busy && !FieldComparison::differingFields(rows_).empty());
    close_->setEnabled(!busy || (!writes_ && !proof_));
    // Queued, so that the callbacks now running return before the dialog closes. It calls the base
    // class, since the decision to close has already been made.
    if (!busy && closeAsked_) QMetaObject::invokeMethod(this, [this] { BaseDialog::reject(); }, Qt::QueuedConnection);
}

void CompareDialog::start() {
    if (auto problem = BackupFile::loadForCompare(path_.toStdString(), &file_)) {
        // Without a file to compare, the sensor is not asked for anything and the dialog closes
        // once the message is answered.
        prompter_.tell(this, catalogue(*problem), this, [this] {
            setBusy(false);
            BaseDialog::reject();
        });
        return;
    }
    readSensor();
}

// Runs at the start and again after a failed write, when the table must show what the sensor holds
// by then.
void CompareDialog::readSensor() {
    note_->setText(text(550));
    setBusy(true);
    reads_.emplace(TransferSequence::Mode::Backup, comm_->getSensorType());
    runRead(reads_->start());
}

// Holds one request at a time: a second call before the answer would overwrite both callbacks.
// QTimer takes milliseconds, so the scaled count is divided by 1000 and the rest dropped; a count
// of 1999 waits 1 ms.
void CompareDialog::after(int pauseMs, std::function<RequestTicket()> send, std::function<void(int, const std::string&)> then) {
    then_ = std::move(then);
    pendingSend_ = std::move(send);
    pause_.start(static_cast<int>(TimeScale::scaledMs(pauseMs).count() / 1000));
}

void CompareDialog::linkRequestComplete(const RequestCompletion& completion) {
    // An answer to a request no longer waited for carries another ticket and is dropped.
    if (completion.ticket != expected_) return;
    expected_ = 0;
    // A write completes even when the port has gone; the link's error flag tells.
    then_(completion.result == 1 && comm_->getCommError() == 0 ? 1 : 0, completion.reply);
}

// Each call handles one step and returns; the answer calls it again with the next one, so the
// window stays responsive between fields.
void CompareDialog::runRead(const TransferSequence::Step& step) {
    using Kind = TransferSequence::Step::Kind;
    if (step.kind == Kind::Failed) {
        // The cast through unsigned char keeps a field code above 127 from turning negative where
        // char is signed. The table stays as it was; after a first read rows_ is empty, so save
        // and write remain disabled.
        CatalogueMessage failed(123, {(long long)static_cast<unsigned char>(step.field)});
        note_->setText(catalogue(failed));
        prompter_.tell(this, catalogue(failed), this, [this] { setBusy(false); });
        return;
    }
    // A close asked for meanwhile takes the same way out, with the values read so far.
    if (step.kind == Kind::Finished || closeAsked_) {
        sensor_ = reads_->values();
        showRows();
        setBusy(false);
        return;
    }
    // Copied, because the callbacks run after this call has returned, when the step may no longer
    // exist.
    char field = step.field;
    after(step.pauseMs, [this, field] { return link_->requestRead(this, static_cast<uint8_t>(field)); },
          [this](int succeeded, const std::string& reply) { runRead(reads_->advance(succeeded, reply)); });
}

void CompareDialog::showRows() {
    // The sensor is the left side and the file the right, matching the last two table columns.
    rows_ = FieldComparison::compare(comm_->getSensorType(), sensor_, file_, textOf);
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int index = 0; index < static_cast<int>(rows_.size()); ++index) {
        const auto& row = rows_[static_cast<size_t>(index)];
        // Puts the raw text in brackets behind the decoded one and each part on its own line: "A;
        // B" with raw "03" becomes "A", then "B  [03]".
        auto withRaw = [](const std::string& decoded, const std::string& raw) {
            QString shown = QString::fromStdString(raw.empty() ? decoded : decoded + "  [" + raw + "]");
            return shown.replace(QStringLiteral("; "), QStringLiteral("\n"));
        };
        const QString cells[] = {QString(QChar(row.field)), QString::fromStdString(row.name), withRaw(row.left, row.leftRaw),
                                 withRaw(row.right, row.rightRaw)};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (row.differs) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setBackground(QColor(0xfd, 0xe2, 0xc8));
            }
            // The table takes ownership and deletes the item it replaces, so filling it again
            // leaks nothing.
            table_->setItem(index, column, item);
        }
    }
    // Has to follow the filling, as the heights depend on the line breaks in the cells.
    table_->resizeRowsToContents();
    std::string differing = FieldComparison::differingFields(rows_);
    note_->setText(differing.empty() ? text(542)
                                     : text(543) + " " + QString::fromStdString(FieldCatalogue::listed(differing)));
    recordCheck(textOf(603), note_->text().toStdString());
}

// Replaces the earlier record as a whole and copies the differing rows, so rows_ must already be
// up to date.
void CompareDialog::recordCheck(const std::string& titlePattern, const std::string& outcome) {
    std::string fileName = QFileInfo(path_).fileName().toStdString();
    check_ = SetupReport::LastCheck{TextFormat::format(titlePattern, {fileName}), outcome, textOf(546), fileName, {}};
    for (const auto& row : rows_)
        if (row.differs) check_->differing.push_back(row);
}

void CompareDialog::saveReport() {
    if (asking_) return;
    // The file box returns at once and answers later. Until then the flag holds back a second box
    // and a start of writing; it is cleared even when no file was chosen.
    asking_ = true;
    prompter_.chooseFileLater(this, Prompter::FileAction::Save, text(553), QStringLiteral("html"), QString(), this,
                              [this](std::optional<QString> path) {
                                  asking_ = false;
                                  if (path) writeReport(*path);
                              });
}

void CompareDialog::writeReport(const QString& path) {
    std::string page = FieldComparison::html(rows_, windowTitle().toStdString(), textOf(546),
                                             QFileInfo(path_).fileName().toStdString(), textOf);
    if (int error = AtomicFileWriter::write(path.toStdString(), page))
        prompter_.tell(this, catalogue(FileMessage::of(192, path.toStdString(), error)), nullptr);
}

// The file must be one a restore would take: a field missing or garbled is never written.
void CompareDialog::writeDifferingFields() {
    std::string fields = FieldComparison::differingFields(rows_);
    if (busy_ || asking_ || fields.empty()) return;
    BackupFile::Values checked;
    // Loaded anew, because file_ has so far passed the loader for comparing and not the one for
    // restoring.
    if (auto problem = BackupFile::loadForRestore(path_.toStdString(), comm_->getSensorType(), &checked)) {
        prompter_.tell(this, catalogue(*problem), nullptr);
        return;
    }
    asking_ = true;
    // The question gives the number of fields, one character each: "DAL" asks about 3. Fields and
    // values are captured by copy, so what is written is what was asked about.
    prompter_.askLater(this, Prompter::Question::YesNo, catalogue(CatalogueMessage(551, {(long long)fields.size()})), this,
                       [this, fields, checked](Prompter::Answer answer) {
                           asking_ = false;
                           // Time has passed since the question was put, so the state is tested
                           // again.
                           if (answer != Prompter::No && !busy_ && !closeAsked_) startWrites(fields, checked);
                       });
}

void CompareDialog::startWrites(const std::string& fields, const BackupFile::Values& checked) {
    // Writing and proof both take their values from file_, so it must hold the checked content
    // before the first step.
    file_ = checked;
    setBusy(true);
    writes_.emplace(FieldSequence::writing(fields, comm_->getSensorType()));
    runWrite(writes_->start());
}

void CompareDialog::runWrite(const FieldSequence::Step& step) {
    using Kind = FieldSequence::Step::Kind;
    switch (step.kind) {
    case Kind::Failed: {
        CatalogueMessage told(170, {(long long)static_cast<unsigned char>(step.field)});
        // A failed store command is known by its field code and gets a message of its own, without
        // the list of fields written.
        bool store = step.field == FieldCatalogue::storeCommand(comm_->getSensorType());
        if (!store) written_.empty() ? told.add(323) : told.add(554, {FieldCatalogue::listed(written_)});
        // Dropped before readSensor() calls setBusy(), which lets Close work while neither writes_
        // nor proof_ is set.
        writes_.reset();
        prompter_.tell(this, catalogue(store ? CatalogueMessage(362) : told), this, [this] { readSensor(); });
        return;
    }
    case Kind::Finished:
        writes_.reset();
        // Answered writes are not taken as proof: the sensor is read again and held against file_.
        proof_.emplace(comm_->getSensorType(), file_);
        note_->setText(text(534));
        runProof(proof_->start());
        return;
    default: break;
    }
    char field = step.field;
    bool store = step.kind == Kind::Store;
    // The store command carries no data; a field gets its value from the file.
    std::string data = store ? std::string() : file_[static_cast<unsigned char>(field)];
    after(step.pauseMs, [this, field, data] { return link_->requestWrite(this, static_cast<uint8_t>(field), data); },
          [this, field, store](int succeeded, const std::string&) {
              // Counts a field once its write has succeeded; the store command is not a field and
              // stays out.
              if (succeeded && !store) written_ += field;
              runWrite(writes_->advance(succeeded));
          });
}

void CompareDialog::runProof(const ProofSequence::Step& step) {
    using Kind = ProofSequence::Step::Kind;
    if (step.kind == Kind::Finished || step.kind == Kind::Failed) {
        // The link is asked about the power cycle only where RTS switches the power; otherwise the
        // outcome is told that none took place.
        CatalogueMessage told = proof_->outcome(step, rtsSwitchesPower_ && comm_->connectCycledPower(), CatalogueMessage(552));
        sensor_ = proof_->held();
        // The outcome and the values held are taken from the sequence before it is dropped.
        proof_.reset();
        showRows();
        // Must follow showRows(), which has just recorded a plain comparison; the outcome of the
        // proof replaces it.
        recordCheck(textOf(604), catalogue(told).toStdString());
        // Busy until the message is answered, so the buttons stay off under it; a close asked for
        // during the writing then takes effect.
        prompter_.tell(this, catalogue(told), this, [this] { setBusy(false); });
        return;
    }
    bool connect = step.kind == Kind::Connect;
    char field = step.field;
    after(step.pauseMs,
          [this, connect, field] { return connect ? link_->requestConnect(this) : link_->requestRead(this, static_cast<uint8_t>(field)); },
          [this](int succeeded, const std::string& reply) { runProof(proof_->advance(succeeded, reply)); });
}

}  // namespace veltrano
