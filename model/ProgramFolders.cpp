/*
 * Gives both folder strings their storage; they start out empty.
 */
#include "model/ProgramFolders.h"

namespace qor {

std::string ExeDir;
std::string ServerDir;

}  // namespace qor
