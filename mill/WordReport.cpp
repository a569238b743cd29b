#include "mill/WordReport.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "curves/SaveFileDialog.h"
#include "mill/ReportTemplates.h"
#include "model/ClientSettings.h"
#include "model/DateTime.h"
#include "model/FileDialogTexts.h"
#include "model/FileRoadTexts.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/PrinterLookup.h"
#include "platform/SystemReason.h"

namespace qor {

TReportOwnerWindow ReportOwnerWindow;

TReportOwnerWindow& TReportOwnerWindow::operator=(TOwnerWindow window) {
    window_ = window;
    // Every window that records itself is a widget (a QObject at the handle's address).
    alive_ = reinterpret_cast<QObject*>(window);
    return *this;
}
TWordReportHooks WordReportHooks;

namespace {

constexpr int kTemplateMissingKey = 79;  // Message 79 "template file is not existing! "
constexpr int kSaveReportTitleKey = 312;  // Label 312 "Save report as"
constexpr int kNoPrinterSetUpKey = 1265;  // %1 the document written

std::string systemInformation() {
    return MessageBoxText(LangSection::Message, 0);
}

std::string utf8Of(const std::string& modelText) {
    return toQString(modelText, CurrentLang, ClientSettings.UiCharset).toStdString();
}

void reportFailure(const std::string& text) {
    ShowMessageBox(ReportOwnerWindow, systemInformation(), text, TMessageIcon::Warning);
}

// Why the document could not be opened or saved, in the user's language; the library's own words where the
// table has none (a template damaged inside, a missing library).
std::string documentFailure(const TDocxDocument& document, const std::string& error) {
    const TDocxFailure& failure = document.failure();
    switch (failure.Kind) {
        case TDocxFailure::TKind::Unreadable:
            return ReadOpeningMessage(failure.Read, failure.Error, failure.FileName);
        case TDocxFailure::TKind::NotADocument:
            return NotOfKindMessage(failure.FileName, kKindDocumentKey);
        case TDocxFailure::TKind::NotWritten:
            return FileWriteMessage(failure.Written);
        case TDocxFailure::TKind::None:
        case TDocxFailure::TKind::NoLibrary:
            break;
    }
    return error;
}

}  // namespace

std::string AskReportSaveName(const std::string& title, const std::string& filter,
                              const std::string& defaultName) {
    TSaveFileDialog dialog(ReportOwnerWindow.widget(), QString::fromStdString(title));
    dialog.selectFile(toQString(defaultName, CurrentLang, ClientSettings.UiCharset));
    dialog.setNameFilter(QString::fromStdString(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

bool CheckTemplateExists(const std::string& path) {
    if (QFileInfo(QString::fromStdString(path)).isFile()) return true;
    ShowMessageBox(ReportOwnerWindow, systemInformation(),
                   ShownFileName(path) + "\r\r" + MessageBoxText(LangSection::Message, kTemplateMissingKey),
                   TMessageIcon::Information);
    return false;
}

int WordReplaceAll(TDocxDocument& selection, const std::string& findText, const std::string& replaceText) {
    return selection.ReplaceAll(utf8Of(findText), utf8Of(replaceText));
}

std::string ReportTimeText(double dateTime, const char* pattern) {
    return ToQDateTime(dateTime).toString(QString::fromLatin1(pattern)).toStdString();
}

void ListReportTemplates(std::vector<THeldFile>& held) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> shipped;
        for (const TReportTemplate& form : ReportTemplates()) shipped.push_back(form.FileName);
        return shipped;
    }();
    std::string folder = ProgramFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    for (const std::string& name : names)
        held.push_back({folder + name, THeldKind::ReportTemplate, KindHolder(THeldKind::ReportTemplate)});
}

std::string WithReportExtension(const std::string& name) {
    const QString q = QString::fromStdString(name);
    if (q.endsWith(QString::fromLatin1(ReportExtension), Qt::CaseInsensitive)) return name;
    return name + ReportExtension;
}

bool PrintWithLibreOffice(const std::string& path, std::string& error, std::function<void()> done) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        error = FileRoadText(kNoPrinterKey);
        return false;
    }
    auto profile = std::make_shared<QTemporaryDir>();
    auto* process = new QProcess(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, [process, profile, done = std::move(done)] {
        profile->remove();
        if (done) done();
        process->deleteLater();
    });
    process->start(
        soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile->path()).toString(),
                  QStringLiteral("--headless"), QStringLiteral("-p"), QString::fromStdString(path)});
    if (!process->waitForStarted()) {
        error = FileRoadText(kPrinterNotStartedKey, {ShownFileName(path)});
        delete process;
        return false;
    }
    return true;
}

