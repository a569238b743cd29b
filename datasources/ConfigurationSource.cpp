/*
 * Defines the shared configuration path, which starts empty until something sets it.
 */
#include "datasources/ConfigurationSource.h"

namespace qor {

std::string OnlineConfigFileName;

}  // namespace qor
