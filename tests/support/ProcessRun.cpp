/*
 * Runs a program to its end or to the time limit, feeds it the input and collects what it printed.
 * A local event loop does the waiting, ended by the process finishing, an error or the timer.
 */
#include "ProcessRun.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

ProcessRun runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                      const QByteArray &input, int limitMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    p.start(program, args);
    const bool started = p.waitForStarted();
    if (started) {
        p.write(input);
        // Signals end of input; a program that reads until then would otherwise wait out the
        // limit.
        p.closeWriteChannel();
        // If it has already ended, its signal came before the loop ran and only the timer would
        // end the wait.
        if (p.state() != QProcess::NotRunning)
            loop.exec();
    }
    ProcessRun r;
    r.finished = started && p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    // A program that did not start, crashed or overran the limit reports -1.
    r.code = r.finished ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString describe(const ProcessRun &r)
{
    return QStringLiteral("exit %1\n%2\n%3").arg(r.code).arg(r.out, r.err);
}