TReportOutcome RunWordReport(const TWordReport& report, std::string* savedPath) {
    if (!CheckTemplateExists(report.TemplatePath)) return TReportOutcome::Failed;
    // The template in use is held for the whole run, whatever folder it lies in: the save dialog refuses
    // it as the target before it asks whether to replace a file, as it refuses the shipped templates.
    const struct THeldTemplate {
        explicit THeldTemplate(const std::string& path) { SetHeldFile(this, THeldKind::ReportTemplate, path); }
        ~THeldTemplate() { SetHeldFile(this, THeldKind::ReportTemplate, {}); }
        THeldTemplate(const THeldTemplate&) = delete;
        THeldTemplate& operator=(const THeldTemplate&) = delete;
    } heldTemplate(report.TemplatePath);
    const std::string filter = FileKindFilter({std::string_view(ReportExtension).substr(1)}).toStdString();
    const std::string title =
        report.SaveTitle.empty() ? utf8Of(LangText(LangSection::Label, kSaveReportTitleKey)) : report.SaveTitle;
    const std::string chosen = WordReportHooks.AskSaveName
                                   ? WordReportHooks.AskSaveName(title, filter, report.DefaultName)
                                   : AskReportSaveName(title, filter, report.DefaultName);
    if (chosen.empty()) return TReportOutcome::Cancelled;
    const std::string target = WithReportExtension(chosen);
    if (const std::string refusal = HeldOpenRefusal(target); !refusal.empty()) {
        reportFailure(refusal);
        return TReportOutcome::Failed;
    }

    // The template is copied only as part of the final save, so a failure on the way leaves the target
    // as it was.
    const bool continueExisting =
        report.CopyOnlyWhenMissing && QFileInfo(QString::fromStdString(target)).isFile();
    TDocxDocument document;
    std::string error;
    if (!document.Open(continueExisting ? target : report.TemplatePath, error)) {
        reportFailure(documentFailure(document, error));
        return TReportOutcome::Failed;
    }
    // A report that is not saved leaves the plain copy of the template under the name and prints the
    // filled document from a temporary copy.
    if (!report.Save && !document.SaveAs(target, error)) {
        reportFailure(documentFailure(document, error));
        return TReportOutcome::Failed;
    }
    for (const TReportPicture& picture : report.Pictures) {
        if (!document.PutPicture(picture.Frame, picture.Picture, error)) {
            reportFailure(error);
            return TReportOutcome::Failed;
        }
    }
    for (const auto& [find, replace] : report.Replacements) WordReplaceAll(document, find, replace);
    std::string printed = target;
    std::shared_ptr<QTemporaryDir> printFolder;
    if (savedPath != nullptr) *savedPath = target;
    if (!report.Save) {
        if (!report.Print) return TReportOutcome::Written;
        printFolder = std::make_shared<QTemporaryDir>();
        if (!printFolder->isValid()) {
            reportFailure(FileRoadText(kNoPrintFolderKey, {SystemReason(printFolder->errorString())}));
            return TReportOutcome::Failed;
        }
        printed = printFolder->filePath(QFileInfo(QString::fromStdString(target)).fileName()).toStdString();
    }
    if (!document.SaveAs(printed, error)) {
        reportFailure(documentFailure(document, error));
        return TReportOutcome::Failed;
    }
    if (report.Print) {
        const auto print =
            WordReportHooks.PrintDocument ? WordReportHooks.PrintDocument : PrintWithLibreOffice;
        // The filled copy of a print-only report lives as long as the printer may read it.
        std::function<void()> done = [printFolder] {
            if (printFolder) printFolder->remove();
        };
        // The office suite ends well without a printer and prints nothing: a print with no printer to go
        // to is told, with the document that was written.
        const std::function<std::string()> printerName =
            WordReportHooks.PrinterName ? WordReportHooks.PrinterName : DefaultPrinterName;
        if (!WordReportHooks.PrintDocument && printerName().empty())
            reportFailure(
                FillTextArgs(MessageBoxText(LangSection::Label, kNoPrinterSetUpKey), {ShownFileName(target)}));
        else if (!print(printed, error, std::move(done)))
            reportFailure(error);
    }
    return TReportOutcome::Written;
}

}  // namespace qor
