#pragma once
// Whether a report job can picture a data file: asked of the file before the job changes anything of the
// user's view, and of the view after the file's opening and before each picture, so that a job writes no
// picture of a file it could not read and never one of another file.
#include <string>

namespace qor {

// Any thread, the file alone: why it cannot be reported (it cannot be read, is empty, is not a data file,
// is of a format this program does not read, ends within its header, its header counts no sample or is
// damaged, it ends before its first sample), or empty when it may be opened.
std::string ReportDataFileProblem(const std::string& dataFile);

// GUI thread, after the opening: why the view shows no samples of the data file (another file is open,
// the file holds no sample, it is cut so that none can be found, the curves shown hold none of it), or
// empty when it does.
std::string ViewDataProblem(const std::string& dataFile);

}  // namespace qor
