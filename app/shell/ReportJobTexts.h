#pragma once
// The texts a report job writes to the log and the notice line, from the text table in the shown language.
// They are model texts (the code page of the shown language), as every other line of the log.
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The keys of the job's own texts (section Label).
namespace ReportJobTextKey {
constexpr int Failed = 1205;                // "failed: %1: %2"
constexpr int Done = 1206;                  // "job done, pictures written: %1"
constexpr int DoneWithFailures = 1207;      // "job failed, pictures written: %1, failures: %2"
constexpr int NotRemovable = 1208;          // "not run: the job file %1 cannot be removed: %2; ..."
constexpr int NoTemplateFolder = 1209;      // "Report job %1 is not taken: ... \"%2\" was missing"
constexpr int EmptyJobFile = 1210;          // "Report job file %1 is empty: it is taken once ..."
constexpr int MonitoringBack = 1211;        // "monitoring on again after the job"
constexpr int Stopped = 1212;               // "the job was stopped"
constexpr int NotADataFile = 1213;          // "not a data file this program reads"
constexpr int NoSample = 1214;              // "it holds no sample"
constexpr int NotOpened = 1215;             // "not opened"
constexpr int OtherFileShown = 1216;        // "another data file is shown: %1"
constexpr int TemplateNotApplied = 1217;    // "template not applied: %1"
constexpr int PictureNotWritten = 1218;     // "the picture was not written"
constexpr int ViewNotEmptied = 1219;        // "the view could not be emptied"
constexpr int PictureThere = 1405;          // "the picture is already there: ... never written over"
constexpr int NotText = 1408;               // "the job file is not a text file: ..."
constexpr int NotReadable = 1409;           // "not run: %2; the job file %1 is taken again ..."
}  // namespace ReportJobTextKey

// The Message entries a job tells.
namespace ReportJobMessageKey {
constexpr int DataFileMissing = 26;  // "The data file is not existing!"
}  // namespace ReportJobMessageKey

// The Label text of the key in the shown language, "%1", "%2", ... replaced by the arguments (model texts;
// a file name through ShownFileName). An argument's own "%n" stays as it is.
std::string ReportJobText(int key, const std::vector<std::string>& arguments = {});

// What the job thread tells: an entry of the table and its arguments, worded where it is written or shown,
// in the language of that moment (the window words it again at every language switch). An argument is a
// file name as the system spells it, a number, a telling of its own (a reason of the table), or a text
// already worded elsewhere (a box's text, a reason of the data layer) with the language it was worded in.
struct TReportJobTelling {
    enum class TKind : uint8_t { Entry, Name, Plain, Worded };
    TKind Kind = TKind::Plain;
    bool Message = false;  // Entry: of the Message section, else of the Label section
    int Key = 0;           // Entry
    std::string Text;      // Name: as the system spells it; Plain: as it is; Worded: model text
    int Language = 0;      // Worded: the language and character set the text was worded in
    int Charset = 0;
    std::vector<TReportJobTelling> Arguments;  // Entry: "%1", "%2", ...
    bool operator==(const TReportJobTelling&) const = default;
};

// The tellings of each kind.
TReportJobTelling JobTelling(int labelKey, std::vector<TReportJobTelling> arguments = {});
TReportJobTelling JobMessageTelling(int messageKey);
TReportJobTelling JobFileName(const std::string& systemName);
TReportJobTelling JobPlainText(const std::string& text);
// A model text worded now, in the shown language.
TReportJobTelling JobWordedText(const std::string& modelText);

// The telling in the shown language: as a model text for the log, as a string for the window. A worded
// argument is given, entry by entry, in the shown language where it is one (a box's caption, its sentences).
std::string ReportJobTellingText(const TReportJobTelling& telling);
QString ReportJobTellingShown(const TReportJobTelling& telling);

// A text shown in `fromLanguage` (with that time's character set) in the shown language: on each of its lines
// (between " | " or line breaks) each run of parts between ": " and "; " that is an entry of the table, or a
// sentence of one with its "%1", ... filled (a box naming a file), becomes the same entry of the shown
// language with the same fillings; names, numbers and texts of no entry stay as they were.
QString WordedInCurrentLanguage(const QString& shown, int fromLanguage, int fromCharset);

// A data file that does not exist ("The data file is not existing!", a message of the table).
std::string ReportJobMissingFileText();

// A file the system refuses to read, with the system's reason.
std::string ReportJobUnreadableText(int error);

}  // namespace qor
