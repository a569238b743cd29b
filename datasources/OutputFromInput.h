#pragma once
// The rule for every file written from an input (imports, converters, the long-term merge): it never
// replaces a file it is made from, and a data file of no channel or no sample is not written. Each writer
// asks here before it writes; the answer is the message to show (naming the input), or "" to go on.
#include <string>
#include <vector>

#include "datasources/ImportDataFile.h"

namespace qor {

// Whether the two names are one file: the same path, or (both existing) the same file on disk.
bool SameFile(const std::string& first, const std::string& second);

// "" when the output is none of the inputs; else the message that names the input it would replace.
std::string OutputReplacesInput(const std::string& output, const std::vector<std::string>& inputs);
// The same for a file written from the data files opened in the program (the exports read from them).
std::string OutputReplacesOpenedFile(const std::string& output);

// Whether the contents hold at least one channel and one sample.
bool HoldsSamples(const TImportData& data);
// "" when the contents hold samples; else the message that names the input they were read from.
std::string OutputOfNothing(const TImportData& data, const std::string& input);

}  // namespace qor
