#pragma once
// The texts a report job writes to the log and the notice line, from the text table in the shown language.
// They are model texts (the code page of the shown language), as every other line of the log.
#include <QString>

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
}  // namespace ReportJobTextKey

// The Label text of the key in the shown language, "%1", "%2", ... replaced by the arguments (model texts;
// a file name through ShownFileName). An argument's own "%n" stays as it is.
std::string ReportJobText(int key, const std::vector<std::string>& arguments = {});

// What the job thread tells of a job file it does not take (not taken, empty), as shown in the language and
// character set it was told in, in the shown language; empty when the text is no such telling.
QString ReportJobTellingInCurrentLanguage(const QString& told, int fromLanguage, int fromCharset);

// A data file that does not exist ("The data file is not existing!", a message of the table).
std::string ReportJobMissingFileText();

// A file the system refuses to read, with the system's reason.
std::string ReportJobUnreadableText(int error);

}  // namespace qor
