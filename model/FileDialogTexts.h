#pragma once
// What a file dialog shows of the program's own besides its title: the name it proposes for a new file and
// its filters, each named by the kind of its files, both in the shown language. Every file dialog of the
// program takes them from here (a scan of the sources holds it so).
#include <QString>

#include <initializer_list>
#include <string_view>

namespace qor {

inline constexpr int kUntitledFileKey = 1401;    // Label: the name proposed for a new file
inline constexpr int kFileKindFilterKey = 1402;  // Label: %1 the kind of the files by their endings

// The name a save dialog proposes for a new file ("Untitled"), in the shown language.
QString UntitledFileName();
// The filter of the files with these endings (without the dot), named by them in the shown language:
// "CSV files (*.csv)", "DMC/DMW files (*.dmc *.dmw)".
QString FileKindFilter(std::initializer_list<std::string_view> endings);

}  // namespace qor
