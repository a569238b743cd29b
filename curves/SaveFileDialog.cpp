#include "curves/SaveFileDialog.h"

#include <QFile>

#include <atomic>
#include <utility>

#include "datasources/MessageBoxHook.h"
#include "model/FileRoadTexts.h"
#include "platform/FileWriter.h"

namespace qor {

namespace {

std::atomic<int> SaveDialogsMade{0};

TSaveFileAnswer& answerInUse() {
    static TSaveFileAnswer answer;
    return answer;
}

// Tells the refusal owned by the dialog; true when the name was refused.
bool RefusedAsHeldOpen(QWidget* owner, const QString& name, const void* writer) {
    const std::string refusal = HeldOpenRefusal(SaveFileNameBytes(name), writer);
    if (refusal.empty()) return false;
    ShowMessageBox(reinterpret_cast<TOwnerWindow>(owner), MessageBoxText(LangSection::Message, 0), refusal,
                   TMessageIcon::Warning);
    return true;
}

}  // namespace

std::string SaveFileNameBytes(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

std::string HeldOpenRefusal(const std::string& fileName, const void* writer) {
    TWriteOutcome outcome;
    if (!IsHeldOpen(fileName, &outcome.Held, writer)) return {};
    outcome.Step = TWriteStep::HeldOpen;
    outcome.FileName = fileName;
    return FileWriteMessage(outcome);
}

void SetSaveFileAnswer(TSaveFileAnswer answer) {
    answerInUse() = std::move(answer);
}

TSaveFileDialog::TSaveFileDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
    ++SaveDialogsMade;
    setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own dialog: the check below runs before its question whether to replace a file.
    setOption(QFileDialog::DontUseNativeDialog);
}

int TSaveFileDialog::made() {
    return SaveDialogsMade;
}

int TSaveFileDialog::exec() {
    if (!answerInUse()) return QFileDialog::exec();
    const QString answer = answerInUse()(windowTitle(), nameFilters());
    if (answer.isEmpty() || RefusedAsHeldOpen(parentWidget(), answer, writer_)) return QDialog::Rejected;
    selectFile(answer);
    setResult(QDialog::Accepted);
    return QDialog::Accepted;
}

void TSaveFileDialog::accept() {
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty() && RefusedAsHeldOpen(this, chosen.front(), writer_)) return;
    QFileDialog::accept();
}

}  // namespace qor
