#pragma once
// An editable list with a fixed set of entries takes only those: what is typed must begin one of them (in
// any case), and Enter or leaving the field completes it to that entry; nothing typed is added to the list.
// A text the program sets (a value read from a file) is kept as it is.

#include <QString>
#include <QStringList>

class QAbstractItemView;
class QComboBox;

namespace qor {

void HoldToEntries(QComboBox* list);
// The list's text as it is kept: the beginning of an entry, typed, completed to that entry.
QString ListEntryText(const QComboBox* list);
// The cells of a table's column are such a list: typing opens the entries as an editable list held to them,
// and what is typed is kept only where it completes to one of them (the cell keeps its text otherwise).
void HoldColumnToEntries(QAbstractItemView* view, int column, const QStringList& entries);

}  // namespace qor
