#pragma once
// Data files that end early: cut short, or still being written when they are opened. Every format says in
// one table how it finds what its end should hold (the index at the end, or how far the header's sample
// arrays and block chains reach); the opening inspects every opened file with it and says, in one message,
// which files end early, how much is missing, and whether their samples are read without the lost part.
#include <cstdint>
#include <string>

#include "datasources/MessageBoxHook.h"

namespace qor {

struct TDataFileEnd {
    bool Early = false;            // the file ends before what it describes
    int64_t MissingBytes = 0;      // at least this many bytes are missing (0: not known)
    bool IndexLost = false;        // the index at its end is not there
    bool IndexCut = false;         // only the first whole entries of the index are there, and are read
    bool WholeBlocksRead = false;  // the index is lost, and the whole blocks are read without it
    int32_t UnplacedChannels = 0;  // channels whose blocks cannot be told apart without the index
};

// The end of opened file `row`, by its format.
TDataFileEnd InspectDataFileEnd(int16_t row);

// "<file>" and what is missing, in the current language.
std::string DataFileEndText(const std::string& fileName, const TDataFileEnd& end);

// Inspects every opened file; the files that end early are named in one message box (with an owner) or one
// log line each (without). True when a file ends early.
bool ReportEarlyDataFileEnds(TOwnerWindow owner);

}  // namespace qor
