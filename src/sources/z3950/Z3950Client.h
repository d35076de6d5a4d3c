#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>

// One Z39.50 search through YAZ ZOOM, in the module "z3950"
// (platform/Module.h), so that starting the program neither loads nor links
// YAZ and the twenty libraries it brings. Runs on the caller's thread.
namespace sources {

struct Z3950Request
{
    QByteArray host;
    int port = 0;
    // ZOOM options, set in this order before connecting.
    QList<QPair<QByteArray, QByteArray>> options;
    QByteArray query; // a prefix query, in the server's encoding
};

// Called on the searching thread.
class Z3950Events
{
public:
    virtual ~Z3950Events() = default;
    virtual void searched(std::size_t hits) = 0;
    // Before record `index` (from 0) is fetched.
    virtual void fetching(std::size_t index, std::size_t hits) = 0;
    // An ISO 2709 record in GBK: one flagged as UTF-8 is converted first.
    virtual void record(const QByteArray &iso2709) = 0;
    virtual bool stopped() = 0;
};

struct Z3950Result
{
    enum class Stage { Done, Connect, Query, Search };
    Stage failedAt = Stage::Done;
    int code = 0;
    QByteArray message;
    QByteArray addinfo;
};

// Connects, searches and fetches up to `maxRecords` records. A module that
// cannot be loaded fails at Stage::Connect with its reason in *moduleError.
Z3950Result z3950Search(const Z3950Request &request, std::size_t maxRecords, Z3950Events &events,
                        QString *moduleError);

// An ISO 2709 record in GBK, as Z3950Events::record hands it; the record as
// it was when the module cannot be loaded.
QByteArray z3950GbkRecord(const QByteArray &raw);

} // namespace sources
