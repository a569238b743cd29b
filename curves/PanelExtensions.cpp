#include "curves/PanelExtensions.h"

namespace qor {

TPanelExtensions PanelExtensions;

}  // namespace qor
