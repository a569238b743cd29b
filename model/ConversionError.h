#pragma once
// The error a strict text-to-number or date conversion raises where its caller has asked for an exception
// instead of a fallback value (intermediate-result references of formulas, date encoding).
#include <stdexcept>
#include <string>

namespace qor {

class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qor
