/*
 * Holds the shared configuration text; appending keeps earlier contents, so clearing is separate.
 */
#include "model/ConfigTextBuffer.h"

namespace qor {

std::string ConfigTextBuffer;

void AppendConfigText(std::string_view text) {
    ConfigTextBuffer.append(text);
}

}  // namespace qor
