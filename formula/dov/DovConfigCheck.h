#pragma once
// The last step of the DOV import. It writes the DOV attributes of every variable (group, flags, area,
// judge, velocity and target references, scaling, notes, database fields) into the channels of the import's
// configuration, makes the pass channels of raw variables in the logical-signal pseudo-connection, then
// checks the judge, velocity and target references of every channel (clearing invalid ones) and the DOV
// signals of System.ini. Each failure is one log line (tag "SysUtil.DOVConfigCheck"); nothing is written
// to a file and no box is shown.
#include <string>

#include "formula/dov/DovWork.h"

namespace qor {

// fileName is quoted in two of the messages.
void DOVConfigCheck(TDovWork& work, const std::string& fileName);

}  // namespace qor
