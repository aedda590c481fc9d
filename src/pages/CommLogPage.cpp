#include "CommLogPage.h"

#include <QListView>
#include <QPushButton>
#include <QResizeEvent>

#include "CommLogModel.h"
#include "MainWindowMessages.h"
#include "contracts/LanguageManager.h"
#include "contracts/Prompter.h"
#include "core/comm/SensorComm.h"
#include "core/files/AtomicFileWriter.h"
#include "core/files/FileMessage.h"
#include "core/text/TextFormat.h"

namespace veltrano {

namespace {
constexpr int kListWidth = 330;  // the list keeps its width; the buttons stand beside it
}

CommLogPage::CommLogPage(Prompter& prompter) : prompter_(prompter) {
    list_ = new QListView(this);
    setControlId(list_, 1032);
    model_ = new CommLogModel(this);
    list_->setModel(model_);
    list_->setUniformItemSizes(true);  // rows are not measured one by one: a million lines stay quick
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    list_->setFont(fixed);
    clear_ = new QPushButton(QStringLiteral("Clear"), this);
    save_ = new QPushButton(QStringLiteral("Save To Disk"), this);
    setControlId(clear_, 1033);
    setControlId(save_, 1034);
    connect(clear_, &QPushButton::clicked, this, &CommLogPage::clearLog);
    connect(save_, &QPushButton::clicked, this, &CommLogPage::saveToDisk);
    translate();
}

void CommLogPage::makeDialog(QWidget* parent, SensorComm* data) {
    SensorPage::makeDialog(parent, data);
    log_ = data ? data->getLog() : nullptr;
}

void CommLogPage::setupTranslationMap() {
    addToTranslationMap(clear_, 189);
    addToTranslationMap(save_, 190);
}

void CommLogPage::resizeEvent(QResizeEvent* event) {
    SensorPage::resizeEvent(event);
    // The list sits in the top-left corner, keeps its width and takes the page's full height.
    int width = std::min(kListWidth + 40, std::max(kListWidth, event->size().width() - 180));
    list_->setGeometry(10, 10, width, event->size().height() - 20);
    clear_->setGeometry(width + 30, 30, 130, 46);
    save_->setGeometry(width + 30, 86, 130, 46);
}

void CommLogPage::getCurrentValues() {
    if (!log_) return;
    model_->setLines(log_->lines());
    list_->scrollToBottom();
}

void CommLogPage::clearLog() {
    if (log_) log_->clear();
    getCurrentValues();
}

int CommLogPage::saveTo(const QString& path) const {
    std::string content;
    size_t size = 0;
    for (const auto& line : model_->lines()) size += line.size() + 2;
    content.reserve(size);
    for (const auto& line : model_->lines()) content.append(line).append("\r\n");
    return AtomicFileWriter::write(path.toStdString(), content);
}

void CommLogPage::saveToDisk() {
    auto path = prompter_.chooseFile(MainWindowMessages::mainWindowWidget(), Prompter::FileAction::Save,
                                     LanguageManager::instance().string(191), QStringLiteral("txt"));
    if (!path) return;
    if (int error = saveTo(*path)) {
        prompter_.message(MainWindowMessages::mainWindowWidget(),
                          LanguageManager::instance().format(FileMessage::of(192, path->toStdString(), error)));
    }
}

}  // namespace veltrano
