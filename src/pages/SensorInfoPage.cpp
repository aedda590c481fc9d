/*
 * Fills a table of label, value and unit by reading the sensor's fields in the order of
 * SensorInfoTable::readOrder(). getCurrentValues() empties the values and makes the first request;
 * each successful onCommComplete() decodes its reply into rows and schedules the next request,
 * until the sensor type's number of reads is reached. A failed read ends the sequence and leaves
 * the rows filled so far. step_ is the index of the field being awaited, and replies_ keeps the
 * raw replies so that retranslateTable() can rebuild the values without asking the sensor again.
 */
#include "SensorInfoPage.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "contracts/LanguageManager.h"
#include "core/comm/SensorComm.h"
#include "core/fields/SensorInfoTable.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
std::string catalogueText(int id) { return LanguageManager::instance().string(id).toStdString(); }
}  // namespace

SensorInfoPage::SensorInfoPage() {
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
    // The column widths are shares of the viewport, so they follow its own resize events, which
    // also come when a scroll bar appears or goes.
    table_->viewport()->installEventFilter(this);
    // Each cell gets its item here, because retranslateTable() and setValue() use item() without a
    // null check. This must therefore come before the first retranslateTable() below.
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
    const auto& rows = SensorInfoTable::rows();
    for (int row = 0; row < SensorInfoTable::kRows; ++row) {
        const auto& layout = rows[static_cast<size_t>(row)];
        // An id of 0 marks a row without a label or unit.
        table_->item(row, 0)->setText(layout.labelId ? language.string(layout.labelId) : QString());
        table_->item(row, 2)->setText(layout.unitId ? language.string(layout.unitId) : QString());
    }
    // The values are texts of the language too.
    for (const auto& [field, reply] : replies_)
        for (const auto& [row, text] : SensorInfoTable::decode(field, reply, catalogueText)) setValue(row, QString::fromStdString(text));
    // Absent rows have no reply to decode anew, so their text is set separately. During the
    // constructor's call comm() is still null.
    if (absentShown_ && comm())
        for (int row : SensorInfoTable::absentRows(comm()->getSensorType())) setValue(row, language.string(152));
}

bool SensorInfoPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize) fitColumns();
    // The resize is only observed here; the event goes on to its usual handling.
    return SensorPage::eventFilter(watched, event);
}

void SensorInfoPage::fitColumns() {
    int width = table_->viewport()->width();
    table_->setColumnWidth(0, static_cast<int>(width * 0.3));
    table_->setColumnWidth(1, static_cast<int>(width * 0.4));
    table_->setColumnWidth(2, static_cast<int>(width * 0.3));
}

void SensorInfoPage::setValue(int row, const QString& text) { table_->item(row, 1)->setText(text); }

void SensorInfoPage::getCurrentValues() {
    startSequence();
    setBusyCursor(1);
    for (int row = 0; row < SensorInfoTable::kRows; ++row) setValue(row, QString());
    // Old replies must go together with the old values, or a language switch during the new read
    // would bring them back.
    replies_.clear();
    absentShown_ = false;
    step_ = 0;
    showStatus(121);
    // This letter must be the first of readOrder(): onCommComplete() files the reply under the
    // letter at step_, not under the one requested here.
    requestRead('D');
}

// The table is read-only, so leaving the page has nothing to write and just ends the sequence.
void SensorInfoPage::setNewValues() { stopSequence(); }

void SensorInfoPage::onCommComplete(int result) {
    const std::string& order = SensorInfoTable::readOrder();
    if (step_ >= static_cast<int>(order.size())) return;  // a completion after the table is complete
    char field = order[static_cast<size_t>(step_)];
    if (result == 1) {
        replies_[field] = comm()->getReply();
        for (const auto& [row, text] : SensorInfoTable::decode(field, comm()->getReply(), catalogueText))
            setValue(row, QString::fromStdString(text));
        int type = comm()->getSensorType();
        if (step_ + 1 == SensorInfoTable::readsFor(type)) {
            absentShown_ = true;
            for (int row : SensorInfoTable::absentRows(type)) setValue(row, LanguageManager::instance().string(152));
            // Jumps to the last index so that the increment below reaches the end. If a type needs
            // 9 reads of an order of 14, the reply at step 8 sets step_ to 13, then 14, and the
            // finishing branch runs.
            step_ = static_cast<int>(order.size()) - 1;
        }
        ++step_;
        if (step_ >= static_cast<int>(order.size())) {
            showStatus(126);
            setBusyCursor(0);
            stopSequence();
        } else {
            char next = order[static_cast<size_t>(step_)];
            // The letter is captured by value because the local variable is gone when the pause
            // ends.
            pauseThen(100, [this, next] { requestRead(static_cast<uint8_t>(next)); });
        }
    } else {
        setBusyCursor(0);
        stopSequence();
        // The field letter is passed as its character code, 'D' as 68; the unsigned char keeps it
        // from becoming negative.
        setStatusText(123, {static_cast<long long>(static_cast<unsigned char>(field))});
    }
    setLinkLed(result);
    postStatusText();
}

}  // namespace veltrano
