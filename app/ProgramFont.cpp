/*
 * Tries a list of font files in order until one can stand in for the panel's font family. The
 * first that loads ends the search, and a missing or unreadable file just passes the turn to the
 * next.
 */
#include "app/ProgramFont.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace qor {

namespace {

const QString kPanelFontFamily = QStringLiteral("Arial");

}  // namespace

std::vector<std::string> ProgramFontCandidates(const std::string& programFolder) {
    std::vector<std::string> candidates;
    // An empty folder would give "/arial.ttf", a file in the root directory.
    if (!programFolder.empty()) candidates.push_back(programFolder + "/arial.ttf");
    candidates.push_back("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    candidates.push_back("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    return candidates;
}

std::string RegisterProgramFont(const std::vector<std::string>& candidates) {
    if (QFontDatabase::families().contains(kPanelFontFamily, Qt::CaseInsensitive))
        return kPanelFontFamily.toStdString();
    for (const std::string& candidate : candidates) {
        const QString fileName = QFile::decodeName(candidate.c_str());
        if (!QFile::exists(fileName)) continue;
        const int id = QFontDatabase::addApplicationFont(fileName);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) continue;
        // From here a QFont asked for by the panel's family name resolves to the registered one.
        QFont::insertSubstitution(kPanelFontFamily, families.front());
        return families.front().toStdString();
    }
    return {};
}

}  // namespace qor
