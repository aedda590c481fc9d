#include "SensorInfoPage.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/link/LinkOwnership.h"
#include "gui/link/MainWindowMessages.h"
#include "gui/support/LanguageManager.h"
#include "gui/support/Prompter.h"
#include "core/text/HexValue.h"
#include "core/comm/SensorComm.h"
#include "core/fields/FieldCatalogue.h"
#include "core/fields/SensorInfoTable.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
// Steps after the read steps: the word written back, stored, and read again to show it.
constexpr int kPutBackWrite = 20;
constexpr int kPutBackStore = 21;
constexpr int kPutBackCheck = 22;

std::string catalogueText(int id) { return LanguageManager::instance().string(id).toStdString(); }
std::string wordText(int word) { return TextFormat::printf("%06X", word); }
}  // namespace

SensorInfoPage::SensorInfoPage(Prompter& prompter, PutBackLedger& putBacks) : prompter_(prompter), putBacks_(putBacks) {
    table_ = new QTableWidget(SensorInfoTable::kRows, 3, this);
    setControlId(table_, 1000);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setShowGrid(true);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionsClickable(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->viewport()->installEventFilter(this);
    for (int row = 0; row < SensorInfoTable::kRows; ++row)
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem();
            item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            table_->setItem(row, column, item);
        }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(table_);
    retranslateTable();
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this, &SensorInfoPage::retranslateTable);
}

void SensorInfoPage::retranslateTable() {
    const auto& language = LanguageManager::instance();
    table_->setHorizontalHeaderLabels({language.string(111), language.string(112), language.string(113)});
    table_->setToolTip(language.string(499));
    const auto& rows = SensorInfoTable::rows();
    for (int row = 0; row < SensorInfoTable::kRows; ++row) {
        const auto& layout = rows[static_cast<size_t>(row)];
        table_->item(row, 0)->setText(layout.labelId ? language.string(layout.labelId) : QString());
    }
    showUnits();
    // The values are texts of the language too.
    for (const auto& [field, reply] : replies_)
        for (const auto& [row, text] : SensorInfoTable::decode(field, reply, catalogueText)) setValue(row, QString::fromStdString(text));
}

bool SensorInfoPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize) fitColumns();
    return SensorPage::eventFilter(watched, event);
}

void SensorInfoPage::fitColumns() {
    int width = table_->viewport()->width();
    table_->setColumnWidth(0, static_cast<int>(width * 0.3));
    table_->setColumnWidth(1, static_cast<int>(width * 0.4));
    table_->setColumnWidth(2, static_cast<int>(width * 0.3));
}

void SensorInfoPage::setValue(int row, const QString& text) { table_->item(row, 1)->setText(text); }

// The rows the sensor's type lacks say so once read, without a unit after it.
void SensorInfoPage::showUnits() {
    int type = absentShown_ && comm() ? comm()->getSensorType() : -1;  // -1: no row is absent
    for (int row = 0; row < SensorInfoTable::kRows; ++row) {
        int unit = SensorInfoTable::unitId(row, type);
        table_->item(row, 2)->setText(unit ? LanguageManager::instance().string(unit) : QString());
    }
    if (type >= 0)
        for (int row : SensorInfoTable::absentRows(type)) setValue(row, LanguageManager::instance().string(152));
}

void SensorInfoPage::getCurrentValues() {
    startSequence();
    setBusyCursor(1);
    for (int row = 0; row < SensorInfoTable::kRows; ++row) setValue(row, QString());
    replies_.clear();
    absentShown_ = false;
    showUnits();
    step_ = 0;
    reads_.emplace(comm()->getSensorType());
    showStatus(121);
    requestRead(static_cast<uint8_t>(reads_->start().field));
}

void SensorInfoPage::setNewValues() { stopSequence(); }

void SensorInfoPage::onCommComplete(const RequestCompletion& completion) {
    int result = completion.result;
    if (step_ >= kPutBackWrite) {
        putBackStep(result, completion.reply);
    } else if (reads_ && !reads_->finished()) {
        readStep(result, completion.reply);
    } else {
        return;  // a completion after the table is complete
    }
    setLinkLed(result);
    postStatusText();
}

