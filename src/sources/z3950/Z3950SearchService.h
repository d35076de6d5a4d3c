#pragma once

#include "core/Z3950Search.h"

namespace sources {

// The core search interface on the query thread and the registry's pick list.
class Z3950SearchService : public Z3950Search
{
public:
    void start(const Request &request, QObject *context, Done done) override;
    int recordCount() const override;
    QList<QStringList> records() const override;
    QStringList choose() override;

    static void install();
};

} // namespace sources
