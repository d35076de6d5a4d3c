#pragma once

namespace Schema {

// The databases whose tables the schema describes: the main database, the
// catalogue server ("allmarc") and the second catalogue ("masternew").
enum class Database { Main, CatalogueServer, SecondCatalogue };

} // namespace Schema
