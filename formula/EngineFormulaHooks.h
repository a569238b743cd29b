#pragma once
// The formula engine behind the hooks that curve loading calls for logical curves.
namespace qor {

// Installs the engine's hooks (start-up; idempotent).
void InstallFormulaHooks();

}  // namespace qor
