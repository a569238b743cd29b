#pragma once
// Whether a report job can picture a data file: asked of the file before the job changes anything of the
// user's view, and of the view after the file's opening and before each picture, so that a job writes no
// picture of a file it could not read and never one of another file.
#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"

namespace qor {

// Any thread, the file alone: why it cannot be reported (it cannot be read, is empty, is not a data file,
// is of a format this program does not read, ends within its header), or empty when it may be opened.
std::string ReportDataFileProblem(const std::string& dataFile);

// GUI thread, after the opening, the opened file alone: why it holds no sample that can be pictured
// (another file is open, the file counts no frame, it is cut so that none can be found), or empty when it
// does. The curves on screen play no part: they may be the user's, or a template's not yet applied.
std::string OpenedFileProblem(const std::string& dataFile);

// GUI thread, before a picture: OpenedFileProblem, and why the curves of the job's template hold no
// sample of the file; empty when they do.
std::string ViewDataProblem(const std::string& dataFile);

// GUI thread, before the job changes the view: opens the data files in the data layer alone (the curves
// and the window stay as they are) and tells, for each, why it cannot be pictured (empty when it can).
// When none can, the files that were open before are opened again, so that the user's view is as it was.
std::vector<std::string> OpenedDataFileProblems(const std::vector<std::string>& dataFiles,
                                                TOwnerWindow owner);

}  // namespace qor
