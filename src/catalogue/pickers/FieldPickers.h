#pragma once

#include "catalogue/publishers/Publishers.h"
#include "catalogue/trees/ClassTree.h"

#include <QSqlDatabase>

#include <optional>

class QWidget;

namespace catalogue {

// The pickers an item dialog fills its fields from, the registry's or the
// dialog's own: the class of the book-type tree, and a publisher (with the
// publisher window's choosing button shown). Nothing when none was picked.
std::optional<NodeParts> pickClass(QWidget *owner, const QSqlDatabase &db);
std::optional<Publisher> pickPublisher(QWidget *owner, const QSqlDatabase &db);

} // namespace catalogue
