#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program of ours run to its end, as a terminal would: the test's event
// loop goes on meanwhile (a loopback server in the test answers from it).
struct ProcessRun
{
    bool finished = false; // ended by itself within the limit, without a crash
    int code = -1; // its exit status; -1 when it did not end so
    QString out;
    QString err;
};

// `input` is its standard input, which then ends.
ProcessRun runProgram(const QString &program, const QStringList &args,
                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                      const QByteArray &input = {}, int limitMs = 300000);

// The run as a failed check shows it.
QString describe(const ProcessRun &r);
