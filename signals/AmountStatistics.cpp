/*
 * Counts the channels of each configured connection by type and shows the result in a dialog.
 * ComputeAmountStatistics walks the global connection table and returns finished cell texts with
 * the totals; TForm13 builds its fields and grid once and refills them from a new computation
 * whenever it is shown. Cells, column heads and widths are matched by position alone, so a change
 * to one column has to be made in all of them.
 */
#include "signals/AmountStatistics.h"

#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

// Zero gives an empty cell, so that only the channel types a connection has stand out in its row.
std::string countText(int n) {
    return n == 0 ? std::string() : std::to_string(n);
}

std::string fixed4(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

QString labelText(int key) {
    return toQString(LangText(LangSection::Label, key) + ": ", CurrentLang, UiCharset);
}

}  // namespace

// The order is that of the cells pushed in ComputeAmountStatistics, and the number must stay
// kAmountColumnCount: the constructor sets one column head for each entry.
const std::vector<std::string>& AmountStatisticsHeaders() {
    static const std::vector<std::string> headers = {"No.",    "Port",  "Bytes",  "AI",    "DI",
                                                     "String", "Total", "PLC_IP", "PC_IP", "Slot",
                                                     "Style",  "TBase", "gotoIP", "Note"};
    return headers;
}

TAmountStatistics ComputeAmountStatistics() {
    // Comes first, before the table is read; the counts below rest on the channel flags and frame
    // sizes it finds there.
    FinishConnectionEdit();
    TAmountStatistics stats;
    double smallest = 0;
    bool any = false;
    // Entry 0 is not a connection; they start at 1. The count is held to what the table really
    // has, and an empty table gives -1, so the loop does not run.
    const int count = std::min<int>(ConnectionCount, static_cast<int>(Connections.size()) - 1);
    for (int k = 1; k <= count; ++k) {
        const TConnection& c = Connections[k];
        int numbers = 0, bits = 0, texts = 0;
        const int channels = std::min<int>(c.ChannelCount, static_cast<int>(c.Channels.size()) - 1);
        for (int ch = 1; ch <= channels; ++ch) {
            // The string flag is tested first, so a channel with both flags set counts as text
            // only and each channel is counted once.
            if (c.Channels[ch].IsString)
                ++texts;
            else if (c.Channels[ch].IsBit)
                ++bits;
            else
                ++numbers;
        }
        stats.NumberTotal += numbers;
        stats.BitTotal += bits;
        stats.TextTotal += texts;
        // The first connection sets the value whatever it is; starting from 0 without `any`, no
        // positive period could ever be smaller. Periods 0.5 and 0.2 end in "0.2000".
        if (!any || c.PeriodMs < smallest) smallest = c.PeriodMs;
        any = true;
        const auto& g = c.GotoAddress;
        const std::string gotoIp = std::to_string(g[0]) + "." + std::to_string(g[1]) + "." +
                                   std::to_string(g[2]) + "." + std::to_string(g[3]);
        // Fourteen cells in the order of the headers. The byte count leaves out the frame header,
        // so a ring frame of kFrameHeaderBytes + 100 shows as 100.
        stats.Rows.push_back({std::to_string(k), std::to_string(c.Number),
                              std::to_string(static_cast<int>(c.RingFrameBytes) - kFrameHeaderBytes),
                              countText(numbers), countText(bits), countText(texts),
                              countText(numbers + bits + texts), c.PlcAddress, c.ServerAddress,
                              std::to_string(c.CpuSlot), std::to_string(c.Kind), fixed4(c.PeriodMs), gotoIp,
                              c.Note});
    }
    // Without connections there is no smallest period to show.
    stats.SmallestPeriod = any ? fixed4(smallest) : std::string();
    stats.FrameBytes = AllFramesSize;
    return stats;
}

