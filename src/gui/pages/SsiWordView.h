#pragma once

#include <QWidget>
#include <optional>

#include "core/fields/SsiWordLayout.h"

class QLabel;

namespace veltrano {

// The SSI word that the output page's settings make, drawn as a row of bits (one box a clock,
// coloured by the part it carries, with its tag) and summed up below: clocks, code, direction,
// mode, size of one count and which clocks carry which part. Empty while a setting is unknown.
class SsiWordView : public QWidget {
    Q_OBJECT
public:
    explicit SsiWordView(QWidget* parent = nullptr);

    void showWord(const std::optional<SsiWordLayout>& word);
    const std::optional<SsiWordLayout>& word() const { return word_; }
    // The summary as the user reads it, one fact a line.
    QString summary() const;
    void retranslate();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rowHeight() const;

    std::optional<SsiWordLayout> word_;
    QLabel* summary_;
};

}  // namespace veltrano
