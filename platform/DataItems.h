#pragma once
// An item of a list or tree that shows data (a name, a word of the formula language, a stored property line)
// rather than a caption of the text table: a language switch leaves its text as it is, also when the text
// happens to equal a caption ("integral", "Unit:"). The window language watch skips such items, and so does
// every check that looks for captions left in the language before.
#include <QTreeWidgetItem>
#include <QVariant>

namespace qor {

// The item role that marks data (true); chosen far above the roles that windows give their items.
inline constexpr int ItemIsDataRole = Qt::UserRole + 0x5D47;

inline void MarkItemAsData(QTreeWidgetItem& item) {
    item.setData(0, ItemIsDataRole, true);
}

}  // namespace qor