TForm13::TForm13(QWidget* parent) : QDialog(parent) {
    setObjectName("Form13");
    resize(760, 491);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Makes one read-only field and adds its row to the form; the rows appear in the order of the
    // calls.
    auto edit = [this, form](const QString& label) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        form->addRow(label, e);
        return e;
    };
    connections_ = edit(labelText(818));
    period_ = edit(labelText(12));
    frame_ = new QLineEdit(this);
    frame_->setReadOnly(true);
    // This label is built by hand because its text comes from the caption table, where the other
    // rows take theirs from labelText. The caption set keeps a setter for it, holding the bare
    // pointer; label and set both belong to the dialog.
    auto* frameLabel = new QLabel(this);
    captions_.add([frameLabel](const QString& caption) { frameLabel->setText(caption); }, kAmountStatisticsCaptions,
                  0, "HMI frame length", ": ");
    form->addRow(frameLabel, frame_);
    numbers_ = edit(labelText(819));
    bits_ = edit(labelText(52));
    texts_ = edit(labelText(48));
    total_ = edit(labelText(820));
    column->addLayout(form);
    grid_ = new QTableWidget(this);
    grid_->setColumnCount(kAmountColumnCount);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(15);
    // The column heads follow the frame length's caption in the table entry, one a line.
    const std::vector<std::string>& heads = AmountStatisticsHeaders();
    // Caption place 0 belongs to the frame length, so column c takes place 1 + c: "No." is 1 and
    // "Note" is 14. The English head is passed along with it.
    for (int c = 0; c < static_cast<int>(heads.size()); ++c) {
        auto* head = new QTableWidgetItem;
        grid_->setHorizontalHeaderItem(c, head);
        captions_.add([head](const QString& caption) { head->setText(caption); }, kAmountStatisticsCaptions, 1 + c,
                      heads[static_cast<size_t>(c)].c_str());
    }
    // One width fewer than there are columns: the last, the note, takes the room that is left.
    const int widths[kAmountColumnCount - 1] = {30, 38, 38, 38, 38, 38, 38, 90, 90, 35, 38, 60, 90};
    for (int i = 0; i < kAmountColumnCount - 1; ++i) grid_->setColumnWidth(i, widths[i]);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->horizontalHeader()->setMinimumSectionSize(30);
    column->addWidget(grid_, 1);
}

void TForm13::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Goes through the captions registered in the constructor, the frame length's label and the
    // column heads; the grid's contents are not computed again.
    if (event->type() == QEvent::LanguageChange) captions_.apply();
}

void TForm13::showEvent(QShowEvent* event) {
    // Filled before the base class handles the event, so the dialog comes up with current figures
    // each time it is shown.
    FormShow();
    QDialog::showEvent(event);
}

void TForm13::FormShow() {
    setWindowTitle(toQString(MessageBoxText(LangSection::Popu, 48), CurrentLang, UiCharset));
    const TAmountStatistics stats = ComputeAmountStatistics();
    // Rows beyond the new count are dropped with their items. In those that stay, setItem replaces
    // and deletes the old item, so a refill does not pile them up.
    grid_->setRowCount(static_cast<int>(stats.Rows.size()));
    for (int r = 0; r < static_cast<int>(stats.Rows.size()); ++r)
        for (int c = 0; c < kAmountColumnCount; ++c) {
            auto* item = new QTableWidgetItem(toQString(stats.Rows[r][c], CurrentLang, UiCharset));
            // Columns 7, 8 and 13 are the two addresses and the note; the others are centred.
            const bool leftAligned = c == 7 || c == 8 || c == 13;
            item->setTextAlignment(leftAligned ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
            grid_->setItem(r, c, item);
        }
    numbers_->setText(QString::number(stats.NumberTotal));
    bits_->setText(QString::number(stats.BitTotal));
    texts_->setText(QString::number(stats.TextTotal));
    // The sum of the three totals, which equals the "Total" column added up, since each channel
    // has exactly one type.
    total_->setText(QString::number(stats.NumberTotal + stats.BitTotal + stats.TextTotal));
    connections_->setText(QString::number(ConnectionCount));
    period_->setText(QString::fromStdString(stats.SmallestPeriod));
    frame_->setText(QString::number(stats.FrameBytes));
}

}  // namespace qor
