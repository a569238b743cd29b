#pragma once
// File › "Import DOV config to Logicals and Connection": the user picks a DOV configuration file, which is
// imported into the logical signals and the acquisition configuration; the outcome goes to the daily log.
// A file that is no DOV configuration is refused with one message.
class QString;
class QWidget;

namespace qor {

// The dialog; a cancelled dialog changes nothing. The signal trees show the result afterwards.
void ImportDovConfigCommand(QWidget* owner);
// The import of a chosen file, and the trees refreshed; a file that is no DOV configuration is refused
// with one message and changes nothing.
void ImportChosenDovConfig(const QString& fileName, QWidget* owner);

}  // namespace qor