void SensorInfoPage::readStep(int result, const std::string& reply) {
    InfoReadSequence::Step next = reads_->advance(result, result == 1 ? reply : std::string());
    if (next.kind == InfoReadSequence::Step::Kind::Failed) {
        endSequence(123, {static_cast<long long>(static_cast<unsigned char>(next.field))});
        return;
    }
    replies_ = reads_->replies();
    for (const auto& [row, text] : reads_->lastValues(catalogueText)) setValue(row, QString::fromStdString(text));
    if (next.kind == InfoReadSequence::Step::Kind::Finished) {
        absentShown_ = true;
        showUnits();
        tableRead();
        return;
    }
    pauseThen(static_cast<unsigned long>(next.pauseMs), [this, field = next.field] { requestRead(static_cast<uint8_t>(field)); });
}

void SensorInfoPage::endSequence(int stringId, std::vector<FormatArg> args) {
    setBusyCursor(0);
    stopSequence();
    setStatusText(stringId, std::move(args));
}

// Only the magnet position page sets the continuous-output flag, and it takes it away again
// when it is left: a word read with the flag is left from a put-back that did not happen. With
// the flag stored the sensor streams positions after each start instead of answering.
void SensorInfoPage::tableRead() {
    int word = static_cast<int>(hexToValue(replies_['D']) & 0xFFFFFF);
    sensor_ = PutBackLedger::Sensor{replies_['F'], comm()->getVersion()};
    std::optional<int> pending = putBacks_.pendingWord(sensor_);
    if (!(word & FieldCatalogue::kContinuousOutputFlag)) {
        if (pending) putBacks_.forget(sensor_);  // put back meanwhile, by other means
        endSequence(126);
    } else if (FieldCatalogue::storeCommand(comm()->getSensorType()) == 0) {
        endSequence(447);
    } else if (pending) {
        putBack(*pending);  // the word the magnet position page read before it set the flag
    } else {
        setStatusText(445);
        // Asked from an event of its own, not from inside the completion of the last read.
        pauseThen(100, [this, word] { offerPutBack(word); });
    }
}

void SensorInfoPage::offerPutBack(int word) {
    setBusyCursor(0);  // the question takes input
    int withoutFlag = word & ~FieldCatalogue::kContinuousOutputFlag;
    unsigned long tenure = linkOwnership()->tenure();
    // The question waits for the user without a loop of its own.
    prompter_.askLater(MainWindowMessages::mainWindowWidget(), Prompter::Question::YesNo,
                       LanguageManager::instance().format(CatalogueMessage(444, {wordText(word), wordText(withoutFlag)})),
                       this, [this, tenure, withoutFlag](Prompter::Answer answer) {
                           // Meanwhile the link may have changed hands (a reconnect, another
                           // page): nothing is written then.
                           if (!sequenceRunning() || linkOwnership()->tenure() != tenure ||
                               linkOwnership()->holder() != this)
                               return;
                           if (answer != Prompter::Yes) {
                               endSequence(445);
                               postStatusText();
                               return;
                           }
                           setBusyCursor(1);
                           putBack(withoutFlag);
                           postStatusText();
                       });
}

void SensorInfoPage::putBack(int word) {
    putBackWord_ = word;
    step_ = kPutBackWrite;
    setStatusText(442, {wordText(word)});
    requestWrite('D', wordText(word));
}

// The ledger lets go of the word only once the sensor has stored it.
void SensorInfoPage::putBackStep(int result, const std::string& reply) {
    if (result != 1) {
        endSequence(446);
        return;
    }
    switch (step_) {
    case kPutBackWrite:
        pauseThen(250, [this] {
            step_ = kPutBackStore;
            commitParameters();
        });
        break;
    case kPutBackStore:
        putBacks_.forget(sensor_);
        pauseThen(500, [this] {
            step_ = kPutBackCheck;
            requestRead('D');
        });
        break;
    case kPutBackCheck:
        replies_['D'] = reply;
        for (const auto& [row, text] : SensorInfoTable::decode('D', reply, catalogueText))
            setValue(row, QString::fromStdString(text));
        if (static_cast<int>(hexToValue(reply) & 0xFFFFFF) == putBackWord_) endSequence(443, {wordText(putBackWord_)});
        else endSequence(446);
        break;
    default: break;
    }
}

}  // namespace veltrano
