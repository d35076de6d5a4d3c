#pragma once

#include <QString>

// Marks a home as in use. Every copy of the program holds a shared lock on
// HOME/tushuguan.lock while it runs; the installation tool's restore holds
// it exclusively, so a restore is refused while any copy runs and a copy
// does not start while a restore runs. flock(2), not QLockFile: several
// copies may share one home, and the lock ends with its process, so none is
// ever left stale.
class HomeLock
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Outcome {
        Held, // taken
        InUse, // another process holds it the other way
        Failed, // the lock file cannot be opened (a read-only home)
    };

    HomeLock() = default;
    ~HomeLock();
    HomeLock(const HomeLock &) = delete;
    HomeLock &operator=(const HomeLock &) = delete;

    static QString fileName(const QString &home);
    // Takes the lock without waiting; *error says why it failed.
    Outcome take(const QString &home, Mode mode, QString *error = nullptr);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
