#pragma once
// The common path of every report: check the template in the program folder, ask for the document's name,
// copy the template to it, put the pictures into the template's frames, replace the placeholders, save
// and, when asked, print. Documents are Office Open XML (.docx); printing hands the saved document to
// LibreOffice when it is installed.
#include <QImage>
#include <QPointer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datasources/MessageBoxHook.h"
#include "platform/DocxDocument.h"
#include "platform/FileWriter.h"

class QWidget;

namespace qor {

// The window that started the report owns its message boxes and dialogs; the report records itself here. A
// window that has gone since owns nothing: the boxes and dialogs then go without an owner.
class TReportOwnerWindow {
public:
    TReportOwnerWindow& operator=(TOwnerWindow window);
    operator TOwnerWindow() const { return alive_.isNull() ? 0 : window_; }
    QWidget* widget() const { return reinterpret_cast<QWidget*>(static_cast<TOwnerWindow>(*this)); }

private:
    TOwnerWindow window_ = 0;
    QPointer<QObject> alive_;  // the window, while it exists
};
extern TReportOwnerWindow ReportOwnerWindow;

// True when the template exists; otherwise an information box (path, two line breaks, "template file is not
// existing! ") and false.
bool CheckTemplateExists(const std::string& path);

// Replaces every occurrence of a literal placeholder in the document; the texts are model texts in the
// code page of the user interface. Returns the number of replacements.
int WordReplaceAll(TDocxDocument& selection, const std::string& findText, const std::string& replaceText);

struct TReportPicture {
    int Frame = 1;
    QImage Picture;
};

struct TWordReport {
    std::string TemplatePath;  // full path of the template
    std::string DefaultName;   // offered by the save dialog
    std::string SaveTitle;     // title of the save dialog (UTF-8); empty: "Save report as"
    std::vector<TReportPicture> Pictures;
    std::vector<std::pair<std::string, std::string>> Replacements;  // placeholder, text (model texts)
    bool Save = true;
    bool Print = false;  // "Print to create pdf report"
    // The test forms fill one document over several runs: an existing document is continued instead of
    // being replaced by a fresh copy of the template.
    bool CopyOnlyWhenMissing = false;
};

// What the report asks of the desktop; the application installs dialogs, the tests their own answers.
struct TWordReportHooks {
    // The document's name (UTF-8), or an empty text when the user cancels; unset: a file dialog.
    std::function<std::string(const std::string& title, const std::string& filter,
                              const std::string& defaultName)>
        AskSaveName;
    // Prints the saved document; false and the reason when printing cannot start. Unset: the office suite,
    // after the print system is asked for a printer (none: the report is written and that is told). The
    // printer may read the file after this returns: it calls done once it has (and a print-only report's
    // temporary copy is removed then, or as soon as the printer lets go of done without calling it).
    std::function<bool(const std::string& path, std::string& error, std::function<void()> done)>
        PrintDocument;
    // The printer the office suite prints on, empty for none; unset: the print system's default.
    std::function<std::string()> PrinterName;
};
extern TWordReportHooks WordReportHooks;

// The save dialog of the installed application, owned by ReportOwnerWindow (the default of AskSaveName).
std::string AskReportSaveName(const std::string& title, const std::string& filter,
                              const std::string& defaultName);

// A date-time as a report writes it, with a QDateTime pattern ("yyyy-MM-dd hh:mm:ss").
std::string ReportTimeText(double dateTime, const char* pattern);

// The report's document extension, and the name with it appended unless it ends in it already.
inline constexpr const char* ReportExtension = ".docx";
std::string WithReportExtension(const std::string& name);

// The report templates in the program folder, for the writer's list of inputs held open: every report
// copies its template, so none of them is ever a report's target.
void ListReportTemplates(std::vector<THeldFile>& held);

enum class TReportOutcome { Written, Cancelled, Failed };
// Runs the whole path; failures are shown to the user (owned by ReportOwnerWindow). A missing template or
// a cancelled dialog writes nothing.
TReportOutcome RunWordReport(const TWordReport& report, std::string* savedPath = nullptr);

// The print path of the installed application: LibreOffice in headless mode on the default printer, with
// a profile of its own in a temporary folder (a LibreOffice the user has open would otherwise take the job
// over and the started one would end before the document was read). Runs without holding the window; done
// is called when LibreOffice has ended. Needs the application's event loop.
bool PrintWithLibreOffice(const std::string& path, std::string& error, std::function<void()> done);

}  // namespace qor
