#include "curves/SaveFileDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <atomic>
#include <utility>

#include "datasources/MessageBoxHook.h"
#include "model/FileDialogTexts.h"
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

QStringList FilterEndings(const QString& filter) {
    QStringList endings;
    for (qsizetype star = filter.indexOf(QStringLiteral("*.")); star >= 0;
         star = filter.indexOf(QStringLiteral("*."), star + 2)) {
        qsizetype end = star + 2;
        while (end < filter.size() && filter[end] != u' ' && filter[end] != u')' && filter[end] != u';') ++end;
        const QString ending = filter.mid(star + 2, end - star - 2);
        if (ending.contains(u'*') || ending.contains(u'?') || ending.isEmpty()) return {};
        if (!endings.contains(ending)) endings.push_back(ending);
    }
    return endings;
}

QString WithEnding(const QString& typed, const QStringList& endings) {
    if (endings.isEmpty() || typed.isEmpty() || typed.endsWith(u'/')) return typed;
    // Dots and blanks that end a typed name are no part of it ("plant." and "plant.csv " are plant.csv), and a
    // name that is only the ending names no file (".csv" would be a hidden file): it takes the untitled name.
    const qsizetype folderEnd = typed.lastIndexOf(u'/') + 1;
    QString base = typed.mid(folderEnd);
    while (base.endsWith(u'.') || base.endsWith(u' ')) base.chop(1);
    if (base.isEmpty()) return typed;
    for (const QString& ending : endings)
        if (base.compare(u'.' + ending, Qt::CaseInsensitive) == 0) base.prepend(UntitledFileName());
    const QString name = typed.left(folderEnd) + base;
    for (const QString& ending : endings)
        if (name.endsWith(u'.' + ending, Qt::CaseInsensitive)) return name;
    return name + u'.' + endings.front();
}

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
    selectFile(UntitledFileName());
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) { followFilter(filter); });
}

void TSaveFileDialog::followFilter(const QString& filter) {
    // A dialog given its own default ending keeps it where its filter names none.
    const QStringList endings = FilterEndings(filter);
    if (!endings.isEmpty()) setDefaultSuffix(endings.front());
}

QStringList TSaveFileDialog::chosenEndings() const {
    QStringList endings = FilterEndings(selectedNameFilter());
    if (endings.isEmpty() && !defaultSuffix().isEmpty()) endings.push_back(defaultSuffix());
    return endings;
}

void TSaveFileDialog::showEvent(QShowEvent* event) {
    followFilter(selectedNameFilter());
    QFileDialog::showEvent(event);
}

int TSaveFileDialog::made() {
    return SaveDialogsMade;
}

int TSaveFileDialog::exec() {
    if (!answerInUse()) return QFileDialog::exec();
    followFilter(selectedNameFilter());
    const QString answer = WithEnding(answerInUse()(windowTitle(), nameFilters()), chosenEndings());
    if (answer.isEmpty() || RefusedAsHeldOpen(parentWidget(), answer, writer_)) return QDialog::Rejected;
    selectFile(answer);
    setResult(QDialog::Accepted);
    return QDialog::Accepted;
}

void TSaveFileDialog::accept() {
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty() && !QFileInfo(chosen.front()).isDir()) {
        // Qt adds the default ending only to a name without a dot: "plant.v2" is taken as "plant.v2.csv"
        // here, and asked about as that file.
        const QString named = WithEnding(chosen.front(), chosenEndings());
        if (named != chosen.front()) {
            // selectFile leaves a name field that has the focus (the user typed there) as it is.
            if (auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameEdit->setText(named);
            else
                selectFile(named);
        }
        if (RefusedAsHeldOpen(this, named, writer_)) return;
    }
    QFileDialog::accept();
}

}  // namespace qor
